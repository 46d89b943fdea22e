// How people come into a server, as its managers change it: the join settings under a revision (a
// save based on an older one is 409 `conflict`), the short invite address (format and reserved words
// by the page's own rule, `vanity-taken`, `vanity-level` below the third boost level), and the public
// widget data. Onboarding answers may only hand out existing roles without managers' rights.
import { createRequire } from 'node:module';
import { send } from '../http.js';
import { managed } from '../guildManage.js';
import { PERM, holdsInGuild } from '../guildRights.js';
import { listedProfileOf } from './guildIdentity.js';

const require = createRequire(import.meta.url);
const { guildJoinSettingsEditSchema, DEFAULT_GUILD_JOIN_SETTINGS, vanityRefusal } = require('../../web-shared/wire/index.js');
const { ONBOARDING_FORBIDDEN_PERMS, maskAnd } = require('../../web-shared/permissionBits.js');

const WEEK_MS = 7 * 86_400_000;
const VANITY_LEVEL = 'буст 3';

const settingsOf = (guild) => ({ ...DEFAULT_GUILD_JOIN_SETTINGS, ...guild.joinSettings });

function discoveryBlockers(guild) {
  const blockers = [];
  const born = Date.parse(guild.createdAt ?? '');
  if (Number.isFinite(born) && Date.now() - born < WEEK_MS) blockers.push('too-young');
  if (guild.members.size < 5) blockers.push('too-small');
  const profile = listedProfileOf(guild);
  if (!profile.description) blockers.push('no-description');
  if (profile.private) blockers.push('private-profile');
  return blockers;
}

export function joinAdminView(guild) {
  return {
    settings: settingsOf(guild),
    revision: guild.joinRevision ?? 0,
    vanity: guild.vanity ?? null,
    vanityAllowed: guild.level === VANITY_LEVEL,
    discoveryBlockers: discoveryBlockers(guild),
    pendingRequests: (guild.joinRequests ?? []).filter((request) => request.status === 'pending').length,
  };
}

/** Why the onboarding answers may not hand out their roles, or null. */
function onboardingRefusal(guild, settings) {
  const roles = new Map((guild.roles ?? []).map((role) => [role.id, role]));
  for (const option of settings.onboarding.flatMap((question) => question.options)) {
    for (const id of option.roleIds) {
      const role = roles.get(id);
      if (!role) return 'onboarding-role-missing';
      if (maskAnd(role.permissions, ONBOARDING_FORBIDDEN_PERMS) !== 0) return 'onboarding-role-unsafe';
    }
  }
  return null;
}

function tellManagers(state, guild) {
  for (const id of guild.members) if (holdsInGuild(guild, id, PERM.MANAGE_GUILD)) state.gatewayServer.push({ t: 'join-settings:changed', d: { guildId: guild.id } }, id);
}

const readSettings = managed('GET', /^\/api\/guilds\/([^/]+)\/join-settings$/, PERM.MANAGE_GUILD, ({ res, guild }) => send(res, 200, joinAdminView(guild)));

const saveSettings = managed('PUT', /^\/api\/guilds\/([^/]+)\/join-settings$/, PERM.MANAGE_GUILD, ({ state, res, guild, body }) => {
  const edit = guildJoinSettingsEditSchema.safeParse(body);
  if (!edit.success) return send(res, 400, { error: 'invalid' });
  if (edit.data.revision !== (guild.joinRevision ?? 0)) return send(res, 409, { error: 'conflict' });
  const { settings } = edit.data;
  const refusal = onboardingRefusal(guild, settings);
  if (refusal) return send(res, 400, { error: refusal });
  if (settings.discoverable && !settingsOf(guild).discoverable && discoveryBlockers(guild).length > 0) return send(res, 400, { error: 'discovery-blocked' });
  guild.joinSettings = settings;
  guild.joinRevision = (guild.joinRevision ?? 0) + 1;
  tellManagers(state, guild);
  return send(res, 200, joinAdminView(guild));
});

const takeVanity = managed('PUT', /^\/api\/guilds\/([^/]+)\/vanity$/, PERM.MANAGE_GUILD, ({ state, res, guild, body }) => {
  const code = typeof body?.code === 'string' ? body.code.trim().toLowerCase() : '';
  const refusal = vanityRefusal(code);
  if (refusal) return send(res, 400, { error: refusal });
  if (guild.level !== VANITY_LEVEL) return send(res, 403, { error: 'vanity-level' });
  if ([...state.guilds.values()].some((other) => other !== guild && other.vanity?.code === code)) return send(res, 409, { error: 'vanity-taken' });
  guild.vanity = { code, uses: guild.vanity?.code === code ? guild.vanity.uses : 0, lapsesAt: null };
  return send(res, 200, joinAdminView(guild));
});

const dropVanity = managed('DELETE', /^\/api\/guilds\/([^/]+)\/vanity$/, PERM.MANAGE_GUILD, ({ res, guild }) => {
  guild.vanity = null;
  return send(res, 200, joinAdminView(guild));
});

// Anyone may read an open widget; it names no members.
const widget = {
  method: 'GET',
  pattern: /^\/api\/guilds\/([^/]+)\/widget\.json$/,
  handle: ({ state, res, params }) => {
    const guild = state.guilds.get(decodeURIComponent(params[0]));
    if (!guild || !settingsOf(guild).widget) return send(res, 404, { error: 'widget-disabled' });
    return send(res, 200, { id: guild.id, name: guild.name, presenceCount: guild.online ?? 0 });
  },
};

export const joinSettingsPatterns = [readSettings, saveSettings, takeVanity, dropVanity, widget];
