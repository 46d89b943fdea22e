// The gateway's side of a call: `voice:join`, `voice:leave` and `voice:mic` change who sits in which
// room and how, and everyone who sees the room hears it as a full `voice:state` roster. A join
// needs the right to connect (a conversation: being in it) and moves the person out of any other
// room; its entry cue is acknowledged with `voice:entry-ack`.
import { noteVoiceFrame } from './routes/voiceRooms.js';
import { voiceRights } from './permissions.js';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export function createVoiceSignals(state, { pushToViewers, sendTo }) {
  const mayEnter = (userId, channelId) => state.conversations.get(channelId)?.has(userId) ?? voiceRights(state, userId, channelId)?.connect === true;

  function announce(channelId, users) {
    const frame = { t: 'voice:state', d: { channelId, users } };
    noteVoiceFrame(state, frame);
    pushToViewers(frame, channelId);
  }

  function leaveAll(userId, except) {
    for (const [channelId, users] of [...state.voiceRooms]) {
      if (channelId === except || !users.some((user) => user.id === userId)) continue;
      announce(channelId, users.filter((user) => user.id !== userId));
    }
  }

  function onJoin(client, d) {
    if (!mayEnter(client.steamId64, d.channelId)) return;
    leaveAll(client.steamId64, d.channelId);
    const account = state.accounts.get(client.steamId64);
    const others = (state.voiceRooms.get(d.channelId) ?? []).filter((user) => user.id !== client.steamId64);
    const me = { id: client.steamId64, name: account?.name ?? client.steamId64, avatar: account?.avatar ?? null, muted: d.muted === true, deafened: d.deafened === true };
    announce(d.channelId, [...others, me]);
    if (typeof d.entryCue === 'string' && UUID.test(d.entryCue)) {
      sendTo([client], { t: 'voice:entry-ack', d: { ch: d.channelId, r: d.entryCue, custom: false } });
    }
  }

  function onLeave(client, d) {
    const users = state.voiceRooms.get(d.channelId) ?? [];
    if (users.some((user) => user.id === client.steamId64)) announce(d.channelId, users.filter((user) => user.id !== client.steamId64));
  }

  function onMic(client, d) {
    const users = state.voiceRooms.get(d.channelId) ?? [];
    if (!users.some((user) => user.id === client.steamId64)) return;
    announce(
      d.channelId,
      users.map((user) => (user.id === client.steamId64 ? { ...user, muted: d.muted, deafened: d.deafened } : user)),
    );
  }

  return new Map([
    ['voice:join', onJoin],
    ['voice:leave', onLeave],
    ['voice:mic', onMic],
  ]);
}
