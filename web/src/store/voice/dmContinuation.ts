// A regional DM call may be carried on under a continuation the service names later: a frame of
// the same call session replaces the call's purpose, which the ladder's rejoin and the tab's
// stored record then use. It is kept for one room, person and channel only.
import { checkSafely } from '../../shared/wireValidation';
import { sameVoiceCallSession, type VoiceDmCallExpectation } from '../../shared/wire/voice';
import { me } from '../core/currentUser';
import { currentRoom } from './currentRoom';
import { currentVoiceCallSession } from './regionalCall';
import type { VoiceRoom } from './roomSeam';

interface Adopter {
  room: VoiceRoom;
  person: string;
  channelId: string;
  purpose: VoiceDmCallExpectation | null;
}

let adopter: Adopter | null = null;

export function rememberDmAdopter(room: VoiceRoom, person: string, channelId: string, purpose: VoiceDmCallExpectation | null): void {
  adopter = { room, person, channelId, purpose };
}

export function forgetDmAdopter(): void {
  adopter = null;
}

const adopterNow = (): Adopter | null => (adopter && adopter.room === currentRoom() && adopter.person === me()?.steamId64 ? adopter : null);

/** The purpose of the current DM call in that channel, for its rejoin. */
export function dmPurposeFor(channelId: string): VoiceDmCallExpectation | null {
  const now = adopterNow();
  return now && now.channelId === channelId ? now.purpose : null;
}

/** What the stored record keeps of the purpose, or null. */
export function dmAcceptanceNow(): { actor: string; purpose: VoiceDmCallExpectation } | null {
  const now = adopterNow();
  return now?.purpose ? { actor: now.person, purpose: now.purpose } : null;
}

/** Takes a continuation frame of the current call session; answers whether the purpose changed. */
export function adoptDmContinuation(frame: Record<string, unknown>, actor: string, isCurrent: () => boolean): boolean {
  const now = adopterNow();
  if (!now || now.person !== actor || frame.channelId !== now.channelId || !isCurrent()) return false;
  const candidate = { kind: 'continue', realmId: frame.realmId, callId: frame.callId, claimId: frame.claimId, session: frame.session };
  const checked = checkSafely('voiceDmContinuationSchema', candidate);
  if (!checked.success) return false;
  const purpose = checked.data as Extract<VoiceDmCallExpectation, { kind: 'continue' }>;
  if (!sameVoiceCallSession(purpose.session, currentVoiceCallSession())) return false;
  now.purpose = purpose;
  return true;
}
