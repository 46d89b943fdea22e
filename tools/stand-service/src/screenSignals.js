// Screen shares in a call: `voice:screen` marks a sharer in the room's roster (only a person sitting
// in that room with the right to stream, and at most three at once), `voice:watch` says whose share
// a person watches, and every change goes to the room as a full `voice:viewers` snapshot and to the
// sharer as a `voice:viewer` word; `voice:viewers:sync` answers the snapshot to the one asking.
import { randomUUID } from 'node:crypto';
import { voiceRights } from './permissions.js';

export const SCREENS_PER_ROOM = 3;

export function createScreenSignals(state, { announce, sendTo, clientsOf, ofTheCall }) {
  const epoch = randomUUID();
  const revisions = new Map();
  /** channel → viewer → sharer */
  const watches = new Map();

  const roster = (channelId) => state.voiceRooms.get(channelId) ?? [];
  const sits = (channelId, userId) => roster(channelId).some((user) => user.id === userId);
  const mayStream = (userId, channelId) => state.conversations.get(channelId)?.has(userId) ?? voiceRights(state, userId, channelId)?.stream === true;
  const sharing = (channelId, userId) => roster(channelId).some((user) => user.id === userId && user.sharing === true);

  /** Who watches whom now: only sitting viewers of sharers still sharing count. */
  function viewersOf(channelId) {
    const map = {};
    for (const user of roster(channelId)) if (user.sharing === true) map[user.id] = [];
    for (const [viewer, sharer] of watches.get(channelId) ?? []) {
      if (map[sharer] && sits(channelId, viewer)) map[sharer].push(viewer);
    }
    return map;
  }

  function snapshot(channelId) {
    const revision = (revisions.get(channelId) ?? 0) + 1;
    revisions.set(channelId, revision);
    return { t: 'voice:viewers', d: { channelId, viewers: viewersOf(channelId), replace: true, snapshot: true, revision, epoch } };
  }

  const inRoom = (channelId) => roster(channelId).flatMap((user) => clientsOf(user.id));
  const tellRoom = (channelId) => sendTo(inRoom(channelId), snapshot(channelId));
  const tellSharer = (channelId, sharer, viewer, on) => sendTo(clientsOf(sharer), { t: 'voice:viewer', d: { channelId, viewer, on } });

  function onScreen(client, d) {
    const me = client.steamId64;
    if (!ofTheCall(me, d) || !sits(d.channelId, me)) return;
    const users = roster(d.channelId);
    if (d.sharing) {
      if (!mayStream(me, d.channelId)) {
        sendTo([client], { t: 'screen-refused', d: { channelId: d.channelId, reason: 'forbidden', users } });
        return;
      }
      const others = users.filter((user) => user.sharing === true && user.id !== me);
      if (others.length >= SCREENS_PER_ROOM) {
        sendTo([client], { t: 'screen-refused', d: { channelId: d.channelId, reason: 'too-many-screens', users } });
        return;
      }
    }
    if (sharing(d.channelId, me) === d.sharing) return;
    announce(
      d.channelId,
      users.map((user) => (user.id === me ? { ...user, sharing: d.sharing } : user)),
    );
    if (!d.sharing) {
      for (const [viewer, sharer] of watches.get(d.channelId) ?? []) if (sharer === me) watches.get(d.channelId).delete(viewer);
    }
    tellRoom(d.channelId);
  }

  function onWatch(client, d) {
    const me = client.steamId64;
    if (!sits(d.channelId, me)) return;
    const sharer = d.sharer !== null && d.sharer !== me && sharing(d.channelId, d.sharer) ? d.sharer : null;
    if (d.sharer !== null && sharer === null) return;
    const room = watches.get(d.channelId) ?? new Map();
    watches.set(d.channelId, room);
    const before = room.get(me) ?? null;
    if (before === sharer) return;
    if (sharer === null) room.delete(me);
    else room.set(me, sharer);
    if (before !== null) tellSharer(d.channelId, before, me, false);
    if (sharer !== null) tellSharer(d.channelId, sharer, me, true);
    tellRoom(d.channelId);
  }

  function onViewersSync(client, d) {
    if (sits(d.channelId, client.steamId64)) sendTo([client], snapshot(d.channelId));
  }

  return new Map([
    ['voice:screen', onScreen],
    ['voice:watch', onWatch],
    ['voice:viewers:sync', onViewersSync],
  ]);
}
