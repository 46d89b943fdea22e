// "/api/admin/bots…": the bot platform's moderation desk. Operators with the bot platform on list
// every application, open one with its commands and decisions, block, restore or delete it against
// the revision they read (deletion only with its id typed again), and hide it from the catalogue or
// mark it official. A block or a deletion revokes the token and every installation; each decision
// is kept with the application and in the operators' journal.
import { randomUUID } from 'node:crypto';
import { send } from '../http.js';
import { journal, offsetCursor, operatorRoute } from '../adminDesk.js';
import { botAppsOf, installCountOf, keepCatalogHonest, revokeToken } from '../botApps.js';
import { botPlatformOf } from '../botPlatform.js';
import { ACTIVITY_KEPT, keepRevokedInstall, recordBotActivity } from '../botDesk.js';

const PAGE = 25;
const KEPT_DECISIONS = 32;
const REASON_MAX = 500;
const STATUSES = new Set(['all', 'active', 'banned', 'deleted']);

/** A route of the desk: an operator whose bot platform is on. */
export const botDeskRoute = (method, pattern, handle) =>
  operatorRoute(method, pattern, (context) => (context.me.bots === true ? handle(context) : send(context.res, 403, { error: 'bot_forbidden' })));

/** One page of `rows` from the cursor the previous page gave (an offset); null for a cursor no page gave. */
export function pageFrom(rows, url, size) {
  const start = offsetCursor(url, rows.length);
  if (start === null) return null;
  return { page: rows.slice(start, start + size), nextCursor: start + size < rows.length ? String(start + size) : null };
}

/** The desk's answer to a cursor no page gave. */
export const refuseBotCursor = (res) => send(res, 400, { error: 'bot_invalid_request' });

const statusOf = (app) => app.status ?? 'active';
const revisionOf = (app) => app.revision ?? 1;

function adminView(state, app) {
  const { id, serviceId, kind, name, description, tokenActive, tokenVersion, listed, catalogBlockedAt, catalogBlockedReason, createdAt, ownerId } = app;
  return {
    id, serviceId, kind, name, description, tokenActive, tokenVersion, listed, public: app.public, catalogBlockedAt, catalogBlockedReason, createdAt, ownerId,
    icon: app.icon ?? null,
    disabled: app.disabled === true,
    installCount: installCountOf(state, app),
    ownerName: state.accounts.get(ownerId)?.name ?? null,
    status: statusOf(app),
    revision: revisionOf(app),
    reason: app.reason ?? null,
    moderatedBy: app.moderatedBy ?? null,
    moderatedAt: app.moderatedAt ?? null,
    deletedAt: app.deletedAt ?? null,
    policyRefusalCount: 0,
    commandRevision: Math.max(1, app.commands?.revision ?? 1),
    official: app.official === true,
  };
}

const cardOf = (state, app) => ({
  application: adminView(state, app),
  commands: (app.commands?.items ?? []).map((definition) => ({ name: definition.name, definition })),
  decisions: app.decisions ?? [],
  catalogDecisions: app.catalogDecisions ?? [],
  activityRetention: ACTIVITY_KEPT,
  moderationRetention: KEPT_DECISIONS,
  policyRefusalRetention: KEPT_DECISIONS,
  voiceClosure: 'unconnected',
});

/** Takes every installation of the application out of its servers, keeping a record; how many there were. */
function revokeInstallations(state, app) {
  let revoked = 0;
  for (const [guildId, list] of botPlatformOf(state).installs) {
    const kept = list.filter((item) => item.applicationId !== app.id);
    for (const install of list) if (install.applicationId === app.id) keepRevokedInstall(state, install, guildId);
    revoked += list.length - kept.length;
    botPlatformOf(state).installs.set(guildId, kept);
  }
  return revoked;
}

const reasonOf = (body) => (typeof body.reason === 'string' && body.reason.trim() !== '' && body.reason.length <= REASON_MAX ? body.reason.trim() : null);
const keepDecision = (list, entry) => [entry, ...(list ?? [])].slice(0, KEPT_DECISIONS);

export const adminBotPatterns = [
  botDeskRoute('GET', /^\/api\/admin\/bots$/, ({ state, res, url }) => {
    const status = url.searchParams.get('status') ?? 'all';
    if (!STATUSES.has(status)) return send(res, 400, { error: 'bot_invalid_request' });
    const applicationId = url.searchParams.get('applicationId');
    const ownerId = url.searchParams.get('ownerId');
    const rows = [...botAppsOf(state).values()]
      .filter((app) => (status === 'all' || statusOf(app) === status) && (!applicationId || app.id === applicationId) && (!ownerId || app.ownerId === ownerId))
      .sort((a, b) => b.createdAt.localeCompare(a.createdAt) || b.id.localeCompare(a.id));
    const paged = pageFrom(rows, url, PAGE);
    if (!paged) return refuseBotCursor(res);
    return send(res, 200, { items: paged.page.map((app) => adminView(state, app)), nextCursor: paged.nextCursor });
  }),
  botDeskRoute('GET', /^\/api\/admin\/bots\/([^/]+)$/, ({ state, res, me, params }) => {
    const app = botAppsOf(state).get(params[0]);
    if (!app) return send(res, 404, { error: 'bot_not_found' });
    journal(state, me.steamId64, 'bot.inspect', 'bot', app.id);
    recordBotActivity(state, app.id, me.steamId64, 'moderation.inspected');
    return send(res, 200, cardOf(state, app));
  }),
  botDeskRoute('POST', /^\/api\/admin\/bots\/([^/]+)\/moderation$/, ({ state, res, me, body, params }) => {
    const app = botAppsOf(state).get(params[0]);
    if (!app) return send(res, 404, { error: 'bot_not_found' });
    const reason = reasonOf(body);
    const allowed = { ban: statusOf(app) === 'active', restore: statusOf(app) === 'banned', delete: statusOf(app) !== 'deleted' };
    if (!reason || !Object.hasOwn(allowed, body.action)) return send(res, 400, { error: 'bot_invalid_request' });
    if (body.expectedRevision !== revisionOf(app) || !allowed[body.action]) return send(res, 409, { error: 'bot_conflict' });
    if (body.action === 'delete' && body.confirmation !== app.id) return send(res, 400, { error: 'bot_invalid_request' });
    const now = new Date().toISOString();
    const revoked = revokeInstallations(state, app);
    revokeToken(app);
    Object.assign(app, {
      status: body.action === 'ban' ? 'banned' : body.action === 'restore' ? 'active' : 'deleted',
      disabled: body.action !== 'restore',
      revision: revisionOf(app) + 1,
      reason,
      moderatedBy: me.steamId64,
      moderatedAt: now,
      ...(body.action === 'delete' ? { deletedAt: now } : {}),
    });
    app.decisions = keepDecision(app.decisions, { id: randomUUID(), applicationId: app.id, actorId: me.steamId64, action: body.action, reason, revision: app.revision, createdAt: now });
    journal(state, me.steamId64, `bot.${body.action}`, 'bot', app.id, { reason });
    recordBotActivity(state, app.id, me.steamId64, `moderation.${body.action}`);
    return send(res, 200, { applicationId: app.id, revision: app.revision, status: app.status, tokenActive: false, revokedInstallations: revoked, voiceClosure: 'unconnected' });
  }),
  botDeskRoute('POST', /^\/api\/admin\/bots\/([^/]+)\/catalog$/, ({ state, res, me, body, params }) => {
    const app = botAppsOf(state).get(params[0]);
    if (!app || statusOf(app) === 'deleted') return send(res, 404, { error: 'bot_not_found' });
    const reason = reasonOf(body);
    const blocked = typeof body.blocked === 'boolean' ? body.blocked : undefined;
    const official = typeof body.official === 'boolean' ? body.official : undefined;
    if (app.kind !== 'bot' || !reason || (blocked === undefined) === (official === undefined)) return send(res, 400, { error: 'bot_invalid_request' });
    const now = new Date().toISOString();
    if (blocked !== undefined) {
      Object.assign(app, blocked ? { catalogBlockedAt: now, catalogBlockedReason: reason } : { catalogBlockedAt: null, catalogBlockedReason: null });
      keepCatalogHonest(app);
    } else app.official = official;
    const action = blocked !== undefined ? (blocked ? 'blocked' : 'restored') : official ? 'official' : 'unofficial';
    app.catalogDecisions = keepDecision(app.catalogDecisions, { id: randomUUID(), applicationId: app.id, actorId: me.steamId64, action, reason, createdAt: now });
    journal(state, me.steamId64, `bot.catalog.${action}`, 'bot', app.id, { reason });
    recordBotActivity(state, app.id, me.steamId64, `catalog.${action}`);
    return send(res, 200, { applicationId: app.id, blocked: app.catalogBlockedAt !== null, official: app.official === true });
  }),
];
