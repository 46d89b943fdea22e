// Answers to incoming DM calls, ringing a member again, the outgoing-call record the service keeps
// us told of, and entering a voice room one was invited to.
import type { ConnectionBoundReply } from '../../services/gateway/frame';
import { newUuid } from '../../shared/uuid';
import { sameVoiceCallSession, type VoiceCallSession } from '../../shared/wire/voice';
import { checkSafely } from '../../shared/wireValidation';
import { captureSessionOwner } from '../../services/session/useSession';
import { callInvitationLedger, type InvitationFrame } from './callLedger';
import { sweepRinging, endIncomingCall } from './frames';
import { sendFrame } from '../core/connection';
import { me } from '../core/currentUser';
import { mediaSide } from '../core/mediaLink';
import { serviceToast } from '../view';
import { app, type AppState } from '../core/useApp';
import { setCalls } from './setCalls';
import { onConnectionFrame, type FrameBody } from '../core/frames';
import { FRAME_SCHEMAS } from '../../shared/wire/frameSchemas';

const JOBS_MAX = 8;
const REPEAT_WAIT_MS = 10_000;

interface Outgoing {
  realmId: string;
  callId: string;
  claimId: string;
  deliveryId: string;
  channelId: string;
  session: VoiceCallSession;
  callRevision: number;
  revision: number;
  everAnswered: boolean;
  ringing: { id: string; ordinal: number; remainingMs: number }[];
}

interface OutgoingRecord {
  actor: string;
  reply: ConnectionBoundReply;
  frame: Outgoing;
  // Per person: the ordinal rung and its deadlines (wall clock and monotonic).
  deadlines: Map<string, { ordinal: number; до: number; моноДо: number }>;
}

interface RepeatRequest {
  actor: string;
  lifetime: object;
  request: string;
  channelId: string;
  session: VoiceCallSession;
  timer: ReturnType<typeof setTimeout>;
}

const outgoing = new Map<string, OutgoingRecord>();
const repeats = new Map<string, RepeatRequest>();

const failRepeat = () => serviceToast('dm-repeat', 'Звонок', 'Не удалось подтвердить запрос вызова. Проверьте соединение.');

/** The user is in the DM call of that channel, with that call session when one is given. */
function inDmCall(channelId: string, session?: VoiceCallSession): boolean {
  const voice = mediaSide().голос;
  const call = voice?.звонок();
  if (!voice || !call?.connected || call.kind !== 'dm' || call.channelId !== channelId) return false;
  return session === undefined || sameVoiceCallSession(voice.currentVoiceCallSession(), session);
}

/** The ring and the call's notice stop, and its invitation counts as answered. */
function quiet(call: FrameBody): void {
  if (typeof call.channelId === 'string') endIncomingCall(call.channelId);
  const actor = me()?.steamId64;
  if (actor && call.invitation && typeof call.invitation === 'object') callInvitationLedger.settle(actor, call.invitation as InvitationFrame);
}

/** The store's part of answering: the ring stops and the call leaves the screen; the voice side joins. */
export function acceptIncoming(): void {
  const call = app().incomingCall;
  if (!call) return;
  quiet(call);
  setCalls({ incomingCall: null });
}

/** Declining an invitation answers on the connection that delivered it, never on a newer one. */
export function dismissIncoming(): void {
  const call = app().incomingCall;
  if (!call) return;
  quiet(call);
  const invitation = call.invitation as { deliveryId?: string } | undefined;
  const reply = call.reply as ConnectionBoundReply | undefined;
  if (invitation?.deliveryId) reply?.send({ t: 'call:invitation-receipt', d: { deliveryId: invitation.deliveryId, intent: 'declined' } });
  else if (typeof call.channelId === 'string') sendFrame({ t: 'call:decline', d: { channelId: call.channelId } });
  setCalls({ incomingCall: null });
}

/** Rings a member of the user's DM call again: by the call's realm when it has one, else the older way. */
export function позвонитьЕщё(channelId: string, userId: string): boolean {
  const actor = me()?.steamId64;
  if (!actor || userId === actor || !inDmCall(channelId) || repeats.size >= JOBS_MAX) return false;
  const record = outgoing.get(channelId);
  // A record of an earlier call in this conversation says nothing about the current one.
  if (record && record.actor === actor && inDmCall(channelId, record.frame.session)) {
    const { realmId, callId, claimId, session } = record.frame;
    const checked = checkSafely('voiceDmRepeatRequestSchema', { nonce: newUuid(), realmId, callId, claimId, channelId, target: userId, session });
    if (!checked.success || !record.reply.current() || !record.reply.send({ t: 'call:invitation-repeat', d: checked.data })) {
      failRepeat();
      return false;
    }
    const request = checked.data as { nonce: string };
    const timer = setTimeout(() => {
      repeats.delete(request.nonce);
      failRepeat();
    }, REPEAT_WAIT_MS);
    repeats.set(request.nonce, { actor, lifetime: record.reply.lifetime, request: JSON.stringify(request), channelId, session, timer });
    return true;
  }
  if (callInvitationLedger.hasRealm(actor) || !sendFrame({ t: 'call:ring-again', d: { channelId, userId } })) {
    failRepeat();
    return false;
  }
  return true;
}

/** `call:repeat-result`: the answer to the repeat request in flight on the same connection. */
export function onRepeatResult(d: unknown, reply?: ConnectionBoundReply): void {
  const checked = checkSafely('voiceDmRepeatResultSchema', d);
  if (!checked.success || !reply) return;
  const result = checked.data as { request: { nonce: string }; status: 'created' | 'held' | 'unavailable' };
  const pending = repeats.get(result.request.nonce);
  if (!pending || pending.actor !== me()?.steamId64 || pending.lifetime !== reply.lifetime || pending.request !== JSON.stringify(result.request)) return;
  clearTimeout(pending.timer);
  repeats.delete(result.request.nonce);
  if (!inDmCall(pending.channelId, pending.session)) return;
  const text =
    result.status === 'created' ? 'Повторный вызов запрошен' : result.status === 'held' ? 'Подождите немного перед следующим вызовом' : 'Сейчас не удалось запросить вызов';
  serviceToast('dm-repeat', 'Звонок', text);
}

const rejects = (record: OutgoingRecord | undefined, frame: Outgoing): boolean =>
  !!record &&
  (record.frame.realmId !== frame.realmId ||
    frame.callRevision < record.frame.callRevision ||
    (frame.callRevision === record.frame.callRevision && (frame.callId !== record.frame.callId || frame.claimId !== record.frame.claimId)));

/** `call:outgoing`: who the user's DM call is ringing, as the service tells the connection. */
export function onOutgoing(d: unknown, reply?: ConnectionBoundReply): void {
  const actor = me()?.steamId64;
  const voice = mediaSide().голос;
  if (!actor || !voice || !reply?.current() || !reply.lifetime) return;
  const checked = checkSafely('voiceDmOutgoingSchema', d);
  if (!checked.success) return;
  const frame = checked.data as Outgoing;
  if (!inDmCall(frame.channelId, frame.session)) return;
  const known = outgoing.get(frame.channelId);
  const record = known && known.actor === actor && sameVoiceCallSession(known.frame.session, frame.session) ? known : undefined;
  if (rejects(record, frame)) return;
  reply.send({ t: 'call:outgoing-receipt', d: { deliveryId: frame.deliveryId } });
  const sameCall = record?.frame.callId === frame.callId;
  if (record && sameCall && frame.revision <= record.frame.revision) return;
  const wall = Date.now();
  const mono = performance.now();
  const deadlines: OutgoingRecord['deadlines'] = new Map();
  const ringing: AppState['звоним'][string] = {};
  for (const person of frame.ringing) {
    const earlier = sameCall ? record?.deadlines.get(person.id) : undefined;
    const kept = earlier && earlier.ordinal === person.ordinal && earlier.моноДо < mono + person.remainingMs;
    const entry = kept ? earlier : { ordinal: person.ordinal, до: wall + person.remainingMs, моноДо: mono + person.remainingMs };
    deadlines.set(person.id, entry);
    if (entry.моноДо > mono) ringing[person.id] = { до: entry.до, моноДо: entry.моноДо, ...(person.ordinal > 1 || frame.everAnswered ? { повтор: true } : {}) };
  }
  outgoing.set(frame.channelId, { actor, reply, frame, deadlines });
  setCalls((state) => ({ звоним: { ...state.звоним, [frame.channelId]: ringing } }));
  const owner = captureSessionOwner();
  voice.rememberDmContinuation(frame as unknown as FrameBody, actor, () => owner() && reply.current());
  sweepRinging();
}

export function resetCallRequests(): void {
  outgoing.clear();
  for (const pending of repeats.values()) clearTimeout(pending.timer);
  repeats.clear();
}

/** The answers to what this connection asked: they end at the connection's filter. */
export function installOutgoingCallFrames(): void {
  for (const [type, schema, handler] of [
    ['call:outgoing', FRAME_SCHEMAS['call:outgoing'], onOutgoing],
    ['call:repeat-result', FRAME_SCHEMAS['call:repeat-result'], onRepeatResult],
  ] as const) {
    onConnectionFrame(type, schema, (d, reply) => {
      handler(d, reply);
      return true;
    });
  }
}
