// The stand-in's realtime gateway "/ws": it greets, answers pings, stores sent messages by nonce
// (a re-sent nonce gets the stored message again, never a second one) and lets tests push frames,
// refuse sends or drop connections. Authors edit and delete their own messages and close their own
// polls; everybody who sees a poll votes in it. A frame of a channel goes only to those who can see it,
// and only they send or type in it.
import { acceptWebSocket } from './websocket.js';
import { parseCookies, parseTarget } from './http.js';
import { readFrame } from './frames.js';
import { canSee, findMessage as findStored, hiddenFrom } from './visibility.js';
import { deleteRefusal, editRefusal, sendRefusal, stickerRefusal } from './writeRights.js';
import { inviteCardFor } from './inviteCards.js';
import { stickerToSend } from './routes/expressions.js';
import { castVote, closePoll, newPoll, pollClosed, pollFor, pollRefusal } from './polls.js';
import { createVoiceSignals } from './voiceSignals.js';
import { deliverMessageEvent } from './botMessageEvents.js';

// What the test log keeps of the connections and frames, newest last: this many entries, and of
// the frames no more than this much text, so that big frames cannot pile up in memory.
const LOG_MAX = 2000;
const LOG_BYTES = 8 << 20;
const frameBytes = new WeakMap();

const playedGame = (game) =>
  game !== null &&
  typeof game === 'object' &&
  typeof game.exe === 'string' &&
  game.exe.trim().length > 0 &&
  game.exe.length <= 120 &&
  typeof game.name === 'string' &&
  game.name.trim().length > 0 &&
  game.name.length <= 64 &&
  (game.appId === undefined || (typeof game.appId === 'string' && /^\d{1,7}$/.test(game.appId)));
function tokenFromProtocols(header) {
  for (const entry of String(header ?? '').split(',').map((item) => item.trim())) {
    if (entry.startsWith('t.')) return Buffer.from(entry.slice(2), 'base64url').toString('utf8');
  }
  return null;
}

function keepLast(list, entry) {
  list.push(entry);
  if (list.length > LOG_MAX) list.shift();
}

function logFrame(gateway, entry, bytes) {
  frameBytes.set(entry, bytes);
  gateway.received.push(entry);
  gateway.receivedBytes += bytes;
  while (gateway.received.length > LOG_MAX || gateway.receivedBytes > LOG_BYTES) gateway.receivedBytes -= frameBytes.get(gateway.received.shift());
}

/** `checkFrame` sees every frame of the stand-in's own before it goes out (the tests' mode); `timers` stands in for the clock's timers. */
export function createGateway(state, { checkFrame, timers } = {}) {
  const sockets = new Set();

  function sessionFor(req) {
    const token = tokenFromProtocols(req.headers['sec-websocket-protocol']) ?? parseCookies(req).quoval_session;
    const session = token ? state.sessionFor(token) : null;
    return session && !session.revoked ? session : null;
  }

  function sendTo(recipients, frame) {
    const text = JSON.stringify(frame);
    // Checked as the page reads it, off the wire: a schema never touches the stand-in's records.
    checkFrame?.(JSON.parse(text));
    return deliver(recipients, text);
  }

  function deliver(recipients, text) {
    let sent = 0;
    for (const client of recipients) {
      client.ws.send(text);
      sent += 1;
    }
    return sent;
  }

  const audience = (steamId64) => [...sockets].filter((client) => !steamId64 || client.steamId64 === steamId64);
  /** A frame of the stand-in's: to everyone, or to one account's sockets. */
  const push = (frame, steamId64) => sendTo(audience(steamId64), frame);
  /** A test's own frame, sent as it is: tests push misfits on purpose. */
  const pushAsTest = (frame, steamId64) => deliver(audience(steamId64), JSON.stringify(frame));

  const viewers = (channelId) => [...sockets].filter((client) => canSee(state, client.steamId64, channelId));
  const pushToViewers = (frame, channelId) => sendTo(viewers(channelId), frame);

  function storeMessage(client, d) {
    const chat = state.chat;
    const known = d.nonce ? chat.byNonce.get(`${client.steamId64}:${d.nonce}`) : null;
    if (known) return { message: known, fresh: false };
    const account = state.accounts.get(client.steamId64);
    chat.counter += 1;
    const message = {
      id: String(Date.now() * 1000 + (chat.counter % 1000)).padStart(17, '0'),
      channelId: d.channelId,
      authorId: client.steamId64,
      authorName: account?.name ?? 'Участник',
      content: d.content.trim(),
      createdAt: new Date().toISOString(),
    };
    if (d.attachments?.length > 0) message.attachments = d.attachments;
    if (d.sticker) message.sticker = d.sticker;
    if (d.gif) message.gif = d.gif;
    if (d.poll) {
      message.kind = 'poll';
      message.poll = newPoll(d.poll);
    }
    // Only a message of the same channel is quoted: its readers see the quote, nobody else.
    const quoted = d.replyTo ? findMessage(d.replyTo) : null;
    if (quoted?.channelId === d.channelId) message.replyTo = { id: quoted.id, authorId: quoted.authorId, authorName: quoted.authorName, content: quoted.content };
    if (d.mentions?.length > 0) message.mentions = [...new Set(d.mentions)];
    const invite = inviteCardFor(state, message.content);
    if (invite) message.invite = invite;
    if (d.nonce) chat.byNonce.set(`${client.steamId64}:${d.nonce}`, message);
    const list = chat.channels.get(d.channelId) ?? [];
    list.push(message);
    chat.channels.set(d.channelId, list);
    void deliverMessageEvent(state, 'message.created', message);
    return { message, fresh: true };
  }

  const refuse = (client, d, refusal) => sendTo([client], { t: 'send-refused', d: { channelId: d.channelId, nonce: d.nonce ?? null, ...refusal } });

  function onSend(client, d) {
    const mode = state.gateway.sendMode;
    if (mode === 'refuse') return refuse(client, d, state.gateway.refusal);
    const refused = sendRefusal(state, client.steamId64, d);
    if (refused) return refuse(client, d, refused);
    const sticker = d.stickerId ? stickerToSend(state, d.stickerId) : null;
    if (d.stickerId && !sticker) return refuse(client, d, { reason: 'sticker-gone' });
    const stickerRefused = sticker ? stickerRefusal(state, client.steamId64, d.channelId, sticker) : null;
    if (stickerRefused) return refuse(client, d, stickerRefused);
    if (sticker) d = { ...d, sticker };
    const pollRefused = d.poll ? pollRefusal(d.poll) : null;
    if (pollRefused) return refuse(client, d, pollRefused);
    const { message } = storeMessage(client, d);
    if (mode === 'silent') return;
    if (mode === 'store-and-drop') {
      state.gateway.sendMode = 'confirm';
      client.ws.destroy();
      return;
    }
    // The author's own sockets always get the echo, the only sign that the send went through.
    const own = (other) => other.steamId64 === client.steamId64;
    for (const other of sockets) {
      if (!own(other) && !canSee(state, other.steamId64, d.channelId)) continue;
      const seen = message.poll ? { ...message, poll: pollFor(state, other.steamId64, message) } : message;
      sendTo([other], { t: 'msg:new', d: { message: seen, ...(own(other) && d.nonce ? { nonce: d.nonce } : {}) } });
    }
  }

  /** Everybody's counts to the viewers; the voter's own choice to the voter's sockets. */
  function announcePoll(message, voterId, mine) {
    const { poll } = message;
    pushToViewers({ t: 'poll:update', d: { messageId: message.id, channelId: message.channelId, poll } }, message.channelId);
    if (voterId) push({ t: 'poll:mine', d: { messageId: message.id, mine } }, voterId);
  }

  function onVote(client, d) {
    const message = findMessage(d.messageId);
    if (!message?.poll || !canSee(state, client.steamId64, message.channelId)) return;
    const mine = castVote(state, message, client.steamId64, d.options);
    // A vote that does not count is answered with the poll as it stands, so the voter's card settles.
    if (mine === null) return announcePoll(message, client.steamId64, pollFor(state, client.steamId64, message).mine);
    announcePoll(message, client.steamId64, mine);
  }

  function onClosePoll(client, d) {
    const message = findMessage(d.messageId);
    if (!message?.poll || !canSee(state, client.steamId64, message.channelId)) return;
    if (message.authorId !== client.steamId64) return refuse(client, { channelId: message.channelId }, { reason: 'no-poll-close' });
    if (pollClosed(message.poll)) return;
    closePoll(message);
    announcePoll(message, null, null);
  }

  const findMessage = (id) => findStored(state, id)?.message ?? null;

  /** The author's own message, else null: others' messages are not theirs to change. */
  function ownMessage(client, id) {
    const message = findMessage(id);
    return message && message.authorId === client.steamId64 ? message : null;
  }

  function onEdit(client, d) {
    const message = ownMessage(client, d.id);
    if (!message) return;
    if (message.poll) return refuse(client, { channelId: message.channelId }, { reason: 'no-poll-edit' });
    const refused = editRefusal(state, client.steamId64, message, d);
    if (refused) return refuse(client, { channelId: message.channelId }, refused);
    const content = d.content.trim();
    const attachments = d.attachments ?? message.attachments ?? [];
    if (content === '' && attachments.length === 0) return;
    message.content = content;
    if (d.attachments) message.attachments = d.attachments;
    message.edited = true;
    message.editedAt = new Date().toISOString();
    pushToViewers({ t: 'msg:edit', d: { message } }, message.channelId);
    void deliverMessageEvent(state, 'message.updated', message);
  }

  function onDelete(client, d) {
    const message = ownMessage(client, d.id);
    if (!message) return;
    const refused = deleteRefusal(state, client.steamId64, message);
    if (refused) return refuse(client, { channelId: message.channelId }, refused);
    const list = state.chat.channels.get(message.channelId) ?? [];
    state.chat.channels.set(
      message.channelId,
      list.filter((item) => item.id !== message.id),
    );
    pushToViewers({ t: 'msg:delete', d: { channelId: message.channelId, id: message.id } }, message.channelId);
    void deliverMessageEvent(state, 'message.deleted', message);
  }

  function onTyping(client, d) {
    if (hiddenFrom(state, client.steamId64, d.channelId)) return;
    const account = state.accounts.get(client.steamId64);
    const others = viewers(d.channelId).filter((other) => other !== client);
    sendTo(others, { t: 'typing', d: { channelId: d.channelId, user: { id: client.steamId64, name: account?.name } } });
  }

  // The games a signed-in person plays now, as the desktop program reported them.
  function onGame(client, d) {
    const games = (Array.isArray(d.games) ? d.games : []).filter(playedGame).slice(0, 3);
    state.playing.set(client.steamId64, games.map(({ exe, name, appId }) => (appId ? { exe, name, appId } : { exe, name })));
  }

  const voiceSignals = createVoiceSignals(state, { pushToViewers, sendTo, clientsOf: (steamId64) => (steamId64 ? audience(steamId64) : []), timers });

  function onMessage(client, text) {
    const frame = readFrame(text);
    if (!frame) {
      client.ws.close(1007, 'bad frame');
      return;
    }
    logFrame(state.gateway, { ...frame, at: Date.now(), connection: client.connection }, text.length);
    if (frame.t === 'ping') sendTo([client], { t: 'pong', d: { at: frame.d.at } });
    else if (frame.t === 'msg:send') onSend(client, frame.d);
    else if (frame.t === 'typing') onTyping(client, frame.d);
    else if (frame.t === 'msg:edit') onEdit(client, frame.d);
    else if (frame.t === 'msg:delete') onDelete(client, frame.d);
    else if (frame.t === 'poll:vote') onVote(client, frame.d);
    else if (frame.t === 'poll:close') onClosePoll(client, frame.d);
    else if (frame.t === 'presence:game') onGame(client, frame.d);
    else voiceSignals.handlers.get(frame.t)?.(client, frame.d);
  }

  function onUpgrade(req, socket, head) {
    // A peer may vanish before the handshake is answered.
    socket.on('error', () => socket.destroy());
    const url = parseTarget(req.url);
    if (url?.pathname !== '/ws') {
      socket.end(url ? 'HTTP/1.1 404 Not Found\r\n\r\n' : 'HTTP/1.1 400 Bad Request\r\n\r\n');
      return;
    }
    // While a test holds the link down, handshakes wait for the hold to end.
    const held = (state.gateway.holdUntil ?? 0) - Date.now();
    if (held > 0) {
      setTimeout(() => {
        if (!socket.destroyed) onUpgrade(req, socket, head);
      }, held);
      return;
    }
    const offered = String(req.headers['sec-websocket-protocol'] ?? '')
      .split(',')
      .map((item) => item.trim())
      .filter(Boolean);
    const ws = acceptWebSocket(req, socket, head, { protocol: offered.includes('quoval') ? 'quoval' : undefined });
    if (!ws) return;
    const session = sessionFor(req);
    state.gateway.opened += 1;
    keepLast(state.gateway.connections, { at: Date.now(), query: url.search, authorized: !!session });
    if (!session) {
      ws.close(4401, 'unauthorized');
      return;
    }
    const client = { ws, steamId64: session.steamId64, connection: state.gateway.opened };
    sockets.add(client);
    ws.on('close', () => {
      sockets.delete(client);
      voiceSignals.onLinkClosed(client);
    });
    ws.on('message', (text) => onMessage(client, text));
    greetWithPresence(client);
  }

  /** With a lived-in account the people it knows are online or not from the first frame on. */
  function greetWithPresence(client) {
    if (!state.presenceOf) return;
    const users = [...state.accounts.keys()]
      .filter((id) => id !== client.steamId64)
      .map((id) => ({ userId: id, status: state.presenceOf(id) }))
      .filter((entry) => entry.status !== null)
      .map(({ userId, status }) => (status === 'offline' ? { userId, online: false } : { userId, online: true, ...(status === 'online' ? {} : status === 'idle' ? { idle: true } : { manual: status }) }));
    if (users.length > 0) sendTo([client], { t: 'presence:snapshot', d: { users } });
  }

  function drop({ code, reason } = {}) {
    let dropped = 0;
    for (const client of [...sockets]) {
      if (code) client.ws.close(code, reason ?? '');
      else client.ws.destroy();
      dropped += 1;
    }
    return dropped;
  }

  return { onUpgrade, push, pushAsTest, pushToViewers, drop, storeMessage, open: () => sockets.size, closeAll: () => drop({ code: 1001 }) };
}
