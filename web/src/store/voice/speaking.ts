// Whether the user is heard in the call now.
import type { VoiceFields } from './state';

/** Connected, not muted or deafened, and talking (holding the key in "ptt" mode). */
export function selectLocalSpeaking(state: VoiceFields): boolean {
  if (!state.connected || state.selfMuted || state.selfDeafened) return false;
  if (state.inputMode === 'ptt') return state.pttHeld;
  return state.participants.some((person) => person.isLocal && person.speaking);
}
