// "POST /api/guilds/{id}/invite-check": which of the given people cannot be invited to the server.
// A member with the right to invite asks; people the stand does not know cannot be invited.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { PERM, refusalOf } from '../guildRights.js';

const IDS_MAX = 500;

export const inviteCheckPatterns = [
  {
    method: 'POST',
    pattern: /^\/api\/guilds\/([^/]+)\/invite-check$/,
    handle: async ({ state, req, res, cookies, params }) => {
      const session = signedIn(state, req, cookies, res);
      if (!session) return;
      const body = await readJson(req);
      const guild = state.guilds.get(decodeURIComponent(params[0]));
      if (!guild) return send(res, 404, { error: 'not-found' });
      if (!guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' });
      const refusal = refusalOf(guild, session.steamId64, { bits: PERM.CREATE_INVITE });
      if (refusal) return send(res, 403, { error: refusal });
      const ids = body?.ids;
      if (!Array.isArray(ids) || ids.length > IDS_MAX || !ids.every((id) => typeof id === 'string' && id.length <= 64)) return send(res, 400, { error: 'bad-request' });
      return send(res, 200, { нельзя: ids.filter((id) => !state.accounts.has(id)) });
    },
  },
];
