// The call session record of a regional call, and what it decides: whether a route notice, a kick
// or a refusal of a published source from the gateway concerns the call the page is in.
import { checkSafely } from '../../shared/wireValidation';
import { sameVoiceCallSession, type VoiceCallSession } from '../../shared/wire/voice';
import { regionalRoomOf, type PageGrant } from './roomToken';
import type { SessionIdentity, SourcePublication } from './roomSeam';

type Connection = VoiceCallSession['connection'];

/** The record later messages carry: only while connected, with the identity in the connection's room. */
export function callSessionOf(connected: boolean, connection: Connection | null, identity: SessionIdentity | null): VoiceCallSession | null {
  if (!connected || !connection || !identity || identity.room !== regionalRoomOf(connection.generation)) return null;
  const checked = checkSafely('voiceCallSessionSchema', { connection, participantSid: identity.participantSid });
  return checked.success ? (checked.data as VoiceCallSession) : null;
}

/** The call as the gateway's decisions see it. */
export interface CallView {
  channelId: string | null;
  /** A regional connection, whether or not its session record is known yet. */
  regional: boolean;
  session: VoiceCallSession | null;
}

export function voiceKickApplies(channelId: string, session: unknown, call: CallView): boolean {
  if (call.channelId === null || call.channelId !== channelId) return false;
  if (session === undefined || session === null) return !call.regional;
  const checked = checkSafely('voiceCallSessionSchema', session);
  return checked.success && sameVoiceCallSession(checked.data as VoiceCallSession, call.session);
}

export function voiceSourceRefusalApplies(channelId: string, session: unknown, publication: unknown, live: SourcePublication | null, call: CallView): boolean {
  if (!voiceKickApplies(channelId, session, call) || !live) return false;
  const checked = checkSafely('voiceSourcePublicationSchema', publication);
  if (!checked.success) return false;
  const refused = checked.data as SourcePublication;
  const sids = new Set(live.trackSids);
  return refused.revision === live.revision && refused.trackSids.length === sids.size && refused.trackSids.every((sid) => sids.has(sid));
}

export type RouteAnswer = 'wait' | 'declined' | 'started';

export interface RouteCall extends CallView {
  signedIn: boolean;
  connection: Connection | null;
  pageGrant: PageGrant | null;
  /** A capture retirement still in flight or unconfirmed. */
  retiring: boolean;
  identity: SessionIdentity | null;
  /** Asks the gateway to hear the call announced again. */
  reannounce(): void;
  /** Asks the connection to move; false when it refuses. */
  requestRegionalRoute(actor: string, identity: SessionIdentity, hasNext: boolean): boolean;
}

const REANNOUNCE_EVERY_MS = 8000;
let lastReannounce = -Infinity;

export function applyVoiceRouteNotice(frame: unknown, current: () => boolean, call: RouteCall): RouteAnswer {
  const checked = checkSafely('voiceRouteNoticeSchema', frame);
  if (!checked.success || !current() || !call.signedIn) return 'wait';
  const notice = checked.data as { channelId: string; previous: VoiceCallSession; next: Connection | null };
  if (notice.channelId !== call.channelId) return 'declined';
  if (call.retiring || !call.session || !call.connection || !call.pageGrant || !call.identity) return 'wait';
  const { connection } = call;
  if (!sameVoiceCallSession(notice.previous, call.session)) {
    if (notice.next && notice.next.generation === connection.generation && notice.next.region === connection.region) {
      const now = Date.now();
      if (now - lastReannounce >= REANNOUNCE_EVERY_MS) {
        lastReannounce = now;
        call.reannounce();
      }
      return 'wait';
    }
    return 'declined';
  }
  if (notice.next && (notice.next.generation === connection.generation || BigInt(notice.next.revision) <= BigInt(connection.revision))) return 'wait';
  if (!call.requestRegionalRoute(call.pageGrant.actor, call.identity, notice.next !== null)) return 'wait';
  return notice.next ? 'started' : 'declined';
}
