// The room's participants as the call views read them: a list that keeps its identity while only
// speaking flags change, and who speaks read apart, so that speech re-renders only the marks.
import { useRef } from 'react';
import { useVoice, type Participant } from '../../store/voice';
import type { SpeakingSource } from './activeSpeaker';

const sameApartFromSpeaking = (a: readonly Participant[], b: readonly Participant[]) =>
  a.length === b.length &&
  a.every((one, index) => {
    const other = b[index];
    return one.identity === other.identity && one.muted === other.muted && one.camOn === other.camOn && one.sharingScreen === other.sharingScreen && one.isLocal === other.isLocal;
  });

export function useStableParticipants(): readonly Participant[] {
  const kept = useRef<readonly Participant[]>([]);
  return useVoice((state) => {
    if (!sameApartFromSpeaking(kept.current, state.participants)) kept.current = state.participants;
    return kept.current;
  });
}

const speakingIds = (participants: readonly Participant[], me: string | null): string[] =>
  participants.filter((participant) => participant.speaking).map((participant) => (participant.isLocal && me ? me : participant.identity));

/** The speaking ids of the call as a source that tells of changes without re-rendering anyone. */
export function speakingSourceOf(me: string | null): SpeakingSource {
  return { read: () => speakingIds(useVoice.getState().participants, me), subscribe: (listener) => useVoice.subscribe(listener) };
}

/** Whether one person speaks: only their tile re-renders when it changes. */
export function useSpeaking(id: string, me: string | null): boolean {
  return useVoice((state) => state.participants.some((participant) => participant.speaking && (participant.isLocal && me ? me : participant.identity) === id));
}
