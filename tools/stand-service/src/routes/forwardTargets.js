// "/api/me/forward-targets": the text and voice channels of the caller's servers that a message can
// be forwarded to, with their servers.
import { send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';

export const forwardTargetPatterns = [
  {
    method: 'GET',
    pattern: /^\/api\/me\/forward-targets$/,
    handle: ({ state, req, res, cookies }) => {
      const session = signedIn(state, req, cookies, res);
      if (!session) return;
      const guilds = [...state.guilds.values()].filter((guild) => guild.members.has(session.steamId64));
      const channels = guilds.flatMap((guild) =>
        (guild.channels ?? [])
          .filter((channel) => channel?.type === 'text' || channel?.type === 'voice')
          .map((channel) => ({ id: channel.id, guildId: guild.id, name: channel.name, guildName: guild.name, ...(channel.nsfw ? { nsfw: true } : {}), ...(channel.type === 'voice' ? { voice: true } : {}) })),
      );
      return send(res, 200, { channels, guilds: guilds.map((guild) => ({ id: guild.id, name: guild.name })) });
    },
  },
];
