// The gateway's side of a call: `voice:join`, `voice:leave` and `voice:mic` change who sits in which
// room and how, and everyone who sees the room hears it as a full `voice:state` roster. A join
// needs the right to connect (a conversation: being in it) and moves the person out of any other
// room; its entry cue is acknowledged with `voice:entry-ack`. While the rooms are regional a join
// must name the call session of the current connection and a page proof the person was granted
// (else it is refused as unconfirmed), and later frames of that call must name the same session.
// The receipts of route notices are kept for tests. A call ends with the link it was joined on:
// when that link closes and no join follows within the grace (room for a reconnect), the person
// leaves the room. Screen shares and their viewers: screenSignals.js;
// ringing the members of a conversation's call: ringing.js.
import { noteVoiceFrame } from './routes/voiceRooms.js';
import { voiceRights } from './permissions.js';
import { createScreenSignals } from './screenSignals.js';
import { createRinging } from './ringing.js';

const RECEIPTS_KEPT = 50;
/** How long a call outlives the link it was joined on, so that a reconnecting page keeps its seat. */
export const VOICE_LINK_GRACE_MS = 15_000;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export function createVoiceSignals(state, { pushToViewers, sendTo, clientsOf, timers = globalThis }) {
  const mayEnter = (userId, channelId) => state.conversations.get(channelId)?.has(userId) ?? voiceRights(state, userId, channelId)?.connect === true;

  const ringing = createRinging(state, { sendTo, clientsOf });

  function announce(channelId, users) {
    const before = state.voiceRooms.get(channelId) ?? [];
    const frame = { t: 'voice:state', d: { channelId, users } };
    noteVoiceFrame(state, frame);
    pushToViewers(frame, channelId);
    ringing.onRoster(channelId, before, users);
  }

  function leaveAll(userId, except) {
    for (const [channelId, users] of [...state.voiceRooms]) {
      if (channelId === except || !users.some((user) => user.id === userId)) continue;
      announce(channelId, users.filter((user) => user.id !== userId));
    }
  }

  /** A regional join's session, when its connection is the current one and its proof was granted to the person. */
  function confirmedSession(userId, d) {
    const region = state.config.voiceRegion;
    const { session, pageProof } = d;
    if (!session || !pageProof || session.connection.generation !== region.generation || session.connection.region !== region.region) return null;
    const granted = (state.voiceProofs.get(userId) ?? []).some((kept) => kept.proof === pageProof && kept.generation === region.generation && kept.region === region.region);
    return granted ? session : null;
  }

  const sameSession = (a, b) => !!a && !!b && a.participantSid === b.participantSid && a.connection.generation === b.connection.generation && a.connection.region === b.connection.region;

  /** A later frame of the call: outside regional rooms any, inside only one naming the announced session. */
  function ofTheCall(userId, d) {
    if (!state.config.voiceRegion) return true;
    const announced = state.voiceSessions.get(userId);
    return announced?.channelId === d.channelId && sameSession(announced.session, d.session);
  }

  // The link each person's call was joined on.
  const callLinks = new Map();

  /** The person leaves every room once the link of their call has been gone for the grace. */
  function onLinkClosed(client) {
    const userId = client.steamId64;
    if (callLinks.get(userId) !== client) return;
    timers.setTimeout(() => {
      if (callLinks.get(userId) !== client) return;
      callLinks.delete(userId);
      state.voiceSessions.delete(userId);
      leaveAll(userId);
    }, VOICE_LINK_GRACE_MS)?.unref?.();
  }

  function onJoin(client, d) {
    if (!mayEnter(client.steamId64, d.channelId)) return;
    if (state.config.voiceRegion) {
      const session = confirmedSession(client.steamId64, d);
      if (!session) {
        sendTo([client], { t: 'voice-refused', d: { channelId: d.channelId, reason: 'unconfirmed', ...(d.session ? { session: d.session } : {}) } });
        return;
      }
      state.voiceSessions.set(client.steamId64, { channelId: d.channelId, session });
    }
    leaveAll(client.steamId64, d.channelId);
    callLinks.set(client.steamId64, client);
    const account = state.accounts.get(client.steamId64);
    const others = (state.voiceRooms.get(d.channelId) ?? []).filter((user) => user.id !== client.steamId64);
    const me = { id: client.steamId64, name: account?.name ?? client.steamId64, avatar: account?.avatar ?? null, muted: d.muted === true, deafened: d.deafened === true };
    announce(d.channelId, [...others, me]);
    if (typeof d.entryCue === 'string' && UUID.test(d.entryCue)) {
      sendTo([client], { t: 'voice:entry-ack', d: { ch: d.channelId, r: d.entryCue, custom: false } });
    }
  }

  function onLeave(client, d) {
    if (!ofTheCall(client.steamId64, d)) return;
    state.voiceSessions.delete(client.steamId64);
    if (callLinks.get(client.steamId64) === client) callLinks.delete(client.steamId64);
    const users = state.voiceRooms.get(d.channelId) ?? [];
    if (users.some((user) => user.id === client.steamId64)) announce(d.channelId, users.filter((user) => user.id !== client.steamId64));
  }

  function onMic(client, d) {
    if (!ofTheCall(client.steamId64, d)) return;
    const users = state.voiceRooms.get(d.channelId) ?? [];
    if (!users.some((user) => user.id === client.steamId64)) return;
    announce(
      d.channelId,
      users.map((user) => (user.id === client.steamId64 ? { ...user, muted: d.muted, deafened: d.deafened } : user)),
    );
  }

  function onRouteReceipt(client, d) {
    state.voiceRouteReceipts.push({ by: client.steamId64, receipt: d.receipt, ...(d.intent ? { intent: d.intent } : {}) });
    if (state.voiceRouteReceipts.length > RECEIPTS_KEPT) state.voiceRouteReceipts.shift();
  }

  const screens = createScreenSignals(state, { announce, sendTo, clientsOf, ofTheCall });

  const handlers = new Map([
    ['voice:join', onJoin],
    ['voice:leave', onLeave],
    ['voice:mic', onMic],
    ['voice:route-receipt', onRouteReceipt],
    ...screens,
    ...ringing.handlers,
  ]);
  return { handlers, onLinkClosed };
}
