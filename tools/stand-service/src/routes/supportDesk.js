// "/api/support/…": a person's tickets (at most three open at once) and "/api/admin/support/…": the
// operators' queue. Each side's change tells the other: `support:update` to the person,
// `admin:attention` with the ticket to the operators, `support:read` once the person read an answer.
import { randomUUID } from 'node:crypto';
import { readJson, send } from '../http.js';
import { deskOf, journal, offsetCursor, operatorRoute, pushAttention, refuseCursor } from '../adminDesk.js';
import { signedInSession } from './auth.js';

const CATEGORIES = new Set(['bug', 'account', 'voice', 'other']);
const OPEN_MAX = 3;
const SUBJECT_MAX = 100;
const BODY_MAX = 2000;
const MESSAGES_MAX = 200;
const PAGE = 50;

const textOf = (value, min, max) => {
  const text = typeof value === 'string' ? value.trim() : '';
  return text.length >= min && text.length <= max ? text : null;
};

const userTicket = (ticket) => ({ id: ticket.id, category: ticket.category, subject: ticket.subject, status: ticket.status, unread: ticket.userUnread, createdAt: ticket.createdAt, updatedAt: ticket.updatedAt, lastMessageAt: ticket.updatedAt });
const publicMessages = (ticket) => ticket.messages.map(({ id, authorRole, body, createdAt }) => ({ id, authorRole, body, createdAt }));

function addMessage(ticket, authorRole, body) {
  const at = new Date().toISOString();
  ticket.messages.push({ id: randomUUID(), authorRole, body, createdAt: at });
  ticket.updatedAt = at;
}

/** The signed-in person and their ticket named in the path, or an answer sent and null. */
function ownTicket(state, req, cookies, res, id) {
  const session = signedInSession(state, req, cookies, res);
  if (!session) return null;
  const ticket = deskOf(state).tickets.find((item) => item.id === decodeURIComponent(id) && item.userId === session.steamId64);
  if (!ticket) send(res, 404, { error: 'not found' });
  return ticket ?? null;
}

const tellUser = (state, ticket, kind) => state.gatewayServer?.push({ t: 'support:update', d: { kind, id: ticket.id } }, ticket.userId);

export const supportDeskRoutes = {
  'GET /api/support/tickets': ({ state, req, res, cookies, url }) => {
    const session = signedInSession(state, req, cookies, res);
    if (!session) return;
    const mine = deskOf(state).tickets.filter((ticket) => ticket.userId === session.steamId64).sort((a, b) => b.updatedAt.localeCompare(a.updatedAt));
    const start = Math.max(0, Number(url.searchParams.get('cursor') ?? 0) || 0);
    const rows = mine.slice(start, start + PAGE);
    const more = start + PAGE < mine.length;
    return send(res, 200, { строки: rows.map(userTicket), ещё: more, курсор: more ? String(start + PAGE) : null });
  },
  'POST /api/support/tickets': async ({ state, req, res, cookies }) => {
    const session = signedInSession(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    const subject = textOf(body?.subject, 3, SUBJECT_MAX);
    const message = textOf(body?.message, 3, BODY_MAX);
    if (!CATEGORIES.has(body?.category) || !subject || !message) return send(res, 400, { error: 'invalid' });
    const desk = deskOf(state);
    if (desk.tickets.filter((ticket) => ticket.userId === session.steamId64 && ticket.status !== 'closed').length >= OPEN_MAX) return send(res, 429, { error: 'too many open tickets' });
    const at = new Date().toISOString();
    const ticket = { id: randomUUID(), userId: session.steamId64, category: body.category, subject, status: 'open', userUnread: false, adminUnread: true, createdAt: at, updatedAt: at, messages: [] };
    addMessage(ticket, 'user', message);
    desk.tickets.push(ticket);
    pushAttention(state, { kind: 'support', itemId: ticket.id });
    return send(res, 200, { id: ticket.id });
  },
  'GET /api/support/unread': ({ state, req, res, cookies }) => {
    const session = signedInSession(state, req, cookies, res);
    if (session) send(res, 200, { unread: deskOf(state).tickets.filter((ticket) => ticket.userId === session.steamId64 && ticket.userUnread).length });
  },
};

export const supportDeskPatterns = [
  {
    method: 'GET',
    pattern: /^\/api\/support\/tickets\/([^/]+)$/,
    handle: ({ state, req, res, cookies, params }) => {
      const ticket = ownTicket(state, req, cookies, res, params[0]);
      if (!ticket) return;
      const wasUnread = ticket.userUnread;
      ticket.userUnread = false;
      if (wasUnread && !deskOf(state).tickets.some((item) => item.userId === ticket.userId && item.userUnread)) state.gatewayServer?.push({ t: 'support:read', d: {} }, ticket.userId);
      return send(res, 200, { ticket: userTicket(ticket), messages: publicMessages(ticket) });
    },
  },
  {
    method: 'POST',
    pattern: /^\/api\/support\/tickets\/([^/]+)\/(messages|close)$/,
    handle: async ({ state, req, res, cookies, params }) => {
      const ticket = ownTicket(state, req, cookies, res, params[0]);
      if (!ticket) return;
      if (params[1] === 'close') {
        if (ticket.status === 'closed') return send(res, 409, { error: 'ticket closed' });
        ticket.status = 'closed';
        ticket.updatedAt = new Date().toISOString();
        pushAttention(state);
        return send(res, 200, { ok: true });
      }
      const body = await readJson(req);
      const message = textOf(body?.message, 1, BODY_MAX);
      if (!message) return send(res, 400, { error: 'invalid' });
      if (ticket.status === 'closed') return send(res, 409, { error: 'ticket closed' });
      if (ticket.messages.length >= MESSAGES_MAX) return send(res, 409, { error: 'message limit' });
      addMessage(ticket, 'user', message);
      Object.assign(ticket, { status: 'open', adminUnread: true });
      pushAttention(state, { kind: 'support', itemId: ticket.id });
      return send(res, 200, { ok: true });
    },
  },

  operatorRoute('GET', /^\/api\/admin\/support$/, ({ state, res, url }) => {
    const status = url.searchParams.get('status') ?? 'open';
    const listed = deskOf(state).tickets.filter((ticket) => status === 'all' || ticket.status === status).sort((a, b) => b.updatedAt.localeCompare(a.updatedAt));
    const start = offsetCursor(url, listed.length);
    if (start === null) return refuseCursor(res);
    const more = start + PAGE < listed.length;
    const rows = listed.slice(start, start + PAGE).map((ticket) => {
      const user = state.accounts.get(ticket.userId);
      return { id: ticket.id, subject: ticket.subject, status: ticket.status, userId: ticket.userId, userName: user?.name ?? null, userAvatar: user?.avatar ?? null, adminUnread: ticket.adminUnread };
    });
    return send(res, 200, { строки: rows, ещё: more, курсор: more ? String(start + PAGE) : null });
  }),
  operatorRoute('GET', /^\/api\/admin\/support\/([^/]+)$/, ({ state, res, params }) => {
    const ticket = deskOf(state).tickets.find((item) => item.id === params[0]);
    if (!ticket) return send(res, 404, { error: 'gone' });
    ticket.adminUnread = false;
    const { id, category, subject, status, userId } = ticket;
    return send(res, 200, { ticket: { id, category, subject, status, userId }, userName: state.accounts.get(userId)?.name ?? null, messages: publicMessages(ticket) });
  }),
  operatorRoute('POST', /^\/api\/admin\/support\/([^/]+)\/(messages|status)$/, ({ state, res, me, body, params }) => {
    const ticket = deskOf(state).tickets.find((item) => item.id === params[0]);
    if (!ticket) return send(res, 404, { error: 'gone' });
    if (params[1] === 'status') {
      if (body.status !== 'open' && body.status !== 'closed') return send(res, 400, { error: 'invalid' });
      ticket.status = body.status;
      ticket.updatedAt = new Date().toISOString();
      journal(state, me.steamId64, 'support.status', 'support', ticket.id, { status: body.status });
      tellUser(state, ticket, 'status');
      pushAttention(state);
      return send(res, 200, { ok: true });
    }
    const message = textOf(body.message, 1, BODY_MAX);
    if (!message) return send(res, 400, { error: 'invalid' });
    if (ticket.status === 'closed') return send(res, 409, { error: 'ticket closed' });
    addMessage(ticket, 'admin', message);
    Object.assign(ticket, { status: 'waiting_user', userUnread: true });
    journal(state, me.steamId64, 'support.reply', 'support', ticket.id);
    tellUser(state, ticket, 'reply');
    pushAttention(state);
    return send(res, 200, { ok: true });
  }),
];
