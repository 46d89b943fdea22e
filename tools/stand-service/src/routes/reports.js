// "/api/…" reports about a message, a guild event, a user or a guild. One pending report per person
// and target; a second one is refused with 409 until staff handle the first.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { seenMessage } from '../visibility.js';
import { randomUUID } from 'node:crypto';
import { pushAttention } from '../adminDesk.js';

const REASONS = new Set(['spam', 'harassment', 'hate', 'sexual', 'violence', 'illegal', 'other']);
const DETAILS_MAX = 500;
const PENDING_MAX = 25;

const stores = new WeakMap();
export function reportsOf(state) {
  let list = stores.get(state.chat);
  if (!list) stores.set(state.chat, (list = []));
  return list;
}

/** Checks the body and files the report, or answers why not. */
function file(state, res, session, body, target) {
  if (!REASONS.has(body.reason)) return send(res, 400, { error: 'invalid' });
  if (body.details !== undefined && (typeof body.details !== 'string' || body.details.trim() === '' || body.details.length > DETAILS_MAX)) return send(res, 400, { error: 'invalid' });
  const reports = reportsOf(state);
  const mine = reports.filter((report) => report.by === session.steamId64 && report.status === 'pending');
  if (mine.some((report) => report.type === target.type && report.id === target.id)) return send(res, 409, { error: 'already reported' });
  if (mine.length >= PENDING_MAX) return send(res, 429, { error: 'too many pending reports' });
  const report = { reportId: randomUUID(), ...target, by: session.steamId64, reason: body.reason, ...(body.details !== undefined ? { details: body.details } : {}), status: 'pending', at: new Date().toISOString() };
  reports.push(report);
  pushAttention(state, { kind: 'report', itemId: report.reportId });
  return send(res, 201, { ok: true });
}

const route = (pattern, handle) => ({
  method: 'POST',
  pattern,
  handle: async ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    if (!body || typeof body !== 'object' || Array.isArray(body)) return send(res, 400, { error: 'invalid' });
    return handle({ state, res, session, body, params: params.map(decodeURIComponent) });
  },
});

export const reportPatterns = [
  route(/^\/api\/messages\/([^/]+)\/reports$/, ({ state, res, session, body, params }) => {
    const message = seenMessage(state, session.steamId64, params[0])?.message;
    if (!message) return send(res, 404, { error: 'not-found' });
    if (message.authorId === session.steamId64) return send(res, 400, { error: 'cannot report yourself' });
    // What was reported is kept as it stood: a later edit or removal does not change the evidence.
    const snapshot = { content: message.content ?? '', attachments: message.attachments ?? [], authorId: message.authorId, authorName: message.authorName, channelId: message.channelId };
    return file(state, res, session, body, { type: 'message', id: message.id, snapshot });
  }),
  route(/^\/api\/guilds\/([^/]+)\/events\/([^/]+)\/report$/, ({ state, res, session, body, params }) => {
    if (!state.guilds.has(params[0])) return send(res, 404, { error: 'not-found' });
    return file(state, res, session, body, { type: 'event', id: params[1], guildId: params[0] });
  }),
  route(/^\/api\/reports$/, ({ state, res, session, body }) => {
    const { targetType, targetId } = body;
    if ((targetType !== 'user' && targetType !== 'guild') || typeof targetId !== 'string') return send(res, 400, { error: 'invalid' });
    if (targetType === 'user' && !state.accounts.has(targetId)) return send(res, 404, { error: 'not-found' });
    if (targetType === 'guild' && !state.guilds.has(targetId)) return send(res, 404, { error: 'not-found' });
    if (targetType === 'user' && targetId === session.steamId64) return send(res, 400, { error: 'cannot report yourself' });
    if (targetType === 'guild' && state.guilds.get(targetId).ownerId === session.steamId64) return send(res, 400, { error: 'cannot report your own guild' });
    return file(state, res, session, body, { type: targetType, id: targetId });
  }),
];

/** The reports filed so far, for tests. */
export const reportRoutes = {
  'GET /__stand/reports': ({ state, res }) => send(res, 200, reportsOf(state)),
};
