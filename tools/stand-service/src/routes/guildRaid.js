// A server's raid guard: raised by a test as the service's detector would, shown in the server's
// read, and lifted by a manager. A guard already ended answers 409 `raid-not-active`; a lift keeps
// the detector quiet for half an hour and tells every member by "guild:raid".
import { readJson, send } from '../http.js';
import { audit, managed, tellMembers } from '../guildManage.js';
import { PERM } from '../guildRights.js';

const QUIET_MS = 30 * 60_000;

/** The guard while it lasts, as the server's read carries it. */
export const liveRaid = (guild) => (guild.raid && guild.raid.until > Date.now() ? guild.raid : null);

const liftRaid = managed('DELETE', /^\/api\/guilds\/([^/]+)\/raid$/, PERM.MANAGE_GUILD, ({ state, res, guild, me }) => {
  if (!liveRaid(guild)) return send(res, 409, { error: 'raid-not-active' });
  guild.raid = null;
  const quietUntil = Date.now() + QUIET_MS;
  audit(state, guild, me, 'raid:lift');
  tellMembers(state, guild, { t: 'guild:raid', d: { guildId: guild.id, until: null, reason: null, by: state.accounts.get(me)?.name ?? me, byId: me } });
  return send(res, 200, { quietUntil });
});

export const guildRaidPatterns = [liftRaid];

// {guildId, until (ms), reason}: the detector raising the guard.
export const guildRaidSeedRoutes = {
  'POST /__stand/guild-raid': async ({ state, req, res }) => {
    const body = (await readJson(req)) ?? {};
    const guild = state.guilds.get(body.guildId);
    if (!guild || !Number.isFinite(body.until)) return send(res, 400, { error: 'bad-request' });
    guild.raid = { until: body.until, reason: body.reason === 'fresh' ? 'fresh' : 'burst' };
    tellMembers(state, guild, { t: 'guild:raid', d: { guildId: guild.id, ...guild.raid, by: null, byId: null } });
    return send(res, 200, { ok: true });
  },
};
