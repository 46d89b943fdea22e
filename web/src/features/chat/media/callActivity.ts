// Whether a call counts for the player: the page's voice connection connecting or up, or a call
// ringing in or out; and whether someone else in it speaks.
import * as store from '../../../store';
import { useVoice } from '../../../store/voice';

export function useInCall(): boolean {
  const connected = useVoice((voice) => voice.connecting || voice.connected);
  const ringing = store.useApp((state) => state.incomingCall !== null || Object.values(state.звоним).some((calls) => Object.keys(calls).length > 0));
  return connected || ringing;
}

export const useRemoteSpeaking = () => useVoice((voice) => voice.participants.some((person) => !person.isLocal && person.speaking));

/** The page's own voice connection alone: it holds the microphone a voice note would need. */
export const useVoiceConnected = () => useVoice((voice) => voice.connecting || voice.connected);
