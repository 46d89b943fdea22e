// "/api/admin/…" of the service as a whole: the staff grant bought with an authenticator code, the
// tab counters, the overview and the machine's figures, the siege switch, the live voice rooms and
// the runtime configuration with its revision and history. "/__stand/admin…" makes operators and
// ages their grants.
import { setEvidenceLife } from '../evidence.js';
import { createHash } from 'node:crypto';
import { readJson, send } from '../http.js';
import { spendTotp, attemptWait, noteFailure, noteSuccess } from '../accountSecurity.js';
import { attentionOf, deskOf, isOperator, issueGrant, isFounder, journal, offsetCursor, operatorRoute, refuseCursor } from '../adminDesk.js';
import { signedInSession } from './auth.js';
import { guildOfChannel } from '../visibility.js';

const HISTORY_PAGE = 50;
const REASON_MIN = 3;
const REASON_MAX = 300;

const RUNTIME_ENTRIES = [
  { key: 'voice.native', label: 'Звук через приложение', value: 1, codeValue: 1, group: 'voice', min: 0, max: 1, integer: true, effect: 'Звонки в приложении идут его собственным звуком.' },
  { key: 'voice.gatePass', label: 'Пропуск шумового порога', value: 0, codeValue: 0, group: 'voice', min: 0, max: 1, integer: true, effect: 'Порог шумоподавления пропускает тихую речь.' },
  { key: 'trust.newAccountBudget', label: 'Бюджет нового аккаунта', value: 20, codeValue: 20, group: 'trust', min: 1, max: 1000, integer: true, unit: 'действий/ч' },
  { key: 'siege.captchaFactor', label: 'Усложнение капчи при осаде', value: 4, codeValue: 4, group: 'siege', min: 1, max: 16, integer: true, readonlyReason: 'Задаётся при запуске сервера.' },
];
const CAPABILITY_ENTRIES = [
  { key: 'capability.animatedAvatar', label: 'Анимированный аватар', value: 'подписка', codeValue: 'подписка', state: 'есть', audience: 'Видят все' },
];

/** The configuration of `kind` as it stands, created on first use. */
function configOf(state, kind) {
  const desk = deskOf(state);
  desk.config ??= {};
  desk.config[kind] ??= { entries: structuredClone(kind === 'runtime' ? RUNTIME_ENTRIES : CAPABILITY_ENTRIES), history: [], serial: 0 };
  return desk.config[kind];
}

const revisionOf = (config) => createHash('sha256').update(JSON.stringify(config.entries.map((entry) => [entry.key, entry.value]))).digest('hex');
const configAnswer = (config, me) => ({ canEdit: isFounder(me), revision: revisionOf(config), entries: config.entries });

/** Why `value` cannot stand for `entry`, or null. */
function valueRefusal(entry, value) {
  if (entry.readonlyReason) return entry.readonlyReason;
  if (typeof entry.codeValue === 'string') return value === 'подписка' || value === 'все' ? null : 'Недопустимое значение.';
  if (typeof value !== 'number' || !Number.isFinite(value)) return 'Нужно число.';
  if (entry.integer !== false && !Number.isInteger(value)) return 'Нужно целое число.';
  if ((entry.min !== undefined && value < entry.min) || (entry.max !== undefined && value > entry.max)) return 'Значение вне допустимых границ.';
  return null;
}

const kindOf = (text) => (text === 'runtime' || text === 'capabilities' ? text : null);

function metricsOf(state) {
  const accounts = [...state.accounts.values()];
  const rooms = [...state.voiceRooms.values()];
  const desk = deskOf(state);
  return {
    host: { totalMemoryBytes: 8 * 2 ** 30, availableMemoryBytes: 5 * 2 ** 30, freeMemoryBytes: 3 * 2 ** 30, load1: 0.42 },
    process: { uptimeSeconds: Math.floor(process.uptime()), cpuPercent: 3.5, rssBytes: process.memoryUsage().rss },
    realtime: { sockets: state.gatewayServer?.open() ?? 0, onlineUsers: state.gatewayServer?.open() ?? 0, clients: { app: 0, web: state.gatewayServer?.open() ?? 0, both: 0 }, voiceRooms: rooms.length, voiceParticipants: rooms.reduce((sum, room) => sum + (room.size ?? room.length ?? 0), 0) },
    activity: { newUsers24h: accounts.length, newGuilds24h: state.guilds.size, messages24h: 0, reports24h: attentionOf(state).reports, support24h: desk.tickets.length, newUsers1h: 0 },
    antibot: { throttledUsers1h: desk.throttled ?? 0, подШтрафом: 0, budgetsBlocked: 0, рассылок: 0, понижено: 0, подНаблюдением: 0, капча: { осада: desk.siege, решено: 0, выдано: 0, сложностьСейчас: desk.siege ? 20 : 18 } },
  };
}

export const adminServicePatterns = [
  {
    method: 'POST',
    pattern: /^\/api\/admin\/access$/,
    handle: async ({ state, req, res, cookies }) => {
      const session = signedInSession(state, req, cookies, res);
      if (!session) return;
      const me = state.accounts.get(session.steamId64);
      if (!isOperator(me)) return send(res, 403, { error: 'forbidden' });
      if (!me.mfaSecret) return send(res, 403, { error: 'admin-mfa-enrollment-required' });
      const wait = attemptWait(me);
      if (wait > 0) return send(res, 429, { error: 'secret-lockout', retryMs: wait });
      const body = await readJson(req);
      if (!spendTotp(me, typeof body?.code === 'string' ? body.code.trim() : '')) {
        noteFailure(me);
        return send(res, 403, { error: 'bad code' });
      }
      noteSuccess(me);
      journal(state, me.steamId64, 'admin.mfa.verify', 'user', me.steamId64);
      return send(res, 200, issueGrant(state, session));
    },
  },
  operatorRoute('GET', /^\/api\/admin\/attention$/, ({ state, res }) => send(res, 200, attentionOf(state))),
  operatorRoute('GET', /^\/api\/admin\/overview$/, ({ state, res }) => {
    const accounts = [...state.accounts.values()];
    const newest = [...accounts].sort((a, b) => String(b.createdAt ?? '').localeCompare(String(a.createdAt ?? ''))).slice(0, 10);
    return send(res, 200, {
      users: accounts.length,
      online: [],
      guilds: state.guilds.size,
      channels: [...state.guilds.values()].reduce((sum, guild) => sum + (guild.channels?.length ?? 0), 0),
      messages: state.chat.counter,
      bannedUsers: accounts.filter((account) => account.banned).length,
      storageBytes: deskOf(state).storageBytes ?? 0,
      pendingDeletion: accounts.filter((account) => account.deleteAfter).length,
      recentUsers: newest.map((account) => ({ steamId64: account.steamId64, name: account.name, avatar: account.avatar ?? null, createdAt: account.createdAt ?? new Date(0).toISOString() })),
    });
  }),
  operatorRoute('GET', /^\/api\/admin\/metrics$/, ({ state, res }) => send(res, 200, metricsOf(state))),
  operatorRoute('POST', /^\/api\/admin\/siege$/, ({ state, res, body, me }) => {
    if (typeof body.on !== 'boolean') return send(res, 400, { error: 'invalid' });
    deskOf(state).siege = body.on;
    journal(state, me.steamId64, body.on ? 'siege.on' : 'siege.off', 'service', 'siege');
    return send(res, 200, { on: body.on });
  }),
  operatorRoute('GET', /^\/api\/admin\/voice$/, ({ state, res }) => {
    // A room's roster holds the sitting people as the call announces them.
    const rooms = [...state.voiceRooms.entries()].map(([channelId, sitting]) => {
      const guild = guildOfChannel(state, channelId);
      return {
        channelId,
        channelName: guild?.channels.find((channel) => channel.id === channelId)?.name ?? null,
        guildName: guild?.name ?? null,
        dm: guild === null,
        count: sitting.length,
        users: sitting.map((user) => ({ id: user.id, name: user.name ?? state.accounts.get(user.id)?.name ?? user.id, avatar: user.avatar ?? null, muted: user.muted === true, deafened: user.deafened === true, sharing: user.sharing === true, cam: false, clients: { app: 0, web: 1 } })),
      };
    });
    return send(res, 200, { rooms });
  }),
  operatorRoute('GET', /^\/api\/admin\/configuration\/([^/]+)$/, ({ state, res, me, params }) => {
    const kind = kindOf(params[0]);
    return kind ? send(res, 200, configAnswer(configOf(state, kind), me)) : send(res, 404, { error: 'not-found' });
  }),
  operatorRoute('GET', /^\/api\/admin\/configuration\/([^/]+)\/history$/, ({ state, res, url, params }) => {
    const kind = kindOf(params[0]);
    if (!kind) return send(res, 404, { error: 'not-found' });
    const rows = configOf(state, kind).history;
    const start = offsetCursor(url, rows.length);
    if (start === null) return refuseCursor(res);
    const page = rows.slice(start, start + HISTORY_PAGE);
    return send(res, 200, { rows: page, nextCursor: start + HISTORY_PAGE < rows.length ? String(start + HISTORY_PAGE) : null });
  }),
  operatorRoute('PUT', /^\/api\/admin\/configuration\/([^/]+)$/, ({ state, res, me, body, params }) => {
    const kind = kindOf(params[0]);
    if (!kind) return send(res, 404, { error: 'not-found' });
    if (!isFounder(me)) return send(res, 403, { error: 'forbidden', message: 'Сохранять конфигурацию может только основатель.' });
    const config = configOf(state, kind);
    if (body.revision !== revisionOf(config)) return send(res, 409, { error: 'revision', message: 'Конфигурацию только что поменяли.' });
    const reason = typeof body.reason === 'string' ? body.reason.trim() : '';
    if (reason.length < REASON_MIN || reason.length > REASON_MAX || !Array.isArray(body.changes) || body.changes.length === 0) return send(res, 400, { error: 'invalid', message: 'Нужны изменения и причина от 3 до 300 символов.' });
    for (const change of body.changes) {
      const entry = config.entries.find((item) => item.key === change?.key);
      const refusal = entry ? valueRefusal(entry, change.value) : 'Такой настройки нет.';
      if (refusal) return send(res, 400, { error: 'invalid', message: `${change?.key}: ${refusal}` });
    }
    for (const change of body.changes) {
      config.entries.find((item) => item.key === change.key).value = change.value;
      config.serial += 1;
      config.history.unshift({ id: String(config.serial), key: change.key, value: change.value, reason, actorId: me.steamId64, changedAt: new Date().toISOString() });
    }
    journal(state, me.steamId64, 'configuration.save', 'service', kind, { keys: body.changes.map((change) => change.key) });
    return send(res, 200, configAnswer(config, me));
  }),
];

export const adminServiceRoutes = {
  // {steamId64, isAdmin?, protected?, bots?, mfaSecret?, appVersion?, webVersion?, calls?}: makes that
  // account an operator (or not), sets the versions it last signed in with and its call reports;
  // a given secret also forgets the codes it spent, so every test starts with fresh ones.
  'POST /__stand/admin': async ({ state, req, res }) => {
    const body = await readJson(req);
    const account = typeof body?.steamId64 === 'string' ? state.accounts.get(body.steamId64) : undefined;
    if (!account) return send(res, 400, { error: 'bad-request' });
    for (const key of ['isAdmin', 'protected', 'bots']) if (typeof body[key] === 'boolean') account[key] = body[key];
    for (const key of ['appVersion', 'webVersion']) if (typeof body[key] === 'string' || body[key] === null) account[key] = body[key];
    if (Array.isArray(body.calls)) account.calls = body.calls;
    if (typeof body.mfaSecret === 'string') Object.assign(account, { mfaSecret: body.mfaSecret, mfaLastStep: -1 });
    state.save();
    return send(res, 200, { ok: true });
  },
  // Every grant issued so far reads as expired; `throttled` sets the accounts held at the budget;
  // `evidenceLifeMs` how long the evidence addresses issued from now on open.
  'POST /__stand/admin-desk': async ({ state, req, res }) => {
    const body = await readJson(req);
    const desk = deskOf(state);
    if (body?.expireGrants === true) for (const grant of desk.grants.values()) grant.expiresAt = 0;
    if (Number.isInteger(body?.throttled)) desk.throttled = body.throttled;
    if (Number.isInteger(body?.storageBytes)) desk.storageBytes = body.storageBytes;
    if (Number.isInteger(body?.evidenceLifeMs) && body.evidenceLifeMs >= 0) setEvidenceLife(state, body.evidenceLifeMs);
    return send(res, 200, { ok: true });
  },
  'GET /__stand/admin-journal': ({ state, res }) => send(res, 200, deskOf(state).journal),
};
