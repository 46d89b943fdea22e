// A local stand-in of the service's HTTP interface and realtime gateway for tests and `make run`.
import { randomBytes, timingSafeEqual } from 'node:crypto';
import { createServer } from 'node:http';
import { resolve } from 'node:path';
import { guildReadPatterns } from './routes/guildReads.js';
import { allowOrigin, parseCookies, parseTarget, send } from './http.js';
import { createState } from './state.js';

export { BORIS_MFA_SECRET } from './state.js';
import { apiRoutes } from './routes/api.js';
import { chatPatterns, chatRoutes } from './routes/chat.js';
import { sliceRoutes } from './routes/slices.js';
import { gatewayControlRoutes } from './routes/gatewayControl.js';
import { createGateway } from './gateway.js';
import { authRoutes } from './routes/auth.js';
import { accountPatterns, accountRoutes } from './routes/account.js';
import { controlRoutes, takeScript } from './routes/control.js';
import { healthRoutes } from './routes/health.js';
import { downloadRoutes } from './routes/download.js';
import { matchPatternRoute } from './routes/invites.js';
import { memberChangePatterns } from './routes/memberChanges.js';
import { moderationPatterns } from './routes/moderation.js';
import { memberModerationPatterns } from './routes/memberModeration.js';
import { voiceRoomPatterns } from './routes/voiceRooms.js';
import { voiceGrantPatterns } from './routes/voiceGrants.js';
import { guildHeaderPatterns, guildHeaderSeedRoutes } from './routes/guildHeader.js';
import { guildIdentityPatterns } from './routes/guildIdentity.js';
import { guildTagWearPatterns } from './routes/guildTagWear.js';
import { expressionPatterns, expressionSeedRoutes } from './routes/expressions.js';
import { GIF_BASE_PATH, gifServiceControlRoutes, gifServicePatterns, originOf } from './routes/gifService.js';
import { pushRoutes } from './routes/push.js';
import { entranceRoutes } from './routes/entrance.js';
import { threadPatterns } from './routes/threads.js';
import { searchPatterns } from './routes/search.js';
import { reportPatterns, reportRoutes } from './routes/reports.js';
import { forwardTargetPatterns } from './routes/forwardTargets.js';
import { serveStatic } from './static.js';
import { directPatterns } from './routes/directs.js';
import { dmCandidatePatterns } from './routes/dmCandidates.js';
import { groupLinkPatterns } from './routes/groupLinks.js';
import { inviteCheckPatterns } from './routes/inviteCheck.js';
import { guildInvitePatterns, guildInviteSeedRoutes } from './routes/guildInvites.js';
import { joinRequestPatterns, joinRequestSeedRoutes } from './routes/joinRequests.js';
import { discoveryPatterns } from './routes/discovery.js';
import { guildWelcomePatterns } from './routes/guildWelcome.js';
import { guildCreateRoutes } from './routes/guildCreate.js';
import { guildRaidPatterns, guildRaidSeedRoutes } from './routes/guildRaid.js';
import { joinSettingsPatterns } from './routes/joinSettings.js';
import { groupPatterns, groupSeedRoutes } from './routes/groups.js';
import { historyPatterns } from './routes/history.js';
import { uploadPatterns } from './routes/uploads.js';
import { guildEventPatterns } from './routes/guildEvents.js';
import { framePatterns, frameRoutes } from './routes/frame.js';
import { feedPatterns, feedRoutes } from './routes/feed.js';
import { seedLivedIn } from './livedIn.js';
import { channelPatterns, channelSeedRoutes } from './routes/channels.js';
import { peopleSeedRoutes } from './routes/peopleSeed.js';
import { friendPatterns, steamFriendRoutes } from './routes/friends.js';
import { botPlatformPatterns } from './routes/botPlatform.js';
import { rightsControlRoutes } from './routes/rightsControl.js';
import { refusedAsSuspended, standingPatterns, standingRoutes } from './routes/standing.js';
import { freshVorla, vorlaLinkRoutes } from './routes/vorlaLink.js';
import { guildOverviewPatterns } from './routes/guildOverview.js';
import { guildRolePatterns } from './routes/guildRoles.js';
import { guildAuditPatterns } from './routes/guildAudit.js';
import { guildAutomodPatterns } from './routes/guildAutomod.js';
import { guildGuardRoutes } from './routes/guildGuard.js';
import { startVorlaSibling } from './vorlaSibling.js';
import { banPatterns, banSeedRoutes } from './routes/bans.js';
import { membersTablePatterns, membersTableSeedRoutes } from './routes/membersTable.js';
import { overridePatterns } from './routes/overrides.js';
import { profilePatterns } from './routes/profiles.js';
import { blockPatterns } from './routes/blocks.js';
import { staffConsolePatterns, staffConsoleRoutes } from './routes/staffConsole.js';
import { soundboardPatterns } from './routes/soundboard.js';
import { voiceDiagRoutes } from './routes/voiceDiag.js';
import { profileLookPatterns } from './routes/profileLooks.js';
import { guildEmojiPatterns, guildEmojiSeedRoutes } from './routes/guildEmoji.js';
import { listenOrFree } from '../../listen-or-free.mjs';

const ROUTES = { ...healthRoutes, ...downloadRoutes, ...authRoutes, ...apiRoutes, ...chatRoutes, ...sliceRoutes, ...controlRoutes, ...gatewayControlRoutes };
Object.assign(ROUTES, pushRoutes, frameRoutes, peopleSeedRoutes, feedRoutes, expressionSeedRoutes, gifServiceControlRoutes);
const PATTERNS = [...chatPatterns, ...memberChangePatterns, ...memberModerationPatterns, ...moderationPatterns, ...expressionPatterns];
PATTERNS.push(...threadPatterns, ...searchPatterns, ...reportPatterns, ...forwardTargetPatterns);
Object.assign(ROUTES, reportRoutes, rightsControlRoutes, entranceRoutes);
const SERVICE_PREFIXES = ['/auth/', '/api/', '/__stand/', '/gif-service/', '/download/'];
PATTERNS.push(...directPatterns, ...gifServicePatterns);
PATTERNS.unshift(...groupPatterns);
PATTERNS.unshift(...dmCandidatePatterns);
PATTERNS.unshift(...groupLinkPatterns, ...inviteCheckPatterns, ...guildInvitePatterns, ...joinRequestPatterns, ...guildRaidPatterns, ...joinSettingsPatterns);
PATTERNS.unshift(...discoveryPatterns, ...guildWelcomePatterns);
Object.assign(ROUTES, groupSeedRoutes, guildCreateRoutes);
PATTERNS.unshift(...historyPatterns, ...uploadPatterns);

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

PATTERNS.push(...guildReadPatterns, ...voiceRoomPatterns, ...voiceGrantPatterns, ...guildHeaderPatterns);
Object.assign(ROUTES, guildHeaderSeedRoutes);
PATTERNS.push(...guildEventPatterns, ...guildIdentityPatterns, ...guildTagWearPatterns);
PATTERNS.unshift(...framePatterns);
PATTERNS.unshift(...channelPatterns);
Object.assign(ROUTES, channelSeedRoutes);
PATTERNS.unshift(...feedPatterns);
PATTERNS.unshift(...friendPatterns);
Object.assign(ROUTES, steamFriendRoutes);
PATTERNS.push(...botPlatformPatterns, ...standingPatterns, ...accountPatterns);
Object.assign(ROUTES, standingRoutes, accountRoutes, vorlaLinkRoutes);
PATTERNS.unshift(...banPatterns); Object.assign(ROUTES, banSeedRoutes, guildInviteSeedRoutes, joinRequestSeedRoutes, guildRaidSeedRoutes);
PATTERNS.unshift(...membersTablePatterns, ...profileLookPatterns); Object.assign(ROUTES, membersTableSeedRoutes);
PATTERNS.unshift(...overridePatterns);
PATTERNS.unshift(...profilePatterns, ...blockPatterns);
PATTERNS.unshift(...guildOverviewPatterns);
PATTERNS.unshift(...guildRolePatterns);
PATTERNS.unshift(...guildAuditPatterns);
PATTERNS.unshift(...guildAutomodPatterns);
Object.assign(ROUTES, guildGuardRoutes);
PATTERNS.unshift(...staffConsolePatterns); Object.assign(ROUTES, staffConsoleRoutes);
PATTERNS.unshift(...soundboardPatterns);
Object.assign(ROUTES, voiceDiagRoutes);
PATTERNS.unshift(...guildEmojiPatterns); Object.assign(ROUTES, guildEmojiSeedRoutes);

// The origins of the desktop shell's own page: its scheme, or the host "quorin.localhost" where an
// engine serves custom schemes over http(s), as the browser tests' copy of that page does.
const SHELL_PAGE_ORIGINS = ['quorin://localhost', 'http://quorin.localhost', 'https://quorin.localhost'];
// The header that carries the control token of the "/__stand/" routes.
const CONTROL_HEADER = 'x-stand-token';

function sameToken(given, expected) {
  const a = Buffer.from(String(given ?? ''));
  const b = Buffer.from(expected);
  return a.length === b.length && timingSafeEqual(a, b);
}

/** The request is handled and its change kept, but its answer is lost: a 502 instead, or a closed socket. */
function loseAnswer(req, res, how) {
  const [writeHead, end] = [res.writeHead, res.end];
  res.writeHead = () => res;
  res.end = () => {
    Object.assign(res, { writeHead, end });
    if (how === 'close') req.socket.destroy();
    else send(res, 502, { error: 'bad-gateway' });
    return res;
  };
}

function failureStatus(error) {
  // A path or cookie that is not valid percent-encoding.
  if (error instanceof URIError) return [400, 'bad-request'];
  if (error.status === 413) return [413, 'bot_payload_too_large'];
  console.error('заглушка сервиса: сбой обработки запроса:', error);
  return [500, 'internal'];
}

export async function startStandService(options = {}) {
  const state = await createState(options);
  // Tests name hosts without real DNS.
  state.resolveHost = options.resolveHost;
  if (options.livedIn) seedLivedIn(state);
  // What the stand-in sent that the page would drop, under `checkAnswers` (the tests' mode); the
  // page's schemas are loaded only then, so that `make run` does not load them at all.
  const misfits = [];
  const check = options.checkAnswers ? await import('./answerCheck.js') : null;
  const gateway = createGateway(state, { checkFrame: check && ((frame) => check.checkFrame(frame, misfits)), timers: options.timers });
  state.gatewayServer = gateway;
  state.vorla = freshVorla();
  const webRoot = options.webRoot ? resolve(options.webRoot) : null;
  const controlToken = options.controlToken ?? randomBytes(24).toString('base64url');
  // Filled in once the port is known.
  const origins = new Set(SHELL_PAGE_ORIGINS);

  const server = createServer(async (req, res) => {
    try {
      const url = parseTarget(req.url);
      if (!url) return send(res, 400, { error: 'bad-request' });
      const { pathname } = url;
      if (!allowOrigin(req, res, origins)) return send(res, 403, { error: 'origin' });
      if (req.method === 'OPTIONS') return send(res, 204, '');
      if (pathname.startsWith('/__stand/') && !sameToken(req.headers[CONTROL_HEADER], controlToken)) {
        return send(res, 403, { error: 'forbidden' });
      }
      record(state, req, pathname);
      // The service's clock, as its answers date them, may run ahead or behind by a test's offset.
      if (state.config.clockOffsetMs) {
        res.sendDate = false;
        res.setHeader('date', new Date(Date.now() + state.config.clockOffsetMs).toUTCString());
      }

      const script = takeScript(state, req.method, pathname);
      if (script) {
        if (script.delayMs > 0) await sleep(script.delayMs);
        if (script.destroy) return req.socket.destroy();
        if (script.afterApply) loseAnswer(req, res, script.afterApply);
        if (!script.passThrough && !script.afterApply) {
          const body = typeof script.rawBody === 'string' ? script.rawBody : script.body;
          return send(res, script.status, body, script.headers);
        }
      }
      // A scripted answer is the test's own; the stand-in's answers are held to the page's schemas.
      check?.notePageOrigin(originOf(req), GIF_BASE_PATH);
      check?.checkAnswerOf(req, res, pathname, misfits);

      if (refusedAsSuspended(state, req, res, pathname, parseCookies(req))) return;
      const route = ROUTES[`${req.method} ${pathname}`] ?? matchPatternRoute(req.method, pathname);
      if (route) return await route({ state, req, res, url, cookies: parseCookies(req) });
      for (const entry of PATTERNS) {
        const match = entry.method === req.method ? entry.pattern.exec(pathname) : null;
        if (match) return await entry.handle({ state, req, res, url, cookies: parseCookies(req), params: match.slice(1) });
      }
      if (pathname === '/health' || SERVICE_PREFIXES.some((prefix) => pathname.startsWith(prefix))) {
        return send(res, 404, { error: 'not-found' });
      }
      if (webRoot && (req.method === 'GET' || req.method === 'HEAD') && (await serveStatic(webRoot, pathname, res, originOf(req) ? `<meta name="quoval-gif-service" content="${originOf(req)}${GIF_BASE_PATH}">` : '', options.pagePolicy === true))) return;
      return send(res, 404, { error: 'not-found' });
    } catch (error) {
      const [status, code] = failureStatus(error);
      if (!res.headersSent) send(res, status, { error: code });
      else res.destroy();
    }
  });

  server.on('upgrade', (req, socket, head) => {
    try {
      const origin = req.headers.origin;
      if (origin !== undefined && !origins.has(origin)) {
        socket.on('error', () => socket.destroy());
        socket.end('HTTP/1.1 403 Forbidden\r\n\r\n');
        return;
      }
      gateway.onUpgrade(req, socket, head);
    } catch (error) {
      console.error('заглушка сервиса: сбой при открытии шлюза:', error);
      socket.destroy();
    }
  });

  const host = options.host ?? '127.0.0.1';
  // A port another program holds gives way to a free one: the origin names the one taken.
  const port = await listenOrFree(server, options.port ?? 0, host);
  const origin = `http://${host}:${port}`;
  origins.add(origin);
  // A browser on this machine may name the loopback address either way.
  if (host === '127.0.0.1') origins.add(`http://localhost:${port}`);
  // The sibling music service answers on a loopback port of its own when asked for.
  const sibling = options.vorla ? await startVorlaSibling(state.vorla, { returnOrigins: origins, pageOrigins: origins, host }) : null;
  if (sibling) state.vorla.origins = { api: sibling.api, site: sibling.site };
  return {
    origin,
    port,
    state,
    controlToken,
    close: () =>
      new Promise((done, fail) => {
        gateway.drop();
        void sibling?.close();
        server.closeAllConnections();
        server.close(() => (misfits.length > 0 ? fail(new Error(`answers and frames that fail the page's schemas:\n${misfits.join('\n')}`)) : done()));
      }),
  };
}
