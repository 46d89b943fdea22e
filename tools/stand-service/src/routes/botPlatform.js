// "/api/bot-platform/…" reads and calls a press on a bot's control makes: the bots installed in a
// server, a control's current definition, and the call itself with its receipt. A call names a
// channel of the bot's server that the caller sees and the bot may reach. A call's key makes a
// repeat of it answer the first receipt again.
import { randomUUID } from 'node:crypto';
import { readJson, send } from '../http.js';
import { answerPress, botPlatformOf, controlOf, digestOf, installationOf } from '../botPlatform.js';
import { deliverInstallEvent } from '../botDeliveries.js';
import { signedInSession as signedIn } from './auth.js';
import { botAppPatterns } from './botApps.js';
import { botInstallPatterns } from './botInstalls.js';
import { botCommandPatterns, commandOf } from './botCommands.js';
import { botWebhookPatterns } from './botWebhooks.js';
import { can, channelMask, PERM } from '../guildRights.js';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
// A page of the channel's bots, as many as the panel shows at once.
const BOTS_PER_PAGE = 5;
const text = (value, max) => typeof value === 'string' && value.length >= 1 && value.length <= max;

const memberOf = (state, guildId, userId) => state.guilds.get(guildId)?.members.has(userId) === true;
const publicInstall = ({ applicationId, serviceId, installationId, name, description, icon, installationVersion, tokenVersion }) => ({ applicationId, serviceId, installationId, name, description, icon, installationVersion, tokenVersion });

/**
 * Why a call may not name this channel, as [status, code], or null: it must be a chat channel of the
 * install's server that the caller sees (else it is not found) and within the bot's reach (every
 * chat channel when it was given none).
 */
function channelRefusal(state, install, userId, channelId) {
  const guild = state.guilds.get(install.guildId);
  const channel = (guild?.channels ?? []).find((item) => item.id === channelId && (item.type === 'text' || item.type === 'voice'));
  if (!channel || !can(channelMask(guild, userId, channelId) ?? 0, PERM.VIEW_CHANNEL)) return [404, 'bot_not_found'];
  const reach = install.channelIds ?? [];
  return reach.length === 0 || reach.includes(channelId) ? null : [403, 'bot_forbidden'];
}

function withInstall(state, req, cookies, res, params) {
  const session = signedIn(state, req, cookies, res);
  if (!session) return null;
  const install = installationOf(state, decodeURIComponent(params[0]), decodeURIComponent(params[1]));
  if (!install || !memberOf(state, install.guildId, session.steamId64)) {
    send(res, 404, { error: 'bot_not_found' });
    return null;
  }
  return { session, install };
}

const pressPatterns = [
  {
    method: 'GET',
    pattern: /^\/api\/bot-platform\/guilds\/([^/]+)\/channels\/([^/]+)\/command-applications$/,
    handle: ({ state, req, res, cookies, url, params }) => {
      const session = signedIn(state, req, cookies, res);
      if (!session) return;
      const guildId = decodeURIComponent(params[0]);
      if (!memberOf(state, guildId, session.steamId64)) return send(res, 403, { error: 'bot_forbidden' });
      const cursor = url.searchParams.get('cursor');
      if (cursor !== null && !/^\d{1,6}$/.test(cursor)) return send(res, 400, { error: 'bot_invalid_request' });
      const from = Number(cursor ?? 0);
      const all = botPlatformOf(state).installs.get(guildId) ?? [];
      const next = from + BOTS_PER_PAGE < all.length ? String(from + BOTS_PER_PAGE) : null;
      return send(res, 200, { items: all.slice(from, from + BOTS_PER_PAGE).map(publicInstall), nextCursor: next });
    },
  },
  {
    method: 'GET',
    pattern: /^\/api\/bot-platform\/apps\/([^/]+)\/installations\/([^/]+)\/channels\/([^/]+)\/messages\/([^/]+)\/components\/([^/]+)$/,
    handle: ({ state, req, res, cookies, params }) => {
      const found = withInstall(state, req, cookies, res, params);
      if (!found) return;
      const [channelId, messageId, componentId] = params.slice(2).map(decodeURIComponent);
      const definition = controlOf(state, found.install, channelId, messageId, componentId);
      if (!definition) return send(res, 404, { error: 'bot_not_found' });
      const { applicationId, installationId, installationVersion, tokenVersion } = found.install;
      return send(res, 200, { applicationId, installationId, installationVersion, tokenVersion, channelId, messageId, definition, definitionDigest: digestOf(definition) });
    },
  },
  {
    method: 'POST',
    pattern: /^\/api\/bot-platform\/apps\/([^/]+)\/installations\/([^/]+)\/interactions$/,
    handle: async ({ state, req, res, cookies, params }) => {
      const found = withInstall(state, req, cookies, res, params);
      if (!found) return;
      const { install, session } = found;
      if (req.headers['x-quorin-bot-portal'] !== '1') return send(res, 403, { error: 'bot_forbidden' });
      const key = String(req.headers['idempotency-key'] ?? '');
      if (!UUID.test(key)) return send(res, 400, { error: 'bot_invalid_request' });
      const receipts = botPlatformOf(state).receipts;
      const earlier = receipts.get(`${session.steamId64}:${key}`);
      if (earlier) return send(res, 200, { ...earlier, replayed: true });
      if (req.headers['x-quorin-bot-token-version'] !== String(install.tokenVersion) || req.headers['x-quorin-bot-installation-version'] !== String(install.installationVersion)) {
        return send(res, 409, { error: 'bot_context_changed' });
      }
      const body = await readJson(req);
      const values = body?.values;
      const byCommand = text(body?.command, 32) && body.messageId === undefined && body.componentId === undefined;
      const byControl = text(body?.messageId, 64) && text(body?.componentId, 64) && body.command === undefined;
      if (!text(body?.channelId, 64) || !(byCommand || byControl) || values === null || typeof values !== 'object' || Array.isArray(values)) {
        return send(res, 400, { error: 'bot_invalid_request' });
      }
      const refused = channelRefusal(state, install, session.steamId64, body.channelId);
      if (refused) return send(res, refused[0], { error: refused[1] });
      const definition = byCommand ? commandOf(state, install, body.command) : controlOf(state, install, body.channelId, body.messageId, body.componentId);
      if (!definition) return send(res, 404, { error: 'bot_not_found' });
      if (digestOf(definition) !== body.definitionDigest) return send(res, 409, { error: 'bot_definition_changed' });
      const receipt = { id: randomUUID(), installationId: install.installationId, installationVersion: install.installationVersion, tokenVersion: install.tokenVersion, channelId: body.channelId, expiresIn: 900, replied: false, replayed: false };
      receipts.set(`${session.steamId64}:${key}`, receipt);
      const called = byCommand ? { command: body.command } : { messageId: body.messageId, componentId: body.componentId };
      void deliverInstallEvent(state, install, {
        event: 'interaction.created',
        channelId: body.channelId,
        resourceId: receipt.id,
        data: { interactionId: receipt.id, guildId: install.guildId, channelId: body.channelId, userId: session.steamId64, ...called, values },
      });
      if (byCommand) return send(res, 200, receipt);
      answerPress(state, install, { channelId: body.channelId, componentId: body.componentId, values, receiptId: receipt.id }, session.steamId64);
      return send(res, 200, receipt);
    },
  },
];

export const botPlatformPatterns = [...botAppPatterns, ...botInstallPatterns, ...botCommandPatterns, ...botWebhookPatterns, ...pressPatterns];
