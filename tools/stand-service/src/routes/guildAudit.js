// "/api/guilds/{id}/audit": the server's log, newest first, 50 a page, filtered by action and actor,
// with the last entry's id as the cursor of the next page.
import { send } from '../http.js';
import { PERM } from '../guildRights.js';
import { managed } from '../guildManage.js';

const PAGE = 50;

export const guildAuditPatterns = [
  managed('GET', /^\/api\/guilds\/([^/]+)\/audit$/, PERM.VIEW_AUDIT_LOG, ({ res, guild, url }) => {
    const [action, actor, before] = ['action', 'actor', 'before'].map((key) => url.searchParams.get(key));
    const chosen = (guild.audit ?? []).filter((entry) => (!action || entry.action === action) && (!actor || entry.actorId === actor));
    const start = before ? chosen.findIndex((entry) => entry.id === before) + 1 : 0;
    if (before && start === 0) return send(res, 200, { entries: [], next: null });
    const entries = chosen.slice(start, start + PAGE);
    return send(res, 200, { entries, next: start + PAGE < chosen.length ? entries.at(-1).id : null });
  }),
];
