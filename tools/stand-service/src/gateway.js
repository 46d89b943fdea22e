// The stand-in's realtime gateway "/ws": it greets, answers pings, stores sent messages by nonce
// (a re-sent nonce gets the stored message again, never a second one) and lets tests push frames,
// refuse sends or drop connections.
import { acceptWebSocket } from './websocket.js';
import { parseCookies } from './http.js';

function tokenFromProtocols(header) {
  for (const entry of String(header ?? '').split(',').map((item) => item.trim())) {
    if (!entry.startsWith('t.')) continue;
    try {
      return Buffer.from(entry.slice(2), 'base64url').toString('utf8');
    } catch {
      return null;
    }
  }
  return null;
}

export function createGateway(state) {
  const sockets = new Set();

  function sessionFor(req) {
    const token = tokenFromProtocols(req.headers['sec-websocket-protocol']) ?? parseCookies(req).quoval_session;
    const session = token ? state.sessions.get(token) : null;
    return session && !session.revoked ? session : null;
  }

  function push(frame, steamId64) {
    let sent = 0;
    for (const client of sockets) {
      if (steamId64 && client.steamId64 !== steamId64) continue;
      client.ws.send(JSON.stringify(frame));
      sent += 1;
    }
    return sent;
  }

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
      content: typeof d.content === 'string' ? d.content.trim() : '',
      createdAt: new Date().toISOString(),
    };
    if (Array.isArray(d.attachments) && d.attachments.length > 0) message.attachments = d.attachments;
    if (d.nonce) chat.byNonce.set(`${client.steamId64}:${d.nonce}`, message);
    const list = chat.channels.get(d.channelId) ?? [];
    list.push(message);
    chat.channels.set(d.channelId, list);
    return { message, fresh: true };
  }

  function onSend(client, d) {
    const mode = state.gateway.sendMode;
    if (!d || typeof d.channelId !== 'string') return;
    if (mode === 'refuse') {
      client.ws.send(JSON.stringify({ t: 'send-refused', d: { channelId: d.channelId, nonce: d.nonce ?? null, ...state.gateway.refusal } }));
      return;
    }
    const { message } = storeMessage(client, d);
    if (mode === 'silent') return;
    if (mode === 'store-and-drop') {
      state.gateway.sendMode = 'confirm';
      client.ws.destroy();
      return;
    }
    for (const other of sockets) {
      other.ws.send(JSON.stringify({ t: 'msg:new', d: { message, ...(other.steamId64 === client.steamId64 && d.nonce ? { nonce: d.nonce } : {}) } }));
    }
  }

  function onUpgrade(req, socket) {
    const url = new URL(req.url ?? '/', 'http://stand.invalid');
    if (url.pathname !== '/ws') {
      socket.end('HTTP/1.1 404 Not Found\r\n\r\n');
      return;
    }
    const offered = String(req.headers['sec-websocket-protocol'] ?? '')
      .split(',')
      .map((item) => item.trim())
      .filter(Boolean);
    const ws = acceptWebSocket(req, socket, { protocol: offered.includes('quoval') ? 'quoval' : undefined });
    if (!ws) return;
    const session = sessionFor(req);
    state.gateway.connections.push({ at: Date.now(), query: url.search, authorized: !!session });
    if (!session) {
      ws.close(4401, 'unauthorized');
      return;
    }
    const client = { ws, steamId64: session.steamId64 };
    sockets.add(client);
    ws.on('close', () => sockets.delete(client));
    ws.on('message', (text) => {
      let frame;
      try {
        frame = JSON.parse(text);
      } catch {
        return;
      }
      state.gateway.received.push({ ...frame, at: Date.now(), connection: state.gateway.connections.length });
      if (state.gateway.received.length > 2000) state.gateway.received.shift();
      if (frame.t === 'ping') ws.send(JSON.stringify({ t: 'pong', d: { at: frame.d?.at } }));
      else if (frame.t === 'msg:send') onSend(client, frame.d);
      else if (frame.t === 'typing' && frame.d?.channelId) {
        const account = state.accounts.get(client.steamId64);
        for (const other of sockets) {
          if (other !== client) other.ws.send(JSON.stringify({ t: 'typing', d: { channelId: frame.d.channelId, user: { id: client.steamId64, name: account?.name } } }));
        }
      }
    });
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

  return { onUpgrade, push, drop, storeMessage, open: () => sockets.size, closeAll: () => drop({ code: 1001 }) };
}
