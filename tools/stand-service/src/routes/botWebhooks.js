// A server's integrations and its channels' webhooks: reading them needs «Управлять вебхуками»
// where they post (the bots, «Управление сервером»); creating one, moving one into a channel and
// rotating its secret also need «Отправлять сообщения» there. The incoming address takes no
// session: its secret is the key.
import { readBody, readJson, send } from '../http.js';
import { botAppsOf } from '../botApps.js';
import { botPlatformOf } from '../botPlatform.js';
import { addressesOf, createWebhook, HOURLY_MESSAGES, hourlyCount, livingWebhooks, payloadContent, postAsWebhook, rotateSecret, webhookRow, webhooksOf, WEBHOOKS_PER_CHANNEL } from '../botWebhooks.js';
import { can, channelMask, holdsInGuild, PERM } from '../guildRights.js';
import { developer } from './botApps.js';
import { storedUpload } from './uploads.js';

const INCOMING_BYTES = 64 * 1024;
const NAME_MAX = 64;
const ICON = /^\/uploads\/[0-9a-f]{32}\.webp$/;
const ICON_BYTES = 5 * 1024 * 1024;
const ICON_TYPES = new Set(['image/png', 'image/jpeg', 'image/webp']);
const RESERVED = /quorin|quoval/;
const RESERVED_EXACT = new Set(['система', 'system', 'поддержка', 'support']);
const route = (method, path, handle) => ({ method, pattern: new RegExp(`^${path}$`), handle });
const noContent = (res) => {
  res.writeHead(204, { 'cache-control': 'no-store' });
  res.end();
};

const chatChannel = (guild, channelId) => (guild.channels ?? []).find((channel) => channel.id === channelId && (channel.type === 'text' || channel.type === 'voice')) ?? null;
const manages = (guild, userId, channelId) => can(channelMask(guild, userId, channelId) ?? 0, PERM.VIEW_CHANNEL + PERM.MANAGE_WEBHOOKS);
const mayPost = (guild, userId, channelId) => manages(guild, userId, channelId) && can(channelMask(guild, userId, channelId) ?? 0, PERM.SEND_MESSAGES);

/** The name a message of the webhook carries: a reserved or empty one never impersonates. */
function displayName(name) {
  const clean = name.replace(/[\p{Cc}\p{Cf}\u2028\u2029]/gu, '').replace(/\s+/gu, ' ').trim();
  const folded = clean.normalize('NFKC').toLowerCase();
  return clean === '' || RESERVED.test(folded) || RESERVED_EXACT.has(folded) ? 'Капитан Хук' : clean;
}

/** The session, the server and the channel where the person manages webhooks, or null after refusing. */
function managedChannel(state, req, cookies, res, params) {
  const session = developer(state, req, cookies, res);
  if (!session) return null;
  const guild = state.guilds.get(decodeURIComponent(params[0]));
  const channel = guild?.members.has(session.steamId64) ? chatChannel(guild, decodeURIComponent(params[1])) : null;
  if (!channel) {
    send(res, 404, { error: 'bot_not_found' });
    return null;
  }
  if (!manages(guild, session.steamId64, channel.id)) {
    send(res, 403, { error: 'bot_forbidden' });
    return null;
  }
  return { session, guild, channel };
}

function managedHook(state, req, cookies, res, params) {
  const found = managedChannel(state, req, cookies, res, params);
  if (!found) return null;
  const hook = webhooksOf(state).get(decodeURIComponent(params[2]));
  if (!hook || hook.channelId !== found.channel.id || hook.deletedAt !== null) {
    send(res, 404, { error: 'bot_not_found' });
    return null;
  }
  return { ...found, hook };
}

/** Why an uploaded picture cannot be the webhook's icon: only the caller's own upload, and its header decides the type. */
function iconRefusal(state, path, userId) {
  const upload = storedUpload(state, path);
  if (!upload || upload.owner !== userId) return 'bot_invalid_request';
  if (!ICON_TYPES.has(upload.type)) return 'bot_icon_format';
  return upload.bytes.length > ICON_BYTES ? 'bot_icon_too_large' : null;
}

const readName = (value) => (typeof value === 'string' && value.trim().length >= 1 && value.trim().length <= NAME_MAX ? value.trim() : null);
const withChannel = (state, hook, guild) => ({ ...webhookRow(state, hook), channelName: chatChannel(guild, hook.channelId)?.name ?? '' });

function integrations(state, guild, userId) {
  const bots = holdsInGuild(guild, userId, PERM.MANAGE_GUILD)
    ? (botPlatformOf(state).installs.get(guild.id) ?? []).map((install) => {
        const app = botAppsOf(state).get(install.applicationId);
        return {
          id: install.installationId,
          applicationId: install.applicationId,
          name: install.name,
          icon: install.icon ?? null,
          serviceId: install.serviceId,
          permissions: install.permissions ?? 0,
          readMessages: install.readMessages ?? false,
          listenVoice: install.listenVoice ?? false,
          channelIds: install.channelIds ?? [],
          roleIds: install.roleIds ?? [],
          managedRoleIds: install.managedRoleIds ?? [],
          events: install.events ?? [],
          version: install.installationVersion,
          description: install.description ?? '',
          botAvatar: app?.botAvatar ?? null,
          public: app?.public ?? false,
          official: false,
          roleId: null,
          installedBy: install.installedBy ?? null,
          installedByName: state.accounts.get(install.installedBy)?.name ?? null,
          installedAt: install.installedAt ?? new Date(0).toISOString(),
        };
      })
    : null;
  const channels = (guild.channels ?? []).filter((channel) => manages(guild, userId, channel.id));
  const webhooks = holdsInGuild(guild, userId, PERM.MANAGE_WEBHOOKS)
    ? channels.flatMap((channel) =>
        livingWebhooks(state, channel.id).map((hook) => ({
          id: hook.id,
          serviceId: hook.serviceId,
          name: hook.name,
          icon: hook.icon,
          channelId: channel.id,
          channelName: channel.name,
          createdBy: hook.ownerId,
          createdByName: hook.ownerName,
          createdAt: hook.createdAt,
          lastUsedAt: hook.lastUsedAt,
          tokenActive: hook.tokenActive,
          tokenVersion: hook.tokenVersion,
          urlStored: hook.tokenActive,
          disabled: hook.disabled,
        })),
      )
    : null;
  return { bots, webhooks };
}

async function incoming({ state, req, res, url, params }, form) {
  const hook = webhooksOf(state).get(params[0]);
  if (!hook || hook.deletedAt !== null || !hook.tokenActive || hook.secret !== params[1]) return send(res, 404, { error: 'bot_not_found' });
  if (hook.disabled) return send(res, 403, { error: 'bot_forbidden' });
  if (!/^application\/json\b/i.test(String(req.headers['content-type'] ?? ''))) return send(res, 415, { error: 'bot_unsupported_media_type' });
  const bytes = Number(req.headers['content-length'] ?? 0);
  if (bytes > INCOMING_BYTES) return send(res, 413, { error: 'bot_payload_too_large' });
  let body;
  try {
    const raw = await readBody(req, INCOMING_BYTES);
    const value = JSON.parse(raw);
    body = value && typeof value === 'object' && !Array.isArray(value) ? value : null;
  } catch (error) {
    if (error?.status === 413) return send(res, 413, { error: 'bot_payload_too_large' });
    body = null;
  }
  if (hourlyCount(hook) >= HOURLY_MESSAGES) {
    const wait = Math.max(1, Math.ceil((hook.sentAt[0] + 3_600_000 - Date.now()) / 1000));
    return send(res, 429, { error: 'bot_quota', retry_after: wait }, { 'retry-after': String(wait) });
  }
  const { content, error } = payloadContent(form, body, req.headers);
  if (error) return send(res, error === 'bot_payload_too_large' ? 413 : 400, { error });
  const message = postAsWebhook(state, hook, content, displayName(hook.name));
  if (url.searchParams.get('wait') === 'true') return send(res, 200, { id: message.id, channel_id: hook.channelId, webhook_id: hook.id });
  noContent(res);
}

const HOOKS = '/api/bot-platform/guilds/([^/]+)/channels/([^/]+)/webhooks';
const INCOMING = ['/api/webhooks/([0-9a-f-]{36})/([A-Za-z0-9_-]{43})', '/api/incoming-webhooks/v1/([0-9a-f-]{36})/([A-Za-z0-9_-]{43})'];

export const botWebhookPatterns = [
  route('GET', '/api/bot-platform/guilds/([^/]+)/integrations', ({ state, req, res, cookies, params }) => {
    const session = developer(state, req, cookies, res);
    if (!session) return;
    const guild = state.guilds.get(decodeURIComponent(params[0]));
    if (!guild || !guild.members.has(session.steamId64)) return send(res, 404, { error: 'bot_not_found' });
    if (!holdsInGuild(guild, session.steamId64, PERM.MANAGE_GUILD) && !holdsInGuild(guild, session.steamId64, PERM.MANAGE_WEBHOOKS)) return send(res, 403, { error: 'bot_forbidden' });
    send(res, 200, integrations(state, guild, session.steamId64));
  }),
  route('GET', HOOKS, ({ state, req, res, cookies, params }) => {
    const found = managedChannel(state, req, cookies, res, params);
    if (found) send(res, 200, livingWebhooks(state, found.channel.id).map((hook) => webhookRow(state, hook)));
  }),
  route('POST', HOOKS, async ({ state, req, res, cookies, params }) => {
    const found = managedChannel(state, req, cookies, res, params);
    if (!found) return;
    const { session, guild, channel } = found;
    if (!mayPost(guild, session.steamId64, channel.id)) return send(res, 403, { error: 'bot_forbidden' });
    const name = readName((await readJson(req, 16 * 1024))?.name);
    if (name === null) return send(res, 400, { error: 'bot_invalid_request' });
    if (livingWebhooks(state, channel.id).length >= WEBHOOKS_PER_CHANNEL) return send(res, 429, { error: 'bot_quota' });
    const hook = createWebhook(state, { guildId: guild.id, channelId: channel.id, name, ownerId: session.steamId64, ownerName: state.accounts.get(session.steamId64)?.name ?? null });
    send(res, 201, { id: hook.id, installationId: hook.installationId, name: hook.name, icon: hook.icon, tokenVersion: hook.tokenVersion, serviceId: hook.serviceId, channelId: hook.channelId, ...addressesOf(hook) });
  }),
  route('PATCH', `${HOOKS}/([0-9a-f-]{36})`, async ({ state, req, res, cookies, params }) => {
    const found = managedHook(state, req, cookies, res, params);
    if (!found) return;
    const { session, guild, hook } = found;
    const body = await readJson(req, 16 * 1024);
    if (body === null) return send(res, 400, { error: 'bot_invalid_request' });
    const name = body.name === undefined ? hook.name : readName(body.name);
    const icon = body.icon === undefined ? hook.icon : body.icon;
    if (name === null || (icon !== null && !(typeof icon === 'string' && ICON.test(icon)))) return send(res, 400, { error: 'bot_invalid_request' });
    const refusal = icon !== null && icon !== hook.icon ? iconRefusal(state, icon, session.steamId64) : null;
    if (refusal) return send(res, 400, { error: refusal });
    if (body.channelId !== undefined && body.channelId !== hook.channelId) {
      const target = typeof body.channelId === 'string' ? chatChannel(guild, body.channelId) : null;
      if (!target) return send(res, 400, { error: 'bot_invalid_request' });
      if (!mayPost(guild, session.steamId64, target.id)) return send(res, 403, { error: 'bot_forbidden' });
      if (livingWebhooks(state, target.id).length >= WEBHOOKS_PER_CHANNEL) return send(res, 429, { error: 'bot_quota' });
      hook.channelId = target.id;
    }
    Object.assign(hook, { name, icon });
    send(res, 200, withChannel(state, hook, guild));
  }),
  route('POST', `${HOOKS}/([0-9a-f-]{36})/reveal`, ({ state, req, res, cookies, params }) => {
    const found = managedHook(state, req, cookies, res, params);
    if (!found) return;
    const { hook } = found;
    if (!hook.tokenActive) return send(res, 404, { error: 'bot_webhook_url_not_stored' });
    const { webhookPath, secretPath } = addressesOf(hook);
    send(res, 200, { id: hook.id, tokenVersion: hook.tokenVersion, webhookPath, secretPath });
  }),
  route('POST', `${HOOKS}/([0-9a-f-]{36})/token/rotate`, async ({ state, req, res, cookies, params }) => {
    const found = managedHook(state, req, cookies, res, params);
    if (!found) return;
    const { session, guild, hook } = found;
    if (!mayPost(guild, session.steamId64, hook.channelId)) return send(res, 403, { error: 'bot_forbidden' });
    const body = await readJson(req, 16 * 1024);
    if (body?.expectedVersion !== hook.tokenVersion) return send(res, 409, { error: 'bot_conflict' });
    rotateSecret(hook);
    send(res, 200, { id: hook.id, tokenVersion: hook.tokenVersion, ...addressesOf(hook) });
  }),
  route('DELETE', `${HOOKS}/([0-9a-f-]{36})`, ({ state, req, res, cookies, params }) => {
    const found = managedHook(state, req, cookies, res, params);
    if (!found) return;
    found.hook.deletedAt = new Date().toISOString();
    noContent(res);
  }),
  ...INCOMING.flatMap((path) => [
    route('POST', path, (context) => incoming(context, 'plain')),
    route('POST', `${path}/github`, (context) => incoming(context, 'github')),
    route('POST', `${path}/slack`, (context) => incoming(context, 'slack')),
  ]),
];
