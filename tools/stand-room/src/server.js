// The local media room: signalling over ws and wss on 127.0.0.1, the validate and region
// endpoints the browser SDK asks, and the admin interface for tests, which answers only requests
// that carry its token.
import { randomBytes } from 'node:crypto';
import http from 'node:http';
import https from 'node:https';
import { rmSync } from 'node:fs';
import { dirname } from 'node:path';
import { WebSocketServer } from 'ws';
import * as lk from '@livekit/protocol';
import { createAdmin } from './admin.js';
import { createAuth, tokenOf } from './auth.js';
import { makeTestCertificate } from './certs.js';
import { CORS, reply } from './http.js';
import { createRooms } from './room.js';
import { acceptSignal } from './signal.js';
import { listenOrFree } from '../../listen-or-free.mjs';

const HOST = '127.0.0.1';
const MAX_SIGNAL_MESSAGE = 1024 * 1024;

export async function startStandRoom({ port = 0, tlsPort = 0, apiKey = 'stand-key', apiSecret = 'stand-secret-of-at-least-32-chars', adminToken = randomBytes(24).toString('base64url'), departureMs = 10000, log = () => {} } = {}) {
  const settings = { faults: { stallForwarding: false, dropEveryNth: 0 }, delays: { signalMs: 0, joinMs: 0, forwardMs: 0 }, departureMs };
  const auth = createAuth(apiKey, apiSecret);
  const rooms = createRooms(settings);
  const links = new Map();
  const dropLink = (p) => links.get(p)?.terminate();
  const admin = createAdmin({ rooms, settings, auth, dropLink, adminToken });
  const wss = new WebSocketServer({ noServer: true, maxPayload: MAX_SIGNAL_MESSAGE });
  const certificate = makeTestCertificate();

  const origins = {};
  const requests = (withAdmin) => async (req, res) => {
    const url = new URL(req.url, 'http://room');
    const path = url.pathname.replace(/\/+$/, '') || '/';
    if (withAdmin && path.startsWith('/admin/')) return admin(req, res, path);
    if (req.method === 'OPTIONS') {
      res.writeHead(204, CORS);
      return res.end();
    }
    if (req.method !== 'GET') return reply(res, 405, 'method not allowed');
    if (path === '/rtc/validate') {
      const checked = await auth.check(tokenOf(req, url));
      return checked.error ? reply(res, 401, checked.error) : reply(res, 200, 'success');
    }
    // One signalling version is spoken; the browser SDK falls back to it on this answer.
    if (path === '/rtc/v1/validate') return reply(res, 404, 'v1 RTC path not found');
    if (path === '/settings/regions') {
      const checked = await auth.check(tokenOf(req, url));
      if (checked.error) return reply(res, 401, checked.error);
      const here = req.socket.encrypted ? origins.wss : origins.ws;
      return reply(res, 200, { regions: [{ region: 'local', url: here, distance: '0' }] });
    }
    return reply(res, 404, 'not found');
  };

  const refuseUpgrade = (socket, status, text) => {
    socket.end(`HTTP/1.1 ${status}\r\ncontent-type: text/plain; charset=utf-8\r\ncontent-length: ${Buffer.byteLength(text)}\r\nconnection: close\r\n\r\n${text}`);
  };
  const upgrade = async (req, socket, head) => {
    socket.on('error', () => {});
    const url = new URL(req.url, 'http://room');
    const path = url.pathname.replace(/\/+$/, '');
    if (path !== '/rtc') return refuseUpgrade(socket, '404 Not Found', 'not found');
    const checked = await auth.check(tokenOf(req, url));
    if (checked.error) return refuseUpgrade(socket, '401 Unauthorized', checked.error);
    // A client resuming a session is told to join afresh: sessions are not resumed here.
    const resuming = url.searchParams.get('reconnect') === '1';
    wss.handleUpgrade(req, socket, head, (ws) => {
      if (resuming) {
        const leave = new lk.LeaveRequest({ reason: lk.DisconnectReason.STATE_MISMATCH, action: lk.LeaveRequest_Action.RECONNECT });
        ws.send(new lk.SignalResponse({ message: { case: 'leave', value: leave } }).toBinary());
        return ws.close(1000);
      }
      const autoSubscribe = url.searchParams.get('auto_subscribe') !== '0';
      const admitted = (participant) => {
        links.set(participant, ws);
        ws.on('close', () => links.delete(participant));
      };
      acceptSignal(ws, { rooms, settings, grant: checked.grant, autoSubscribe, log, admitted });
    });
  };

  const plain = http.createServer(requests(true));
  const secure = https.createServer({ cert: certificate.cert, key: certificate.key }, requests(false));
  for (const server of [plain, secure]) {
    server.on('upgrade', upgrade);
    server.on('clientError', (_error, socket) => socket.destroy());
  }
  // A port another program holds (wss's own, say) gives way to a free one, which the caller reads back.
  const boundPort = await listenOrFree(plain, port, HOST);
  const boundTlsPort = await listenOrFree(secure, tlsPort, HOST);
  origins.ws = `ws://${HOST}:${boundPort}`;
  origins.wss = `wss://${HOST}:${boundTlsPort}`;

  return {
    port: boundPort,
    tlsPort: boundTlsPort,
    ws: origins.ws,
    wss: origins.wss,
    admin: `http://${HOST}:${boundPort}/admin`,
    adminToken,
    caFile: certificate.caFile,
    apiKey,
    apiSecret,
    async close() {
      rooms.closeAll();
      wss.clients.forEach((ws) => ws.terminate());
      for (const server of [plain, secure]) {
        server.closeAllConnections();
        await new Promise((resolve) => server.close(resolve));
      }
      rmSync(dirname(certificate.caFile), { recursive: true, force: true });
    },
  };
}
