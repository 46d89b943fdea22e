// Adding a bot to a server and what it may do there: the consent reads, placing and changing an
// installation by its version, removing it, a server's integrations and the catalogue. Only a
// member holding «Управление сервером» places or changes a bot, never with more rights than their
// own, never ADMIN, and only in channels where they hold every granted bit; the roles the bot holds
// or manages are none of a bot's own nor with ADMIN, and each one added or taken off is one the
// member could hand out themselves.
import { randomUUID } from 'node:crypto';
import { readJson, send } from '../http.js';
import { botAppsOf, catalogEntry, installCountOf } from '../botApps.js';
import { botPlatformOf } from '../botPlatform.js';
import { recordBotActivity } from '../botDesk.js';
import { can, channelMask, EVERYONE_ROLE_ID, guildMask, handsOutRole, holdsInGuild, PERM, rankIn } from '../guildRights.js';
import { developer } from './botApps.js';

const MAX_CHANNELS = 100;
const MAX_ROLES = 10;
const CATALOG_PAGE = 50;
const EVENTS = new Set(['interaction.created', 'message.created', 'message.updated', 'message.deleted']);
const MESSAGE_EVENTS = new Set(['message.created', 'message.updated', 'message.deleted']);
const READING = PERM.VIEW_CHANNEL + PERM.READ_HISTORY;
const isMask = (value) => Number.isSafeInteger(value) && value >= 0;
const route = (method, path, handle) => ({ method, pattern: new RegExp(`^${path}$`), handle });
const chatChannels = (guild) => (guild.channels ?? []).filter((channel) => channel.type === 'text' || channel.type === 'voice');
const installsIn = (state, guildId) => botPlatformOf(state).installs.get(guildId) ?? [];

/** An application a person may add: public, or their own; a private one reads as missing to others. */
function addableApp(state, res, applicationId, userId) {
  const app = botAppsOf(state).get(applicationId);
  if (!app || app.disabled || (!app.public && app.ownerId !== userId)) {
    send(res, 404, { error: 'bot_not_found' });
    return null;
  }
  return app;
}

/** The server where the person may place bots, or null after refusing. */
function managedGuild(state, res, guildId, userId) {
  const guild = state.guilds.get(guildId);
  if (!guild || !guild.members.has(userId)) {
    send(res, 404, { error: 'bot_not_found' });
    return null;
  }
  if (!holdsInGuild(guild, userId, PERM.MANAGE_GUILD)) {
    send(res, 403, { error: 'bot_forbidden' });
    return null;
  }
  return guild;
}

const grantOf = (install) => ({ permissions: install.permissions, readMessages: install.readMessages, listenVoice: install.listenVoice, events: install.events, channelIds: install.channelIds, roleIds: install.roleIds, managedRoleIds: install.managedRoleIds });
const placed = (install, guildId) => ({ id: install.installationId, applicationId: install.applicationId, ...grantOf(install), version: install.installationVersion, guildId });

/** The roles of a grant, or the refusal's code: unknown or repeated ones are invalid; adding a
 * bot's own role, one with ADMIN or everyone's as a managed role, and adding or taking off one the
 * member could not hand out themselves, are forbidden. Roles already held may stay as they are,
 * and those the server has deleted since are dropped. */
function readRoles(guild, userId, mine, lists, current) {
  const byId = new Map([[EVERYONE_ROLE_ID, { id: EVERYONE_ROLE_ID, managed: false, permissions: 0, position: 0 }], ...(guild.roles ?? []).map((role) => [role.id, role])]);
  const rank = rankIn(guild, userId);
  const mayChange = (id) => id === EVERYONE_ROLE_ID || handsOutRole(rank, mine, byId.get(id));
  const read = {};
  for (const [key, asked] of Object.entries(lists)) {
    const held = new Set(current?.[key] ?? []);
    const ids = asked.filter((id) => byId.has(id) || !held.has(id));
    if (new Set(ids).size !== ids.length || !ids.every((id) => byId.has(id))) return 'bot_invalid_request';
    const added = ids.filter((id) => !held.has(id)).map((id) => byId.get(id));
    if (added.some((role) => role.managed || role.permissions % 2 === PERM.ADMIN || (key === 'managedRoleIds' && role.id === EVERYONE_ROLE_ID))) return 'bot_forbidden';
    const removed = [...held].filter((id) => !ids.includes(id) && byId.has(id));
    if (![...added.map((role) => role.id), ...removed].every(mayChange)) return 'bot_forbidden';
    read[key] = ids;
  }
  return read;
}

/** The grant as sent, checked against the person's rights; the refusal's code, or the grant. */
function readGrant(body, guild, userId, app, current) {
  if (body === null) return 'bot_invalid_request';
  const { permissions, readMessages, listenVoice, events, channelIds, roleIds, managedRoleIds } = body;
  const lists = [events, channelIds, roleIds, managedRoleIds];
  if (!isMask(permissions) || typeof readMessages !== 'boolean' || typeof listenVoice !== 'boolean' || !lists.every((list) => Array.isArray(list) && list.every((item) => typeof item === 'string'))) return 'bot_invalid_request';
  if (channelIds.length < 1 || channelIds.length > MAX_CHANNELS || roleIds.length > MAX_ROLES || managedRoleIds.length > MAX_ROLES || events.length > EVENTS.size) return 'bot_invalid_request';
  if (!events.every((event) => EVENTS.has(event)) || new Set(channelIds).size !== channelIds.length) return 'bot_invalid_request';
  if (permissions % 2 === PERM.ADMIN || !can(permissions, PERM.VIEW_CHANNEL)) return 'bot_forbidden';
  const mine = guildMask(guild, userId) ?? 0;
  if (!can(mine + (can(mine, PERM.VIEW_CHANNEL) ? 0 : PERM.VIEW_CHANNEL), permissions)) return 'bot_forbidden';
  const known = new Map(chatChannels(guild).map((channel) => [channel.id, channel]));
  if (!channelIds.every((id) => known.has(id) && can(channelMask(guild, userId, id) ?? 0, permissions))) return 'bot_forbidden';
  if (readMessages && (!app.messageContent || !can(permissions, READING))) return 'bot_forbidden';
  if (!readMessages && events.some((event) => MESSAGE_EVENTS.has(event))) return 'bot_invalid_request';
  const roles = readRoles(guild, userId, mine, { roleIds, managedRoleIds }, current);
  if (typeof roles === 'string') return roles;
  if (roles.managedRoleIds.length > 0 && !can(permissions, PERM.MANAGE_ROLES)) return 'bot_forbidden';
  const voiceChosen = channelIds.some((id) => known.get(id).type === 'voice');
  return { permissions, readMessages, listenVoice: listenVoice && voiceChosen && can(permissions, PERM.CONNECT), events, channelIds, ...roles };
}

async function placeOrChange(state, req, res, cookies, params, changing) {
  const session = developer(state, req, cookies, res);
  if (!session) return;
  const [guildId, applicationId] = params.map(decodeURIComponent);
  const guild = managedGuild(state, res, guildId, session.steamId64);
  if (!guild) return;
  const app = addableApp(state, res, applicationId, session.steamId64);
  if (!app) return;
  if (!app.tokenActive) return send(res, 409, { error: 'bot_app_offline' });
  const body = await readJson(req, 64 * 1024);
  const list = installsIn(state, guildId);
  const current = list.find((item) => item.applicationId === app.id);
  if (changing ? !current || body?.version !== current.installationVersion : current) return send(res, 409, { error: 'bot_installation_changed' });
  const grant = readGrant(body, guild, session.steamId64, app, current);
  if (typeof grant === 'string') return send(res, grant === 'bot_forbidden' ? 403 : 400, { error: grant });
  if (current) {
    Object.assign(current, grant, { installationVersion: current.installationVersion + 1 });
    recordBotActivity(state, app.id, session.steamId64, 'installation.updated', { guildId, targetId: current.installationId });
    return send(res, 200, placed(current, guildId));
  }
  const install = { applicationId: app.id, serviceId: app.serviceId, installationId: randomUUID(), name: app.name, description: app.description, icon: app.icon, installationVersion: 1, tokenVersion: app.tokenVersion, ...grant, installedBy: session.steamId64, installedAt: new Date().toISOString() };
  botPlatformOf(state).installs.set(guildId, [...list, install]);
  recordBotActivity(state, app.id, session.steamId64, 'installation.created', { guildId, targetId: install.installationId });
  send(res, 201, placed(install, guildId));
}

export const botInstallPatterns = [
  route('GET', '/api/bot-platform/authorize/([0-9a-f-]{36})', ({ state, req, res, cookies, params }) => {
    const session = developer(state, req, cookies, res);
    if (!session) return;
    const app = addableApp(state, res, params[0], session.steamId64);
    if (!app) return;
    const guilds = [...state.guilds.values()].filter((guild) => guild.members.has(session.steamId64) && holdsInGuild(guild, session.steamId64, PERM.MANAGE_GUILD)).slice(0, 100);
    send(res, 200, {
      application: { ...catalogEntry(state, app), public: app.public, messageContent: app.messageContent, defaultPermissions: app.defaultPermissions, available: app.tokenActive, mine: app.ownerId === session.steamId64 },
      guilds: guilds.map((guild) => ({ id: guild.id, name: guild.name, icon: guild.icon ?? null, installed: installsIn(state, guild.id).some((item) => item.applicationId === app.id) })),
    });
  }),
  route('GET', '/api/bot-platform/authorize/([0-9a-f-]{36})/guilds/([^/]+)', ({ state, req, res, cookies, params }) => {
    const session = developer(state, req, cookies, res);
    if (!session) return;
    const app = addableApp(state, res, params[0], session.steamId64);
    const guild = app && managedGuild(state, res, decodeURIComponent(params[1]), session.steamId64);
    if (!guild) return;
    const install = installsIn(state, guild.id).find((item) => item.applicationId === app.id);
    send(res, 200, {
      applicationFlags: { messageContent: app.messageContent },
      permissions: guildMask(guild, session.steamId64),
      channels: (guild.channels ?? []).map((channel) => ({ id: channel.id, name: channel.name, type: channel.type, categoryId: channel.categoryId ?? null, permissions: channelMask(guild, session.steamId64, channel.id) ?? 0 })),
      installation: install ? { id: install.installationId, ...grantOf(install), version: install.installationVersion } : null,
    });
  }),
  route('PUT', '/api/bot-platform/guilds/([^/]+)/installations/([0-9a-f-]{36})', ({ state, req, res, cookies, params }) => placeOrChange(state, req, res, cookies, params, false)),
  route('PATCH', '/api/bot-platform/guilds/([^/]+)/installations/([0-9a-f-]{36})', ({ state, req, res, cookies, params }) => placeOrChange(state, req, res, cookies, params, true)),
  route('DELETE', '/api/bot-platform/guilds/([^/]+)/installations/([0-9a-f-]{36})', ({ state, req, res, cookies, params }) => {
    const session = developer(state, req, cookies, res);
    if (!session) return;
    const guildId = decodeURIComponent(params[0]);
    if (!managedGuild(state, res, guildId, session.steamId64)) return;
    const list = installsIn(state, guildId);
    const gone = list.find((item) => item.applicationId === params[1]);
    if (!gone) return send(res, 404, { error: 'bot_not_found' });
    botPlatformOf(state).installs.set(guildId, list.filter((item) => item.applicationId !== params[1]));
    recordBotActivity(state, gone.applicationId, session.steamId64, 'installation.removed', { guildId, targetId: gone.installationId });
    res.writeHead(204, { 'cache-control': 'no-store' });
    res.end();
  }),
  route('GET', '/api/bot-platform/catalog', ({ state, req, res, cookies, url }) => {
    if (!developer(state, req, cookies, res)) return;
    const query = (url.searchParams.get('q') ?? '').trim().toLowerCase();
    const listed = [...botAppsOf(state).values()].filter((app) => app.listed && !app.disabled && (query === '' || app.name.toLowerCase().includes(query)));
    listed.sort((a, b) => installCountOf(state, b) - installCountOf(state, a));
    send(res, 200, { items: listed.slice(0, CATALOG_PAGE).map((app) => catalogEntry(state, app)), next: null, recommended: [] });
  }),
];
