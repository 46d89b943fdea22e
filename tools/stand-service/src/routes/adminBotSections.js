// The sections of a bot's card on the operators' desk: where it is installed and with which
// rights, what it may do in one channel, the messages it sent (reading them is journalled, as
// reading a person's messages is), its recent actions and its event deliveries.
import { send } from '../http.js';
import { journal } from '../adminDesk.js';
import { botAppsOf } from '../botApps.js';
import { botPlatformOf } from '../botPlatform.js';
import { botActivityOf, botDeliveriesOf, botDeskOf, recordBotActivity } from '../botDesk.js';
import { botDeskRoute, pageFrom, refuseBotCursor } from './adminBots.js';

const INSTALL_PAGE = 25;
const MESSAGE_PAGE = 10;
const ACTIVITY_PAGE = 50;
const DELIVERY_PAGE = 25;
const ACTIVITY_KINDS = { actions: () => true, roles: (entry) => entry.roleOperation !== null, refusals: (entry) => entry.policyRefusal !== null };
const APP = '/api/admin/bots/([^/]+)';
const INSTALL = `${APP}/installations/([^/]+)`;
const route = (method, path, handle) =>
  botDeskRoute(method, new RegExp(`^${path}$`), (context) => {
    const app = botAppsOf(context.state).get(context.params[0]);
    return app ? handle({ ...context, app }) : send(context.res, 404, { error: 'bot_not_found' });
  });

/** Every installation the application has or had, live ones first. */
function installsOf(state, app) {
  const live = [...botPlatformOf(state).installs].flatMap(([guildId, list]) => list.filter((item) => item.applicationId === app.id).map((item) => ({ ...item, guildId, revokedAt: null })));
  return [...live, ...botDeskOf(state).revoked.filter((item) => item.applicationId === app.id)];
}

function sentMessages(state, app, install) {
  const channels = new Set(install.channelIds);
  const versions = { installationVersion: install.installationVersion, tokenVersion: install.tokenVersion };
  const inChannels = [...state.chat.channels]
    .filter(([channelId]) => channels.has(channelId))
    .flatMap(([channelId, list]) => list.filter((message) => message.bot?.app === app.id && !message.bot.hook).map((message) => ({ message, channelId })))
    .map(({ message, channelId }) => ({
      id: message.bot.ref, channelId, ...versions, privateUserId: null, interactionId: message.bot.via?.interaction ?? null, policyRevision: null, createdAt: message.createdAt, expiresAt: null,
      body: { content: message.content ?? '', cards: message.bot.cards ?? [], components: message.bot.components ?? [] }, displayName: null, displayIcon: null,
    }));
  const replies = [...botPlatformOf(state).replies.values()]
    .filter((reply) => reply.installationId === install.installationId && botDeskOf(state).privateReplies.has(reply.id))
    .map((reply) => {
      const { userId, createdAt } = botDeskOf(state).privateReplies.get(reply.id);
      const expiresAt = new Date(Date.parse(createdAt) + reply.expiresIn * 1000).toISOString();
      return { id: reply.id, channelId: reply.channelId, installationVersion: reply.installationVersion, tokenVersion: reply.tokenVersion, privateUserId: userId, interactionId: reply.interactionId, policyRevision: reply.policyRevision, createdAt, expiresAt, body: reply.body, displayName: null, displayIcon: null };
    })
    .filter((reply) => Date.parse(reply.expiresAt) > Date.now());
  return [...inChannels, ...replies].sort((a, b) => b.createdAt.localeCompare(a.createdAt));
}

function installView(state, app, install) {
  const active = install.revokedAt === null && app.tokenActive;
  const endpoint = app.eventsUrl ? new URL(app.eventsUrl) : null;
  return {
    id: install.installationId,
    guildId: install.guildId,
    guildName: state.guilds.get(install.guildId)?.name ?? null,
    installedBy: install.installedBy,
    management: 'guild',
    permissions: install.permissions,
    readMessages: install.readMessages,
    listenVoice: install.listenVoice,
    events: install.events,
    channelIds: install.channelIds,
    roleIds: install.roleIds,
    managedRoleIds: install.managedRoleIds,
    version: install.installationVersion,
    revokedAt: install.revokedAt,
    active,
    endpointEnabled: active && endpoint !== null,
    endpointVersion: endpoint ? app.eventsVersion : null,
    endpointOrigin: endpoint?.origin ?? null,
    storedMessages: sentMessages(state, app, install).length,
    pendingDeliveries: botDeliveriesOf(state, app.id).filter((item) => item.installationId === install.installationId && (item.state === 'pending' || item.state === 'sending')).length,
  };
}

const roleNamed = (guild, id) => (guild?.roles ?? []).find((role) => role.id === id) ?? null;

function channelRights(state, app, install, channelId) {
  const guild = state.guilds.get(install.guildId);
  const channel = (guild?.channels ?? []).find((item) => item.id === channelId) ?? null;
  const rightsState = install.revokedAt !== null || !app.tokenActive ? 'disabled' : channel === null ? 'denied' : 'current';
  const effective = rightsState === 'current' ? install.permissions : 0;
  return {
    channelId,
    channelName: channel?.name ?? null,
    roles: install.roleIds.map((id) => ({ id, name: roleNamed(guild, id)?.name ?? id })),
    grantedPermissions: install.permissions,
    listenVoiceConsent: install.listenVoice,
    managedRoles: install.managedRoleIds.map((id) => {
      const role = roleNamed(guild, id);
      return { id, name: role?.name ?? null, permissions: role?.permissions ?? null, position: role?.position ?? null };
    }),
    effectivePermissions: effective,
    writePermissions: effective,
    state: rightsState,
  };
}

const installOf = (state, app, id) => installsOf(state, app).find((item) => item.installationId === id) ?? null;

export const adminBotSectionPatterns = [
  route('GET', `${APP}/installations`, ({ state, res, url, app }) => {
    const paged = pageFrom(installsOf(state, app), url, INSTALL_PAGE);
    if (!paged) return refuseBotCursor(res);
    return send(res, 200, { items: paged.page.map((install) => installView(state, app, install)), nextCursor: paged.nextCursor });
  }),
  route('GET', `${INSTALL}/permissions`, ({ state, res, url, app, params }) => {
    const install = installOf(state, app, params[1]);
    const channelId = url.searchParams.get('channelId') ?? '';
    if (!install) return send(res, 404, { error: 'bot_not_found' });
    if (!install.channelIds.includes(channelId)) return send(res, 400, { error: 'bot_invalid_request' });
    return send(res, 200, channelRights(state, app, install, channelId));
  }),
  route('GET', `${INSTALL}/messages`, ({ state, res, url, me, app, params }) => {
    const install = installOf(state, app, params[1]);
    if (!install) return send(res, 404, { error: 'bot_not_found' });
    const paged = pageFrom(sentMessages(state, app, install), url, MESSAGE_PAGE);
    if (!paged) return refuseBotCursor(res);
    const { page, nextCursor } = paged;
    journal(state, me.steamId64, 'bot.messages', 'bot', app.id, { installationId: install.installationId });
    recordBotActivity(state, app.id, me.steamId64, 'moderation.messages_viewed', { guildId: install.guildId, targetId: install.installationId });
    return send(res, 200, { sourceKind: app.kind, items: page, nextCursor });
  }),
  route('GET', `${APP}/activity`, ({ state, res, url, app }) => {
    const kind = url.searchParams.get('kind') ?? 'actions';
    if (!Object.hasOwn(ACTIVITY_KINDS, kind)) return send(res, 400, { error: 'bot_invalid_request' });
    const paged = pageFrom(botActivityOf(state, app.id).filter(ACTIVITY_KINDS[kind]), url, ACTIVITY_PAGE);
    if (!paged) return refuseBotCursor(res);
    return send(res, 200, { items: paged.page, nextCursor: paged.nextCursor });
  }),
  route('GET', `${APP}/deliveries`, ({ state, res, url, app }) => {
    const paged = pageFrom(botDeliveriesOf(state, app.id), url, DELIVERY_PAGE);
    if (!paged) return refuseBotCursor(res);
    return send(res, 200, { items: paged.page, nextCursor: paged.nextCursor });
  }),
];
