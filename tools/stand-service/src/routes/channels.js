// "/api/…" changes of a server's channels and categories: create, clone, rename, move and delete,
// answered with the frames the page keeps its list by (`channel:create`, `channel:update`,
// `channel:delete`, `guild:layout`). Only the holders of the right to manage channels change them;
// a clone also asks for the way into the channel itself.
// "/api/me/read-folder" marks the channels of a folder's servers read.
// "/__stand/seed-channels" fills a server with many channels in categories, for large cases.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { can, channelMask, channelPermsFrame, holdsInGuild, PERM } from '../guildRights.js';
import { audit } from '../guildManage.js';
import { maskOr } from '../../web-shared/permissionBits.js';

const CHANNELS_MAX = 500;
const CATEGORIES_MAX = 100;
const NAME_MAX = 64;
/** Numeric settings a PATCH may carry, each with the values the service takes. */
const NUMBER_FIELDS = {
  slowmode: (value) => value >= 0 && value <= 21_600,
  defaultThreadSlowmode: (value) => value >= 0 && value <= 21_600,
  defaultArchiveMinutes: (value) => [60, 1440, 4320, 10080].includes(value),
  userLimit: (value) => value >= 0 && value <= 30,
};

let counter = 0;
const newId = (prefix) => `${prefix}${String(Date.now()).slice(-9)}${String((counter += 1) % 1_000_000).padStart(6, '0')}`;

const nameOf = (value) => (typeof value === 'string' && value.trim() !== '' && [...value.trim()].length <= NAME_MAX ? value.trim() : null);

function toMembers(state, guild, frame) {
  for (const id of guild.members) state.gatewayServer.push(frame, id);
}

const layoutFrame = (guild) => ({ t: 'guild:layout', d: { guildId: guild.id, channels: guild.channels ?? [], categories: guild.categories ?? [] } });

function renumber(list) {
  list.sort((a, b) => a.position - b.position).forEach((item, index) => (item.position = index));
}

/** A change by a manager of the server `find` names; the rest of the work is `handle`'s. */
const managed = (method, pattern, find, handle) => ({
  method,
  pattern,
  handle: async ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = method === 'DELETE' ? {} : await readJson(req);
    if (!body || typeof body !== 'object' || Array.isArray(body)) return send(res, 400, { error: 'bad-request' });
    const found = find(state, decodeURIComponent(params[0]));
    if (!found) return send(res, 404, { error: 'not-found' });
    if (!found.guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' });
    if (!holdsInGuild(found.guild, session.steamId64, PERM.MANAGE_CHANNELS)) return send(res, 403, { error: 'missing-permission' });
    return handle({ state, res, body, me: session.steamId64, ...found });
  },
});

const byGuild = (state, id) => {
  const guild = state.guilds.get(id);
  return guild ? { guild } : null;
};

function byCategory(state, id) {
  for (const guild of state.guilds.values()) {
    const category = (guild.categories ?? []).find((item) => item.id === id);
    if (category) return { guild, category };
  }
  return null;
}

function byChannel(state, id) {
  for (const guild of state.guilds.values()) {
    const channel = (guild.channels ?? []).find((item) => item.id === id);
    if (channel) return { guild, channel };
  }
  return null;
}

const readFolderPattern = {
  method: 'POST',
  pattern: /^\/api\/me\/read-folder$/,
  handle: async ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    const ids = body?.guildIds;
    if (!Array.isArray(ids) || ids.length < 1 || ids.length > 100 || !ids.every((id) => typeof id === 'string' && id !== '' && id.length <= 64)) return send(res, 400, { error: 'bad-request' });
    const channelIds = ids.flatMap((id) => {
      const guild = state.guilds.get(id);
      return guild?.members.has(session.steamId64) ? (guild.channels ?? []).map((channel) => channel.id) : [];
    });
    return send(res, 200, { ok: true, channels: channelIds.length, channelIds, at: new Date().toISOString() });
  },
};

/** Settings and rules of a channel that a clone carries; never its messages, pins or place. */
const CLONED_FIELDS = ['type', 'name', 'topic', 'private', 'nsfw', 'slowmode', 'defaultArchiveMinutes', 'defaultThreadSlowmode', 'userLimit'];

function cloneOf(state, res, guild, channel, me) {
  if (!can(channelMask(guild, me, channel.id), maskOr(PERM.VIEW_CHANNEL, PERM.MANAGE_CHANNELS))) return send(res, 403, { error: 'missing-permission' });
  if (guild.channels.length >= CHANNELS_MAX) return send(res, 409, { error: 'limit' });
  const copy = { id: newId('93'), guildId: guild.id, categoryId: channel.categoryId ?? null, position: channel.position + 1 };
  for (const key of CLONED_FIELDS) if (channel[key] !== undefined) copy[key] = channel[key];
  for (const item of guild.channels) if ((item.categoryId ?? null) === copy.categoryId && item.position > channel.position) item.position += 1;
  guild.channels.push(copy);
  const rules = guild.overwrites?.[channel.id];
  if (rules?.length) guild.overwrites[copy.id] = rules.map((rule) => ({ ...rule }));
  toMembers(state, guild, { t: 'channel:create', d: { guildId: guild.id, channel: copy } });
  toMembers(state, guild, layoutFrame(guild));
  for (const id of guild.members) state.gatewayServer.push(channelPermsFrame(guild, id), id);
  return send(res, 201, copy);
}

export const channelPatterns = [
  readFolderPattern,
  managed('POST', /^\/api\/guilds\/([^/]+)\/channels$/, byGuild, ({ state, res, body, guild }) => {
    const name = nameOf(body.name);
    const type = body.type ?? 'text';
    const categoryId = body.categoryId ?? null;
    if (!name || (type !== 'text' && type !== 'voice') || (categoryId !== null && !(guild.categories ?? []).some((item) => item.id === categoryId))) return send(res, 400, { error: 'bad-request' });
    guild.channels ??= [];
    if (guild.channels.length >= CHANNELS_MAX) return send(res, 409, { error: 'limit' });
    const position = guild.channels.filter((item) => (item.categoryId ?? null) === categoryId).length;
    const channel = { id: newId('93'), guildId: guild.id, categoryId, type, name, position, topic: null, ...(body.private === true ? { private: true } : {}) };
    guild.channels.push(channel);
    toMembers(state, guild, { t: 'channel:create', d: { guildId: guild.id, channel } });
    return send(res, 201, channel);
  }),
  managed('POST', /^\/api\/guilds\/([^/]+)\/categories$/, byGuild, ({ state, res, body, guild }) => {
    const name = nameOf(body.name);
    if (!name) return send(res, 400, { error: 'bad-request' });
    guild.categories ??= [];
    if (guild.categories.length >= CATEGORIES_MAX) return send(res, 409, { error: 'limit' });
    const category = { id: newId('94'), guildId: guild.id, name, position: guild.categories.length };
    guild.categories.push(category);
    toMembers(state, guild, layoutFrame(guild));
    return send(res, 201, category);
  }),
  managed('POST', /^\/api\/channels\/([^/]+)\/clone$/, byChannel, ({ state, res, guild, channel, me }) => cloneOf(state, res, guild, channel, me)),
  managed('PATCH', /^\/api\/channels\/([^/]+)\/move$/, byChannel, ({ state, res, body, guild, channel }) => {
    const categoryId = body.categoryId ?? null;
    if (!Number.isInteger(body.position) || body.position < 0 || (categoryId !== null && !(guild.categories ?? []).some((item) => item.id === categoryId))) return send(res, 400, { error: 'bad-request' });
    const before = channel.categoryId ?? null;
    const target = guild.channels.filter((item) => item !== channel && (item.categoryId ?? null) === categoryId).sort((a, b) => a.position - b.position);
    target.splice(Math.min(body.position, target.length), 0, channel);
    channel.categoryId = categoryId;
    target.forEach((item, index) => (item.position = index));
    if (before !== categoryId) renumber(guild.channels.filter((item) => (item.categoryId ?? null) === before));
    toMembers(state, guild, layoutFrame(guild));
    return send(res, 200, { ok: true });
  }),
  managed('PATCH', /^\/api\/channels\/([^/]+)$/, byChannel, ({ state, res, body, guild, channel }) => {
    const changes = {};
    if (body.name !== undefined) {
      const name = nameOf(body.name);
      if (!name) return send(res, 400, { error: 'bad-request' });
      changes.name = name;
    }
    for (const key of ['pinned', 'nsfw', 'private']) if (typeof body[key] === 'boolean') changes[key] = body[key];
    if (body.topic === null || typeof body.topic === 'string') changes.topic = body.topic;
    for (const [key, ok] of Object.entries(NUMBER_FIELDS)) {
      if (body[key] === undefined) continue;
      if (!Number.isInteger(body[key]) || !ok(body[key])) return send(res, 400, { error: 'bad-request' });
      changes[key] = body[key];
    }
    Object.assign(channel, changes);
    toMembers(state, guild, { t: 'channel:update', d: { channelId: channel.id, guildId: channel.guildId, ...changes } });
    return send(res, 200, channel);
  }),
  managed('PATCH', /^\/api\/categories\/([^/]+)$/, byCategory, ({ state, res, body, guild, category }) => {
    const name = nameOf(body.name);
    if (!name) return send(res, 400, { error: 'bad-request' });
    category.name = name;
    toMembers(state, guild, layoutFrame(guild));
    return send(res, 200, { ok: true });
  }),
  managed('PATCH', /^\/api\/categories\/([^/]+)\/move$/, byCategory, ({ state, res, body, guild, category }) => {
    if (!Number.isInteger(body.position) || body.position < 0) return send(res, 400, { error: 'bad-request' });
    const rest = guild.categories.filter((item) => item !== category).sort((a, b) => a.position - b.position);
    rest.splice(Math.min(body.position, rest.length), 0, category);
    rest.forEach((item, index) => (item.position = index));
    toMembers(state, guild, layoutFrame(guild));
    return send(res, 200, { ok: true });
  }),
  // The category's channels stay, outside any category.
  managed('DELETE', /^\/api\/categories\/([^/]+)$/, byCategory, ({ state, res, guild, category, me }) => {
    guild.categories = guild.categories.filter((item) => item !== category);
    renumber(guild.categories);
    for (const channel of guild.channels ?? []) if (channel.categoryId === category.id) channel.categoryId = null;
    renumber((guild.channels ?? []).filter((item) => (item.categoryId ?? null) === null));
    audit(state, guild, me, 'category:delete', { type: 'category', id: category.id, name: category.name });
    toMembers(state, guild, layoutFrame(guild));
    return send(res, 204, '');
  }),
  managed('DELETE', /^\/api\/channels\/([^/]+)$/, byChannel, ({ state, res, guild, channel, me }) => {
    guild.channels = guild.channels.filter((item) => item !== channel);
    audit(state, guild, me, 'channel:delete', { type: 'channel', id: channel.id, name: channel.name });
    toMembers(state, guild, { t: 'channel:delete', d: { channelId: channel.id, guildId: guild.id } });
    return send(res, 204, '');
  }),
];

/** Categories of `per` channels each, every fifth channel a voice room, the first channel pinned. */
export function seedChannels(guild, channels, per) {
  guild.categories = [];
  guild.channels = [];
  for (let index = 0; index < channels; index += 1) {
    const group = Math.floor(index / per);
    if (index % per === 0) guild.categories.push({ id: `95${String(group).padStart(16, '0')}`, guildId: guild.id, name: `Раздел ${group + 1}`, position: group });
    const voice = index % 5 === 4;
    guild.channels.push({
      id: `96${String(index).padStart(16, '0')}`,
      guildId: guild.id,
      categoryId: guild.categories[group].id,
      type: voice ? 'voice' : 'text',
      name: voice ? `Комната ${index + 1}` : `канал-${index + 1}`,
      position: index % per,
      topic: null,
    });
  }
}

export const channelSeedRoutes = {
  'POST /__stand/seed-channels': async ({ state, req, res }) => {
    const body = (await readJson(req)) ?? {};
    const guild = typeof body.guildId === 'string' ? state.guilds.get(body.guildId) : null;
    const channels = body.channels ?? CHANNELS_MAX;
    const per = body.perCategory ?? 25;
    if (!guild || !Number.isInteger(channels) || channels < 1 || channels > CHANNELS_MAX || !Number.isInteger(per) || per < 1 || Math.ceil(channels / per) > CATEGORIES_MAX) {
      return send(res, 400, { error: 'bad-request' });
    }
    seedChannels(guild, channels, per);
    return send(res, 200, { guildId: guild.id, channels: guild.channels.length, categories: guild.categories.length });
  },
};
