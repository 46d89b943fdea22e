// "/api/guilds/{id}/events…": a server's scheduled events, their changes and the interest marks. The
// stand keeps them per server record, so a reset of the servers forgets them too; it checks only the
// draft's shape, the revision of an edit and the allowed state changes.
import { randomUUID } from 'node:crypto';
import { readJson, send } from '../http.js';
import { sessionOf } from './auth.js';

const books = new WeakMap();
const MOVES = { scheduled: ['active', 'canceled'], active: ['completed'] };
const PAGE = 100;

function bookOf(guild) {
  if (!books.has(guild)) books.set(guild, { events: new Map(), interested: new Map() });
  return books.get(guild);
}

async function open({ state, req, res, cookies, params }, withBody) {
  const session = sessionOf(state, req, cookies);
  if (!session || session.revoked) return send(res, 401, { error: 'unauthorized' }), null;
  const body = withBody ? await readJson(req) : null;
  const guild = state.guilds.get(decodeURIComponent(params[0]));
  if (!guild) return send(res, 404, { error: 'not-found' }), null;
  if (!guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' }), null;
  const book = bookOf(guild);
  const id = params[1] === undefined ? null : decodeURIComponent(params[1]);
  const event = id === null ? null : book.events.get(id);
  if (id !== null && !event) return send(res, 404, { error: 'event-not-found' }), null;
  return { session, body, guild, book, event };
}

/** The scheduled and active events, as the server record carries them. */
export const liveEventsOf = (guild) => [...bookOf(guild).events.values()].filter((event) => event.status === 'scheduled' || event.status === 'active');

const draftUsable = (draft) =>
  draft !== null &&
  typeof draft === 'object' &&
  (draft.kind === 'voice' || draft.kind === 'external') &&
  typeof draft.name === 'string' &&
  draft.name.trim() !== '' &&
  typeof draft.startsAt === 'string' &&
  Number.isFinite(Date.parse(draft.startsAt));

const fromDraft = (draft) => ({
  kind: draft.kind,
  name: draft.name.trim(),
  description: draft.description ?? null,
  startsAt: draft.startsAt,
  endsAt: draft.endsAt ?? null,
  timeZone: draft.timeZone ?? 'UTC',
  channelId: draft.channelId ?? null,
  location: draft.location ?? null,
  cover: draft.cover ?? null,
  recurrence: draft.recurrence ?? null,
});

const route = (method, pattern, handle) => ({ method, pattern, handle });
const EVENTS = /^\/api\/guilds\/([^/]+)\/events$/;
const EVENT = (tail = '') => new RegExp(`^\\/api\\/guilds\\/([^/]+)\\/events\\/([^/]+)${tail}$`);

async function mark(context, on) {
  const opened = await open(context, false);
  if (!opened) return;
  const { session, book, event } = opened;
  const people = book.interested.get(event.id) ?? new Set();
  if (on) people.add(session.steamId64);
  else people.delete(session.steamId64);
  book.interested.set(event.id, people);
  event.interested = people.size;
  return send(context.res, 200, { interested: people.size, me: on });
}

export const guildEventPatterns = [
  route('GET', EVENTS, async (context) => {
    const opened = await open(context, false);
    if (!opened) return;
    const { session, book } = opened;
    const events = liveEventsOf(opened.guild);
    const interested = events.filter((event) => book.interested.get(event.id)?.has(session.steamId64)).map((event) => event.id);
    return send(context.res, 200, { events, interested });
  }),
  route('POST', EVENTS, async (context) => {
    const opened = await open(context, true);
    if (!opened) return;
    const { session, body, guild, book } = opened;
    if (!draftUsable(body?.draft)) return send(context.res, 400, { error: 'bad-request' });
    if (Date.parse(body.draft.startsAt) <= Date.now()) return send(context.res, 400, { error: 'event-start-in-past' });
    const listed = [...book.events.values()].filter((event) => event.status === 'scheduled' || event.status === 'active');
    if (listed.length >= PAGE) return send(context.res, 409, { error: 'event-limit' });
    const id = randomUUID();
    const event = { id, guildId: guild.id, creatorId: session.steamId64, ...fromDraft(body.draft), anchorAt: body.draft.startsAt, status: 'scheduled', occurrence: 1, revision: 1, interested: 0, startedAt: null };
    book.events.set(id, event);
    return send(context.res, 201, { event });
  }),
  route('PUT', EVENT(), async (context) => {
    const opened = await open(context, true);
    if (!opened) return;
    const { body, event } = opened;
    if (!draftUsable(body?.draft) || !Number.isInteger(body.revision)) return send(context.res, 400, { error: 'bad-request' });
    if (body.revision !== event.revision) return send(context.res, 409, { error: 'event-stale' });
    Object.assign(event, fromDraft(body.draft), { revision: event.revision + 1 });
    return send(context.res, 200, { event });
  }),
  route('POST', EVENT('\\/status'), async (context) => {
    const opened = await open(context, true);
    if (!opened) return;
    const { body, event } = opened;
    if (!(MOVES[event.status] ?? []).includes(body?.to)) return send(context.res, 409, { error: 'event-bad-transition' });
    Object.assign(event, { status: body.to, revision: event.revision + 1, ...(body.to === 'active' ? { startedAt: new Date().toISOString() } : {}) });
    return send(context.res, 200, { event });
  }),
  route('PUT', EVENT('\\/interest'), (context) => mark(context, true)),
  route('DELETE', EVENT('\\/interest'), (context) => mark(context, false)),
  route('GET', EVENT('\\/interested'), async (context) => {
    const opened = await open(context, false);
    if (!opened) return;
    const ids = [...(opened.book.interested.get(opened.event.id) ?? [])].sort();
    const after = context.url.searchParams.get('after');
    const rest = after === null ? ids : ids.filter((id) => id > after);
    const page = rest.slice(0, PAGE);
    const users = page.map((id) => {
      const account = context.state.accounts.get(id);
      return { id, name: account?.name ?? id, avatar: account?.avatar ?? null };
    });
    return send(context.res, 200, { users, next: rest.length > PAGE ? page[page.length - 1] : null });
  }),
];
