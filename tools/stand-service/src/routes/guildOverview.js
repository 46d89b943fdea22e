// "/api/guilds/{id}" overview: the record three settings pages share, read with its snapshot and
// changed only against the snapshot the editor started from (409 "guild-overview-conflict").
import { createRequire } from 'node:module';
import { send } from '../http.js';
import { PERM } from '../guildRights.js';
import { audit, managed, tellMembers } from '../guildManage.js';

const require = createRequire(import.meta.url);
const { guildOverviewEditBodySchema, guildOverviewSnapshot, sameGuildOverview } = require('../../web-shared/wire/index.js');

const FIELD_LABELS = {
  name: 'название',
  icon: 'значок',
  systemChannelId: 'системный канал',
  afkChannelId: 'канал для отошедших',
  afkTimeoutSecs: 'время молчания',
  memberListLabel: 'список участников',
  verification: 'кто может писать',
  boostGoal: 'цель по бустам',
  boostBarShown: 'шкала бустов',
  defaultNotificationLevel: 'уведомления по умолчанию',
};

export function overviewOf(guild) {
  return {
    name: guild.name,
    icon: guild.icon ?? null,
    systemChannelId: guild.systemChannelId ?? null,
    afkChannelId: guild.afkChannelId ?? null,
    afkTimeoutSecs: guild.afkTimeoutSecs ?? 300,
    memberListLabel: guild.memberListLabel ?? null,
    verification: guild.verification ?? 'open',
    boostGoal: guild.boostGoal ?? 0,
    boostBarShown: guild.boostBarShown ?? true,
    defaultNotificationLevel: guild.defaultNotificationLevel ?? 'all',
  };
}

const readOf = (guild) => ({ guildId: guild.id, overview: overviewOf(guild), expected: overviewOf(guild) });

export const guildOverviewPatterns = [
  managed('GET', /^\/api\/guilds\/([^/]+)\/settings\/overview$/, PERM.MANAGE_GUILD, ({ res, guild }) => send(res, 200, readOf(guild))),
  managed('PATCH', /^\/api\/guilds\/([^/]+)$/, PERM.MANAGE_GUILD, ({ state, res, guild, me, body }) => {
    // Older callers change single fields without an overview edit; the stand only confirms them.
    if (!body || typeof body !== 'object' || !('overviewEdit' in body)) return send(res, 200, { ok: true });
    const edit = guildOverviewEditBodySchema.safeParse(body);
    if (!edit.success) return send(res, 400, { error: 'bad-request' });
    const { patch, expected } = edit.data.overviewEdit;
    if (!sameGuildOverview(expected, overviewOf(guild))) return send(res, 409, { error: 'guild-overview-conflict' });
    const changed = Object.keys(patch).filter((field) => patch[field] !== undefined);
    for (const field of changed) guild[field] = patch[field];
    audit(state, guild, me, 'guild:update', { metadata: { fieldsLabel: changed.map((field) => FIELD_LABELS[field]).join(', ') } });
    const overview = guildOverviewSnapshot(overviewOf(guild));
    tellMembers(state, guild, { t: 'guild:update', d: { guildId: guild.id, ...Object.fromEntries(changed.map((field) => [field, overview[field]])) } });
    return send(res, 200, { ...readOf(guild), ok: true });
  }),
];
