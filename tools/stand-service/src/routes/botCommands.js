// The member's side of a bot's commands: the commands an installed bot registered, as a page for
// one channel with each definition's digest, and the receipt of an earlier call read by its key,
// so that a call whose answer was lost is settled without being sent again.
import { send } from '../http.js';
import { botAppsOf } from '../botApps.js';
import { botPlatformOf, digestOf, installationOf } from '../botPlatform.js';
import { can, channelMask, PERM } from '../guildRights.js';
import { signedInSession as signedIn } from './auth.js';

const WEATHER_COMMANDS = [{ name: 'weather', description: 'Прогноз на сегодня', options: [{ name: 'city', description: 'Город', type: 'string', required: true }] }];

// The commands its application registered, else those the seeded installation carries.
const commandsOf = (state, install) => botAppsOf(state).get(install.applicationId)?.commands.items ?? install.commands ?? WEATHER_COMMANDS;

/** The definition of one command the installed bot registered, or null. */
export function commandOf(state, install, name) {
  return commandsOf(state, install).find((command) => command.name === name) ?? null;
}

function memberInstall(state, req, cookies, res, params) {
  const session = signedIn(state, req, cookies, res);
  if (!session) return null;
  const install = installationOf(state, params[0], params[1]);
  if (!install || state.guilds.get(install.guildId)?.members.has(session.steamId64) !== true) {
    send(res, 404, { error: 'bot_not_found' });
    return null;
  }
  return { session, install };
}

export const botCommandPatterns = [
  {
    // The channels a command may name: the bot's reach (every chat channel when it was given none),
    // only those the member sees.
    method: 'GET',
    pattern: /^\/api\/bot-platform\/apps\/([0-9a-f-]{36})\/installations\/([0-9a-f-]{36})\/channels\/([^/]+)\/reference-channels$/,
    handle: ({ state, req, res, cookies, params }) => {
      const found = memberInstall(state, req, cookies, res, params);
      if (!found) return;
      const { install, session } = found;
      const guild = state.guilds.get(install.guildId);
      const reach = install.channelIds?.length ? new Set(install.channelIds) : null;
      const items = (guild.channels ?? [])
        .filter((channel) => (channel.type === 'text' || channel.type === 'voice') && (reach === null || reach.has(channel.id)) && can(channelMask(guild, session.steamId64, channel.id) ?? 0, PERM.VIEW_CHANNEL))
        .slice(0, 100)
        .map((channel) => ({ id: channel.id, name: channel.name }));
      send(res, 200, { applicationId: install.applicationId, installationId: install.installationId, channelId: decodeURIComponent(params[2]), items });
    },
  },
  {
    method: 'GET',
    pattern: /^\/api\/bot-platform\/apps\/([0-9a-f-]{36})\/installations\/([0-9a-f-]{36})\/channels\/([^/]+)\/commands$/,
    handle: ({ state, req, res, cookies, params }) => {
      const found = memberInstall(state, req, cookies, res, params);
      if (!found) return;
      const { install } = found;
      const channelId = decodeURIComponent(params[2]);
      const items = commandsOf(state, install).slice(0, 10).map((definition) => ({ definition, definitionDigest: digestOf(definition) }));
      send(res, 200, { applicationId: install.applicationId, installationId: install.installationId, installationVersion: install.installationVersion, tokenVersion: install.tokenVersion, channelId, items, nextCursor: null });
    },
  },
  {
    method: 'GET',
    pattern: /^\/api\/bot-platform\/apps\/([0-9a-f-]{36})\/installations\/([0-9a-f-]{36})\/interactions\/receipt\/([0-9a-f-]{36})$/,
    handle: ({ state, req, res, cookies, params }) => {
      const found = memberInstall(state, req, cookies, res, params);
      if (!found) return;
      const receipt = botPlatformOf(state).receipts.get(`${found.session.steamId64}:${params[2]}`);
      if (!receipt || receipt.installationId !== found.install.installationId) return send(res, 404, { error: 'bot_not_found' });
      send(res, 200, { ...receipt, replayed: true });
    },
  },
];
