// A local stand-in of the service's HTTP interface and realtime gateway for tests and `make run`.
import { createServer } from 'node:http';
import { resolve } from 'node:path';
import { guildReadPatterns } from './routes/guildReads.js';
import { applyCors, parseCookies, send } from './http.js';
import { createState } from './state.js';
import { apiRoutes } from './routes/api.js';
import { chatPatterns, chatRoutes } from './routes/chat.js';
import { sliceRoutes } from './routes/slices.js';
import { gatewayControlRoutes } from './routes/gatewayControl.js';
import { createGateway } from './gateway.js';
import { authRoutes } from './routes/auth.js';
import { controlRoutes, takeScript } from './routes/control.js';
import { healthRoutes } from './routes/health.js';
import { matchPatternRoute } from './routes/invites.js';
import { moderationPatterns } from './routes/moderation.js';
import { expressionPatterns } from './routes/expressions.js';
import { pushRoutes } from './routes/push.js';
import { threadPatterns } from './routes/threads.js';
import { serveStatic } from './static.js';
import { directPatterns } from './routes/directs.js';
import { historyPatterns } from './routes/history.js';
import { guildEventPatterns } from './routes/guildEvents.js';

const ROUTES = { ...healthRoutes, ...authRoutes, ...apiRoutes, ...chatRoutes, ...sliceRoutes, ...controlRoutes, ...gatewayControlRoutes };
Object.assign(ROUTES, pushRoutes);
const PATTERNS = [...chatPatterns, ...moderationPatterns, ...expressionPatterns];
PATTERNS.push(...threadPatterns);
const SERVICE_PREFIXES = ['/auth/', '/api/', '/__stand/'];
PATTERNS.push(...directPatterns);
PATTERNS.unshift(...historyPatterns);

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function record(state, req, pathname) {
  if (pathname.startsWith('/__stand/')) return;
  state.log.push({
    method: req.method,
    path: pathname,
    at: Date.now(),
    caps: req.headers['x-quoval-caps'] ?? null,
    authorization: req.headers.authorization ? 'Bearer …' : null,
  });
  if (state.log.length > 1000) state.log.shift();
}

PATTERNS.push(...guildReadPatterns);
PATTERNS.push(...guildEventPatterns);

export async function startStandService(options = {}) {
  const state = createState(options);
  const gateway = createGateway(state);
  state.gatewayServer = gateway;
  const webRoot = options.webRoot ? resolve(options.webRoot) : null;

  const server = createServer(async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://stand.invalid');
    const { pathname } = url;
    try {
      applyCors(req, res);
      if (req.method === 'OPTIONS') return send(res, 204, '');
      record(state, req, pathname);

      const script = takeScript(state, req.method, pathname);
      if (script) {
        if (script.delayMs > 0) await sleep(script.delayMs);
        if (script.destroy) return req.socket.destroy();
        if (!script.passThrough) {
          const body = typeof script.rawBody === 'string' ? script.rawBody : script.body;
          return send(res, script.status, body, script.headers);
        }
      }

      const route = ROUTES[`${req.method} ${pathname}`] ?? matchPatternRoute(req.method, pathname);
      if (route) return await route({ state, req, res, url, cookies: parseCookies(req) });
      for (const entry of PATTERNS) {
        const match = entry.method === req.method ? entry.pattern.exec(pathname) : null;
        if (match) return await entry.handle({ state, req, res, url, cookies: parseCookies(req), params: match.slice(1) });
      }
      if (pathname === '/health' || SERVICE_PREFIXES.some((prefix) => pathname.startsWith(prefix))) {
        return send(res, 404, { error: 'not-found' });
      }
      if (webRoot && (req.method === 'GET' || req.method === 'HEAD') && (await serveStatic(webRoot, pathname, res))) return;
      return send(res, 404, { error: 'not-found' });
    } catch (error) {
      if (!res.headersSent) send(res, error.status ?? 500, { error: error.status === 413 ? 'bot_payload_too_large' : 'internal' });
      else res.destroy();
    }
  });

  server.on('upgrade', (req, socket) => gateway.onUpgrade(req, socket));

  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(options.port ?? 0, options.host ?? '127.0.0.1', done);
  });
  const { port } = server.address();
  const origin = `http://${options.host ?? '127.0.0.1'}:${port}`;
  return {
    origin,
    port,
    state,
    close: () =>
      new Promise((done) => {
        gateway.drop();
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}
