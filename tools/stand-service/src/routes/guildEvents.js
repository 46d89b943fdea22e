// "/api/guilds/{id}/events…": a server's scheduled events, their changes and the interest marks. The
// stand keeps them per server record, so a reset of the servers forgets them too; it checks the
// draft's shape and its repeat rule against its start, the revision of an edit, a running event's
// place and start kept, the allowed state changes and the event rights: creating in a place,
// managing one's own or anyone's events, and seeing a channel event at all.
import { randomUUID } from 'node:crypto';
import { readJson, send } from '../http.js';
import { sessionOf } from './auth.js';
import { can, channelMask, guildMask, PERM } from '../guildRights.js';
import { standNow } from './guildInvites.js';
import { isKnownTimeZone, повторСовпадаетСНачалом } from '../../web-shared/guildEventTime.js';
import { guildEventRecurrenceSchema } from '../../web-shared/wire/guildEventSchedule.js';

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
  if (id !== null && (!event || !eventRights(guild, session.steamId64, event).sees)) return send(res, 404, { error: 'event-not-found' }), null;
  return { session, body, guild, book, event };
}

/** What the person may do with an event in a place: a channel event counts the channel's mask. */
function eventRights(guild, userId, { kind, channelId, creatorId }) {
  const inChannel = kind !== 'external';
  const mask = inChannel ? channelMask(guild, userId, channelId) : guildMask(guild, userId);
  if (mask === null) return { sees: false, creates: false, manages: false };
  const reaches = !inChannel || can(mask, PERM.VIEW_CHANNEL | PERM.CONNECT);
  const creates = can(mask, PERM.CREATE_EVENTS) || can(mask, PERM.MANAGE_EVENTS);
  const manages = can(mask, PERM.MANAGE_EVENTS) || (creatorId === userId && can(mask, PERM.CREATE_EVENTS));
  return { sees: !inChannel || can(mask, PERM.VIEW_CHANNEL), creates: creates && reaches, manages: manages && reaches };
}

const isVoiceChannel = (guild, channelId) => (guild.channels ?? []).some((channel) => channel.id === channelId && channel.type === 'voice');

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

/** A repeat rule must be well formed and fall on the start's day in the draft's zone. */
function ruleRefusal(draft) {
  if (draft.recurrence === null || draft.recurrence === undefined) return null;
  const zone = typeof draft.timeZone === 'string' && isKnownTimeZone(draft.timeZone) ? draft.timeZone : null;
  const rule = guildEventRecurrenceSchema.safeParse(draft.recurrence);
  if (!zone || !rule.success) return { status: 400, error: 'bad-request' };
  return повторСовпадаетСНачалом(rule.data, draft.startsAt, zone) ? null : { status: 400, error: 'event-recurrence-mismatch' };
}

/** A running event keeps its place and the start it began at. */
const movesRunning = (event, draft) =>
  event.status === 'active' &&
  (draft.kind !== event.kind || (draft.channelId ?? null) !== event.channelId || (draft.location ?? null) !== event.location || Date.parse(draft.startsAt) !== Date.parse(event.startsAt));

/** The draft's place must be one the person may create in; a voice draft names a voice channel. */
function placeRefusal(guild, userId, draft) {
  if (draft.kind === 'voice' && !isVoiceChannel(guild, draft.channelId)) return { status: 400, error: 'bad-request' };
  return eventRights(guild, userId, { ...draft, creatorId: null }).creates ? null : { status: 403, error: 'forbidden' };
}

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
    const events = liveEventsOf(opened.guild).filter((event) => eventRights(opened.guild, session.steamId64, event).sees);
    const interested = events.filter((event) => book.interested.get(event.id)?.has(session.steamId64)).map((event) => event.id);
    return send(context.res, 200, { events, interested });
  }),
  route('POST', EVENTS, async (context) => {
    const opened = await open(context, true);
    if (!opened) return;
    const { session, body, guild, book } = opened;
    if (!draftUsable(body?.draft)) return send(context.res, 400, { error: 'bad-request' });
    const refused = placeRefusal(guild, session.steamId64, body.draft) ?? ruleRefusal(body.draft);
    if (refused) return send(context.res, refused.status, { error: refused.error });
    if (Date.parse(body.draft.startsAt) <= standNow(context.state)) return send(context.res, 400, { error: 'event-start-in-past' });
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
    const { session, body, guild, event } = opened;
    if (!draftUsable(body?.draft) || !Number.isInteger(body.revision)) return send(context.res, 400, { error: 'bad-request' });
    if (!eventRights(guild, session.steamId64, event).manages) return send(context.res, 403, { error: 'forbidden' });
    const refused = placeRefusal(guild, session.steamId64, body.draft) ?? ruleRefusal(body.draft);
    if (refused) return send(context.res, refused.status, { error: refused.error });
    if (body.revision !== event.revision) return send(context.res, 409, { error: 'event-stale' });
    if (movesRunning(event, body.draft)) return send(context.res, 409, { error: 'event-active-locked' });
    Object.assign(event, fromDraft(body.draft), { revision: event.revision + 1 });
    return send(context.res, 200, { event });
  }),
  route('POST', EVENT('\\/status'), async (context) => {
    const opened = await open(context, true);
    if (!opened) return;
    const { session, body, guild, event } = opened;
    if (!eventRights(guild, session.steamId64, event).manages) return send(context.res, 403, { error: 'forbidden' });
    if (!(MOVES[event.status] ?? []).includes(body?.to)) return send(context.res, 409, { error: 'event-bad-transition' });
    Object.assign(event, { status: body.to, revision: event.revision + 1, ...(body.to === 'active' ? { startedAt: new Date(standNow(context.state)).toISOString() } : {}) });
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
