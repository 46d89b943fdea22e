// Ringing in direct and group calls: the first person into a conversation's empty call rings the
// other members (`call:ring`), a member declines (`call:decline`) or joins, and someone in the call
// rings a member again (`call:ring-again`, held for a while after the last ring). Only members
// ring and are rung, never across a block; a ring ends when its person joins or the call empties.
import { randomUUID } from 'node:crypto';
import { blocksBetween } from './blockLists.js';

const RING_AGAIN_AFTER_MS = 10_000;

export function createRinging(state, { sendTo, clientsOf }) {
  // Conversation id → the call's ring: {callId, ringAt, from, rung: Map(person → last ring time)}.
  const rings = new Map();
  const members = (channelId) => state.conversations.get(channelId);
  const inCall = (channelId, userId) => (state.voiceRooms.get(channelId) ?? []).some((user) => user.id === userId);
  const send = (userId, frame) => sendTo(clientsOf(userId), frame);

  function ring(channelId, call, userId) {
    call.rung.set(userId, Date.now());
    send(userId, { t: 'call:ring', d: { channelId, callId: call.callId, ringAt: call.ringAt, from: call.from } });
  }

  function stopRinging(channelId, call, userId) {
    if (!call.rung.delete(userId)) return;
    send(userId, { t: 'call:ring-cancel', d: { channelId, ringAt: call.ringAt } });
    send(call.from.id, { t: 'call:ring-ended', d: { channelId, userId } });
  }

  /** A conversation's roster changed: the first one in starts ringing; joiners stop theirs; an empty call ends it. */
  function onRoster(channelId, before, after) {
    const people = members(channelId);
    if (!people) return;
    const call = rings.get(channelId);
    if (after.length === 0) {
      if (call) for (const userId of [...call.rung.keys()]) stopRinging(channelId, call, userId);
      rings.delete(channelId);
      return;
    }
    if (call) {
      for (const user of after) stopRinging(channelId, call, user.id);
      return;
    }
    if (before.length > 0 || after.length !== 1) return;
    const caller = after[0];
    const started = { callId: randomUUID(), ringAt: Date.now(), from: { id: caller.id, name: caller.name, avatar: caller.avatar ?? null }, rung: new Map() };
    rings.set(channelId, started);
    const rungNow = [...people].filter((userId) => userId !== caller.id && !blocksBetween(state, caller.id, userId));
    for (const userId of rungNow) ring(channelId, started, userId);
    if (rungNow.length > 0) send(caller.id, { t: 'call:ring-sent', d: { channelId, userIds: rungNow, всё: true } });
  }

  function onDecline(client, d) {
    const call = rings.get(d.channelId);
    if (!call || !call.rung.has(client.steamId64)) return;
    stopRinging(d.channelId, call, client.steamId64);
    const alone = (state.voiceRooms.get(d.channelId) ?? []).length <= 1;
    if (call.rung.size === 0 && alone) send(call.from.id, { t: 'call:declined', d: { channelId: d.channelId } });
  }

  function onRingAgain(client, d) {
    const people = members(d.channelId);
    const actor = client.steamId64;
    if (!people?.has(actor) || !people.has(d.userId) || d.userId === actor || !inCall(d.channelId, actor) || inCall(d.channelId, d.userId)) return;
    if (blocksBetween(state, actor, d.userId)) {
      sendTo([client], { t: 'call:ring-blocked', d: { channelId: d.channelId } });
      return;
    }
    let call = rings.get(d.channelId);
    const account = state.accounts.get(actor);
    if (!call) {
      call = { callId: randomUUID(), ringAt: Date.now(), from: { id: actor, name: account?.name ?? actor, avatar: account?.avatar ?? null }, rung: new Map() };
      rings.set(d.channelId, call);
    }
    const last = call.rung.get(d.userId);
    if (last !== undefined && Date.now() - last < RING_AGAIN_AFTER_MS) {
      sendTo([client], { t: 'call:ring-held', d: { channelId: d.channelId, userId: d.userId, retryAfterMs: RING_AGAIN_AFTER_MS - (Date.now() - last) } });
      return;
    }
    ring(d.channelId, call, d.userId);
    sendTo([client], { t: 'call:ring-sent', d: { channelId: d.channelId, userIds: [d.userId] } });
  }

  return {
    onRoster,
    handlers: new Map([
      ['call:decline', onDecline],
      ['call:ring-again', onRingAgain],
    ]),
  };
}
