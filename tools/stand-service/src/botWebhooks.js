// A server's webhooks: at most 10 a channel, a secret of 43 URL-safe characters behind the
// "qrnhook_" token, rotated only at the version the caller saw, and the messages an outside
// program posts through one, in the plain form or the two foreign ones.
import { randomBytes, randomUUID } from 'node:crypto';
import { botPlatformOf } from './botPlatform.js';

export const WEBHOOKS_PER_CHANNEL = 10;
export const HOURLY_MESSAGES = 5000;
const HOUR_MS = 3_600_000;
const CONTENT_MAX = 4000;

export function webhooksOf(state) {
  const platform = botPlatformOf(state);
  platform.webhooks ??= new Map();
  return platform.webhooks;
}

export const livingWebhooks = (state, channelId) => [...webhooksOf(state).values()].filter((hook) => hook.channelId === channelId && hook.deletedAt === null && hook.revokedAt === null);

const freshSecret = () => randomBytes(32).toString('base64url');

/** The addresses and token of the webhook's current secret. */
export function addressesOf(hook) {
  const path = `/api/incoming-webhooks/v1/${hook.id}`;
  return { token: `qrnhook_${hook.id}_${hook.secret}`, path, secretPath: `${path}/${hook.secret}`, webhookPath: `/api/webhooks/${hook.id}/${hook.secret}` };
}

export function createWebhook(state, { guildId, channelId, name, ownerId, ownerName }) {
  const hook = {
    id: randomUUID(),
    serviceId: `b${randomBytes(12).toString('hex')}`,
    installationId: randomUUID(),
    guildId,
    channelId,
    name,
    icon: null,
    ownerId,
    ownerName,
    createdAt: new Date().toISOString(),
    disabled: false,
    deletedAt: null,
    revokedAt: null,
    tokenVersion: 1,
    tokenActive: true,
    secret: freshSecret(),
    sentAt: [],
    lastUsedAt: null,
  };
  webhooksOf(state).set(hook.id, hook);
  return hook;
}

export function rotateSecret(hook) {
  hook.secret = freshSecret();
  hook.tokenVersion += 1;
  hook.tokenActive = true;
}

/** Messages of the last hour, dropping older marks. */
export function hourlyCount(hook, now = Date.now()) {
  hook.sentAt = hook.sentAt.filter((at) => now - at < HOUR_MS);
  return hook.sentAt.length;
}

/** The webhook's row as the channel list shows it. */
export const webhookRow = (state, hook) => ({
  id: hook.id,
  serviceId: hook.serviceId,
  name: hook.name,
  icon: hook.icon,
  channelId: hook.channelId,
  ownerId: hook.ownerId,
  ownerName: hook.ownerName,
  createdAt: hook.createdAt,
  disabled: hook.disabled,
  deletedAt: hook.deletedAt,
  revokedAt: hook.revokedAt,
  tokenVersion: hook.tokenVersion,
  tokenActive: hook.tokenActive,
  urlStored: hook.tokenActive,
  installationId: hook.installationId,
  installedBy: hook.ownerId,
  installedByName: hook.ownerName,
  messagesSent: Math.min(HOURLY_MESSAGES, hourlyCount(hook)),
  lastUsedAt: hook.lastUsedAt,
});

const text = (value) => (typeof value === 'string' ? value : '');

function githubContent(event, body) {
  const repo = text(body.repository?.full_name) || 'репозиторий';
  if (event === 'ping') {
    const events = Array.isArray(body.hook?.events) ? body.hook.events.filter((item) => typeof item === 'string').join(', ') : '';
    return `GitHub подключён: ${repo}${events ? ` (события: ${events})` : ''}`;
  }
  if (event === 'push') {
    const commits = Array.isArray(body.commits) ? body.commits.length : 0;
    return `[${repo}] ${commits} ${commits === 1 ? 'коммит' : 'коммитов'} в ${text(body.ref).replace(/^refs\/heads\//, '') || 'ветку'}`;
  }
  return `[${repo}] событие ${event || 'без имени'}`;
}

/** The message text a payload asks for in the given form as `content`, or the refusal's `error`. */
export function payloadContent(form, body, headers) {
  if (body === null) return { error: 'bot_invalid_request' };
  const asked = form === 'github' ? githubContent(text(headers['x-github-event']), body) : text(form === 'slack' ? body.text : body.content);
  const content = asked.trim();
  if (content === '') return { error: 'bot_empty_message' };
  if (content.length > CONTENT_MAX) return { error: 'bot_payload_too_large' };
  return { content };
}

/** A message of the webhook in its channel, as the chat shows it. */
export function postAsWebhook(state, hook, content, displayName) {
  state.chat.counter += 1;
  const message = {
    id: String(Date.now() * 1000 + (state.chat.counter % 1000)).padStart(17, '0'),
    channelId: hook.channelId,
    authorId: hook.serviceId,
    authorName: displayName,
    content,
    createdAt: new Date().toISOString(),
    bot: { app: hook.installationId, ref: randomUUID(), hook: true, name: displayName, cards: [], components: [] },
  };
  const list = state.chat.channels.get(hook.channelId) ?? [];
  list.push(message);
  state.chat.channels.set(hook.channelId, list);
  hook.sentAt.push(Date.now());
  hook.lastUsedAt = message.createdAt;
  state.gatewayServer?.pushToViewers({ t: 'msg:new', d: { message, guildId: hook.guildId } }, hook.channelId);
  return message;
}
