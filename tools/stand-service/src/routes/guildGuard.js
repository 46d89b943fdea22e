// "/__stand/guild-guard": a test makes one of the service's automatic guards act on a server; the
// guard writes its audit entry, with no human actor.
import { readJson, send } from '../http.js';
import { audit } from '../guildManage.js';

const GUARDS = new Set(['guard:raid', 'guard:nuke', 'guard:automod-block', 'guard:automod-timeout']);

export const guildGuardRoutes = {
  /** {guildId, action, targetId?, targetName?}: the entry as the guard writes it. */
  'POST /__stand/guild-guard': async ({ state, req, res }) => {
    const body = await readJson(req);
    const guild = typeof body?.guildId === 'string' ? state.guilds.get(body.guildId) : undefined;
    if (!guild || !GUARDS.has(body.action)) return send(res, 400, { error: 'bad-request' });
    const target = body.action.startsWith('guard:automod') ? { type: 'user', id: body.targetId ?? null, name: body.targetName ?? null } : {};
    const entry = audit(state, guild, 'system', body.action, target);
    entry.actorName = body.action.startsWith('guard:automod') ? 'Автомодерация' : 'Защита сервера';
    return send(res, 200, { ok: true, id: entry.id });
  },
};
