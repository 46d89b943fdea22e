// The current call's session record and page proof, as the messages to the service carry them in a
// regional call. The page leg's grant is kept for the room it was given to, so a late answer of an
// older room never lends it its proof.
import type { VoiceCallSession } from '../../shared/wire/voice';
import { callSessionOf } from './callSession';
import { currentRoom } from './currentRoom';
import type { VoiceRoom } from './roomSeam';
import type { PageGrant } from './roomToken';
import { voice } from './voiceCell';

let kept: { room: VoiceRoom; grant: PageGrant } | null = null;

export function rememberPageGrant(room: VoiceRoom, grant: PageGrant | null): void {
  kept = grant ? { room, grant } : null;
}

/** The page leg's grant of the current room, or null. */
export function currentPageGrant(): PageGrant | null {
  return kept && kept.room === currentRoom() ? kept.grant : null;
}

export const inRegionalCall = (): boolean => voice().regionConnection !== null;

export function currentVoiceCallSession(): VoiceCallSession | null {
  const room = currentRoom();
  const now = voice();
  return room ? callSessionOf(now.connected, now.regionConnection, room.regional.identity()) : null;
}

/** The proof the room vouches for, for the actor of the current grant. */
export function currentPageProof(): string | null {
  const grant = currentPageGrant();
  return grant ? (currentRoom()?.regional.pageProof(grant.actor) ?? null) : null;
}

/**
 * What a frame about the call adds: nothing outside a regional call, the session record (and the
 * proof when asked) inside one, or null when a regional call lacks them and nothing may be sent.
 */
export function sessionFields(withProof: boolean): { session?: VoiceCallSession; pageProof?: string } | null {
  if (!inRegionalCall()) return {};
  const session = currentVoiceCallSession();
  const pageProof = withProof ? currentPageProof() : null;
  if (!session || (withProof && !pageProof)) return null;
  return { session, ...(pageProof ? { pageProof } : {}) };
}
