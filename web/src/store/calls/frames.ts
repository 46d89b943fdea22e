// Frames of direct calls: the invitation protocol, the older ring protocol and a call ended for
// being alone; and the filters of the connection-bound call and voice frames.
import { serverNow } from '../../services/api/serverClock';
import type { ConnectionBoundReply } from '../../services/gateway/frame';
import { onConnectionFrame, onFrames, type FrameHandler, type FrameBody } from '../core/frames';
import { FRAME_SCHEMAS } from '../../shared/wire/frameSchemas';
import { checkSafely } from '../../shared/wireValidation';
import { useSession } from '../../services/session/useSession';
import { callInvitationLedger, type InvitationFrame } from './callLedger';
import { selectDm, showEphemeral } from '../chat';
import { me } from '../core/currentUser';
import { mediaSide } from '../core/mediaLink';
import { isBlocked, isIgnored } from '../people';
import { serviceToast, rememberCallEnd } from '../view';
import { app, type AppState } from '../core/useApp';
import { setCalls } from './setCalls';

const str = (value: unknown): value is string => typeof value === 'string';
const obj = (value: unknown): value is FrameBody => value !== null && typeof value === 'object' && !Array.isArray(value);
const dnd = () => useSession.getState().user?.status === 'dnd';
const secondsUp = (ms: unknown) => Math.max(1, Math.ceil((typeof ms === 'number' && ms > 0 ? ms : 0) / 1000));

const RING_MEMORY_MS = 120_000;
const RING_MS = 30_000;
const SENT_RING_MS = 32_000;
const SWEEP_AFTER_MS = 50;
const CANCELS_KEPT = 256;

// Per DM channel: ring times seen lately, the latest cancel, and whether the ring became a missed call.
const seenRings = new Map<string, { ringAt: number; at: number }[]>();
const cancels = new Map<string, { through: number; at: number }>();
const missed = new Set<string>();
let incomingTimer: ReturnType<typeof setTimeout> | null = null;
let sweepTimer: ReturnType<typeof setTimeout> | null = null;

export function forgetChannelRings(channelId: string): void {
  seenRings.delete(channelId);
}

/** Takes the shown incoming call of the channel off the screen: the ring stops and its notice closes. */
export function endIncomingCall(channelId: string, closeNotice = true): void {
  if (app().incomingCall?.channelId !== channelId) return;
  if (incomingTimer !== null) clearTimeout(incomingTimer);
  incomingTimer = null;
  setCalls({ incomingCall: null });
  mediaSide().звуки?.ringStop();
  if (closeNotice) mediaSide().уведомления?.close(`call:${channelId}`);
}

function expireIncomingIn(ms: number, channelId: string, onExpiry?: () => void): void {
  if (incomingTimer !== null) clearTimeout(incomingTimer);
  incomingTimer = setTimeout(() => {
    incomingTimer = null;
    endIncomingCall(channelId);
    onExpiry?.();
  }, Math.max(0, ms));
}

function announceIncoming(channelId: string, from: FrameBody): void {
  if (dnd()) return;
  const notices = mediaSide().уведомления;
  mediaSide().звуки?.ringStart();
  notices?.flash();
  notices?.show('Входящий звонок', str(from.name) ? from.name : '', {
    tag: `call:${channelId}`,
    force: true,
    icon: str(from.avatar) ? from.avatar : null,
    onClick: () => selectDm(channelId),
  });
}

/** A ring opens a card only in a conversation of the signed-in account that holds the caller too. */
function ringsTheUser(channelId: string, callerId: string): boolean {
  const user = me()?.steamId64;
  const dm = app().dms.find((item) => item.id === channelId);
  const member = (id: string) => dm?.members.some((person) => person.steamId64 === id) === true;
  return !!user && callerId !== user && member(user) && member(callerId);
}

function dropRinging(channelId: string): void {
  setCalls((state) => {
    if (!state.звоним[channelId]) return {};
    const звоним = { ...state.звоним };
    delete звоним[channelId];
    return { звоним };
  });
}

/** Drops expired ringing entries (by the monotonic deadline when known) and comes back shortly after the next one. */
export function sweepRinging(): void {
  if (sweepTimer !== null) clearTimeout(sweepTimer);
  sweepTimer = null;
  const now = performance.now();
  let next = Infinity;
  setCalls((state) => {
    let changed = false;
    const звоним: AppState['звоним'] = {};
    for (const [channelId, people] of Object.entries(state.звоним)) {
      const kept: AppState['звоним'][string] = {};
      for (const [person, entry] of Object.entries(people)) {
        const left = entry.моноДо !== undefined ? entry.моноДо - now : entry.до - Date.now();
        if (left > 0) {
          kept[person] = entry;
          next = Math.min(next, left);
        } else changed = true;
      }
      звоним[channelId] = kept;
    }
    return changed ? { звоним } : {};
  });
  if (next !== Infinity) sweepTimer = setTimeout(sweepRinging, next + SWEEP_AFTER_MS);
}

// The invitation protocol.
type Invitation = InvitationFrame & { deliveryId: string; remainingMs: number; from: FrameBody };

const shownInvitation = (): Invitation | null => (app().incomingCall?.invitation as Invitation | undefined) ?? null;

/** `call:invitation`: the ledger tells a new, repeated, late or foreign delivery apart. */
export function onInvitation(d: unknown, reply?: ConnectionBoundReply): void {
  const actor = me()?.steamId64;
  if (!actor || !reply?.current() || !reply.lifetime) return;
  const arrived = Date.now();
  const checked = checkSafely('voiceDmInvitationSchema', d);
  if (!checked.success) return;
  const invitation = checked.data as Invitation;
  const answer = callInvitationLedger.apply(actor, reply.lifetime, invitation);
  if (answer === 'refused') return;
  reply.send({ t: 'call:invitation-receipt', d: { deliveryId: invitation.deliveryId } });
  const left = invitation.remainingMs - (Date.now() - arrived);
  const shown = shownInvitation();
  const settle = () => callInvitationLedger.settle(actor, invitation);
  if (answer === 'duplicate') {
    const sameShown = shown && shown.invitationId === invitation.invitationId && shown.callId === invitation.callId && shown.deliveryId !== invitation.deliveryId;
    const otherConnection = (app().incomingCall?.reply as ConnectionBoundReply | undefined)?.lifetime !== reply.lifetime;
    if (sameShown && otherConnection && left > 0) {
      setCalls((state) => ({ incomingCall: { ...state.incomingCall, invitation, reply } }));
      expireIncomingIn(left, invitation.channelId, settle);
    }
    return;
  }
  if (answer === 'clear') {
    const older = shown && shown.channelId === invitation.channelId && (shown.callRevision < invitation.callRevision || (shown.callId === invitation.callId && shown.ordinal <= invitation.ordinal));
    if (older) endIncomingCall(invitation.channelId);
    return;
  }
  if (answer !== 'show') return;
  const callerId = String(invitation.from.id);
  if (left <= 0 || !ringsTheUser(invitation.channelId, callerId) || isIgnored(callerId) || isBlocked(callerId)) return settle();
  if (mediaSide().голос?.звонок().channelId === invitation.channelId) return;
  const previous = app().incomingCall;
  if (previous && str(previous.channelId)) endIncomingCall(previous.channelId);
  setCalls({ incomingCall: { channelId: invitation.channelId, from: invitation.from, invitation, reply } });
  expireIncomingIn(left, invitation.channelId, settle);
  announceIncoming(invitation.channelId, invitation.from);
}

// The older ring protocol.
function onRing(d: FrameBody): void {
  if (!str(d.channelId) || !obj(d.from) || !str(d.from.id)) return;
  const channelId = d.channelId;
  const from = d.from;
  const ringAt = typeof d.ringAt === 'number' ? d.ringAt : serverNow();
  if (!ringsTheUser(channelId, from.id as string) || isIgnored(from.id as string)) return;
  const now = Date.now();
  const cancel = cancels.get(channelId);
  if (cancel && now - cancel.at < RING_MEMORY_MS && ringAt <= cancel.through) return;
  const seen = (seenRings.get(channelId) ?? []).filter((ring) => now - ring.at < RING_MEMORY_MS);
  if (seen.some((ring) => ring.ringAt === ringAt)) return;
  seenRings.set(channelId, [...seen, { ringAt, at: now }]);
  const shown = app().incomingCall;
  if (shown?.channelId === channelId && typeof shown.ringAt === 'number' && shown.ringAt > ringAt) return;
  if (mediaSide().голос?.звонок().channelId === channelId) return;
  missed.delete(channelId);
  setCalls({ incomingCall: { channelId, callId: d.callId, ringAt, from } });
  expireIncomingIn(Math.min(RING_MS, ringAt + RING_MS - serverNow()), channelId);
  announceIncoming(channelId, from);
}

function onRingCancel(d: FrameBody): void {
  if (!str(d.channelId)) return;
  const channelId = d.channelId;
  const ringAt = typeof d.ringAt === 'number' ? d.ringAt : null;
  const known = cancels.get(channelId);
  cancels.delete(channelId);
  cancels.set(channelId, { through: Math.max(ringAt ?? 0, known?.through ?? 0), at: Date.now() });
  if (cancels.size > CANCELS_KEPT) cancels.delete(cancels.keys().next().value as string);
  const shown = app().incomingCall;
  if (shown?.channelId === channelId && ringAt !== null && typeof shown.ringAt === 'number' && shown.ringAt > ringAt) return;
  dropRinging(channelId);
  if (ringAt === null) seenRings.delete(channelId);
  if (!missed.has(channelId)) mediaSide().уведомления?.close(`call:${channelId}`);
  endIncomingCall(channelId, false);
}

function names(channelId: string, ids: readonly string[]): string[] {
  const state = app();
  const dm = state.dms.find((item) => item.id === channelId);
  return ids.map((id) => state.friendNicknames[id] ?? dm?.members.find((member) => member.steamId64 === id)?.name ?? '').filter((name) => name !== '');
}

const RING_FRAMES: Record<string, (d: FrameBody) => void> = {
  'call:ring': onRing,
  'call:ring-cancel': onRingCancel,
  'call:ring-ended': (d) => {
    if (!str(d.channelId) || !str(d.userId)) return;
    setCalls((state) => {
      const channel = { ...(state.звоним[d.channelId as string] ?? {}) };
      delete channel[d.userId as string];
      return { звоним: { ...state.звоним, [d.channelId as string]: channel } };
    });
  },
  'call:ring-sent': (d) => {
    if (!str(d.channelId) || !Array.isArray(d.userIds)) return;
    const channelId = d.channelId;
    const all = d.всё === true;
    const ids = d.userIds.filter(str);
    setCalls((state) => {
      const channel = all ? {} : { ...(state.звоним[channelId] ?? {}) };
      for (const id of ids) channel[id] = { до: Date.now() + SENT_RING_MS, ...(all ? {} : { повтор: true }) };
      return { звоним: { ...state.звоним, [channelId]: channel } };
    });
    sweepRinging();
    if (all || app().currentDmId === channelId) return;
    const list = names(channelId, ids);
    const dm = app().dms.find((item) => item.id === channelId);
    serviceToast(`ring-sent:${channelId}`, 'Звонок', list.length > 0 ? `Звоним: ${list.join(', ')}` : 'Звоним', { where: dm?.name ?? '' });
  },
  'call:ring-held': (d) => {
    if (!str(d.userId) && str(d.channelId)) dropRinging(d.channelId);
    const S = secondsUp(d.retryAfterMs);
    serviceToast(
      'ring-held',
      'Звонок',
      str(d.userId)
        ? `Только что уже звонили — повторный вызов пройдёт через ${S} с.`
        : `Вы только что звонили в эту переписку — повторный вызов пройдёт через ${S} с. Собеседнику пока не звонит.`,
    );
  },
  'call:ring-blocked': () => serviceToast('ring-blocked', 'Звонок', 'Звонок не доставлен — собеседник недоступен для вызовов.'),
  'call:ring-missed': (d) => {
    if (!str(d.channelId)) return;
    const channelId = d.channelId;
    const from = obj(d.from) ? d.from : {};
    missed.add(channelId);
    if ((str(from.id) && isIgnored(from.id)) || dnd()) return;
    mediaSide().уведомления?.show('Пропущенный звонок', str(from.name) ? from.name : '', { tag: `call:${channelId}`, silent: true, onClick: () => selectDm(channelId) });
  },
  'call:declined': (d) => {
    if (!str(d.channelId)) return;
    const channelId = d.channelId;
    dropRinging(channelId);
    const voice = mediaSide().голос;
    const call = voice?.звонок();
    if (voice && call?.connected && call.channelId === channelId) voice.leave({ by: 'declined' });
    showEphemeral(channelId, 'Звонок отклонён.');
  },
};

/** Older ring frames mean nothing once this user's calls run on the invitation protocol. */
const onInvitationProtocol = () => {
  const actor = me()?.steamId64;
  return !!actor && callInvitationLedger.hasRealm(actor);
};

const CALL_FRAMES: Record<string, FrameHandler> = {
  ...Object.fromEntries(
    Object.entries(RING_FRAMES).map(([type, handle]) => [
      type,
      (d: FrameBody) => {
        if (!onInvitationProtocol()) handle(d);
      },
    ]),
  ),
  'call:drop': (d) => {
    const voice = mediaSide().голос;
    if (!str(d.channelId) || !voice?.звонок().connected || !voice.voiceKickApplies(d.channelId, d.session)) return;
    if (d.dm !== true) rememberCallEnd('одни');
    voice.leave({ by: 'alone' });
    if (d.dm !== true) return;
    const minutes = typeof d.minutes === 'number' ? d.minutes : 3;
    showEphemeral(d.channelId, `Вы оставались в звонке одни больше ${minutes} минут, поэтому мы его завершили.`);
  },
};

/** What a lost guild means for the user's call: it ends when it was in one of the guild's channels. */
export function leaveGuildCall(guildId: string): void {
  const voice = mediaSide().голос;
  const channelId = voice?.звонок().channelId;
  if (voice && channelId && app().channelGuild[channelId] === guildId) voice.leave({ by: 'guild' });
}

export function resetCallFrames(): void {
  seenRings.clear();
  cancels.clear();
  missed.clear();
  callInvitationLedger.reset();
  for (const timer of [incomingTimer, sweepTimer]) if (timer !== null) clearTimeout(timer);
  incomingTimer = null;
  sweepTimer = null;
}

/** The invitation and ring frames, and what the connection's filter answers of them. */
export function installCallFrames(): void {
  onFrames(CALL_FRAMES);
  onConnectionFrame('voice:state', FRAME_SCHEMAS['voice:state'], (d, reply) => {
    if (reply && !reply.current()) return true;
    if (obj(d) && d.authority !== undefined && reply?.current()) reply.send({ t: 'call:invitation-sync', d: {} });
    return false;
  });
  onConnectionFrame('call:invitation-wake', FRAME_SCHEMAS['call:invitation-wake'], (_d, reply) => {
    if (reply?.current()) reply.send({ t: 'call:invitation-sync', d: {} });
    return true;
  });
  onConnectionFrame('call:invitation', FRAME_SCHEMAS['call:invitation'], (d, reply) => {
    onInvitation(d, reply);
    return true;
  });
}
