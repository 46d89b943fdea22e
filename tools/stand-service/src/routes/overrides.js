// Rules of a channel or category for roles and people: read whole, written one target at a time
// against the rule the writer last saw (`expected`), so another manager's edit is refused, not lost.
// Each write is checked against the writer's own mask in that place and their rank; reads of the
// server then follow the saved rules, and members whose masks moved are told.
import { audit } from '../guildManage.js';
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { setChannelOverrideBody } from '../../web-shared/wire/guilds.js';
import { EVERYONE_ROLE_ID, touchedBits } from '../../web-shared/permissionBits.js';
import { ALL_PERMISSIONS, PERM, beyond, can, channelMask, channelMasks, channelPermsFrame, guildMask, outranks, rankIn } from '../guildRights.js';

const RULES_MAX = 50;

function placeOf(state, scope, id) {
  for (const guild of state.guilds.values()) {
    const list = scope === 'channels' ? guild.channels : guild.categories;
    if ((list ?? []).some((item) => item.id === id)) return guild;
  }
  return null;
}

/** The caller's mask where the rule applies: a channel's own, a category's the server-wide one. */
function maskThere(guild, userId, scope, id) {
  const mask = scope === 'channels' ? channelMask(guild, userId, id) : guildMask(guild, userId);
  return mask !== null && can(mask, PERM.ADMIN) ? ALL_PERMISSIONS : mask;
}

function managerIn(state, req, res, cookies, scope, rawId) {
  const session = signedIn(state, req, cookies, res);
  if (!session) return null;
  const id = decodeURIComponent(rawId);
  const guild = placeOf(state, scope, id);
  if (!guild) return send(res, 404, { error: 'not-found' }), null;
  const me = session.steamId64;
  const mask = maskThere(guild, me, scope, id);
  if (mask === null) return send(res, 403, { error: 'forbidden' }), null;
  if (!can(mask, PERM.MANAGE_CHANNELS)) return send(res, 403, { error: 'missing-permission' }), null;
  return { guild, id, me, mask };
}

const readRules = {
  method: 'GET',
  pattern: /^\/api\/(channels|categories)\/([^/]+)\/overrides$/,
  handle: ({ state, req, res, cookies, params }) => {
    const place = managerIn(state, req, res, cookies, params[0], params[1]);
    if (!place) return;
    return send(res, 200, { overrides: place.guild.overwrites?.[place.id] ?? [] });
  },
};

/** A rule on a person asks the same rank above them that a rule on a role asks above the role; one's own rule asks none. */
function refusal(guild, me, mask, target, rule, expected) {
  if (beyond(touchedBits(rule, expected ?? undefined), mask)) return 'beyond-your-permissions';
  if (target.id === EVERYONE_ROLE_ID && target.type === 'role') return can(guildMask(guild, me), PERM.MANAGE_ROLES) ? null : 'needs-manage-roles';
  const mine = rankIn(guild, me);
  if (target.type === 'member') return target.id === me || outranks(mine, rankIn(guild, target.id)) ? null : 'outranked';
  const role = (guild.roles ?? []).find((item) => item.id === target.id);
  return mine.owner || role.position < mine.topRole ? null : 'outranked';
}

const writeRule = {
  method: 'PUT',
  pattern: /^\/api\/(channels|categories)\/([^/]+)\/overrides\/(role|member)\/([^/]+)$/,
  handle: async ({ state, req, res, cookies, params }) => {
    const body = setChannelOverrideBody.safeParse(await readJson(req));
    const place = managerIn(state, req, res, cookies, params[0], params[1]);
    if (!place) return;
    if (!body.success) return send(res, 400, { error: 'bad-request' });
    const { guild, id, me, mask } = place;
    const target = { type: params[2], id: decodeURIComponent(params[3]) };
    const known = target.type === 'member' ? guild.members.has(target.id) : target.id === EVERYONE_ROLE_ID || (guild.roles ?? []).some((role) => role.id === target.id);
    if (!known) return send(res, 404, { error: 'not-found' });
    const list = guild.overwrites?.[id] ?? [];
    const index = list.findIndex((item) => item.targetType === target.type && item.targetId === target.id);
    const stored = index >= 0 ? { allow: list[index].allow, deny: list[index].deny } : null;
    const expected = body.data.expected ?? null;
    if (JSON.stringify(stored) !== JSON.stringify(expected && { allow: expected.allow, deny: expected.deny })) return send(res, 409, { error: 'override-conflict' });
    const rule = { allow: body.data.allow, deny: body.data.deny };
    const why = refusal(guild, me, mask, target, rule, expected);
    if (why) return send(res, 403, { error: why });
    const empty = rule.allow === 0 && rule.deny === 0;
    if (!empty && index < 0 && list.length >= RULES_MAX) return send(res, 400, { error: 'too-many-overrides', max: RULES_MAX });
    const entry = { targetType: target.type, targetId: target.id, ...rule };
    const next = empty ? list.filter((_, at) => at !== index) : index >= 0 ? list.map((item, at) => (at === index ? entry : item)) : [...list, entry];
    const before = new Map([...guild.members].map((member) => [member, JSON.stringify(channelMasks(guild, member))]));
    guild.overwrites = { ...guild.overwrites, [id]: next };
    for (const member of guild.members) {
      if (JSON.stringify(channelMasks(guild, member)) !== before.get(member)) state.gatewayServer.push(channelPermsFrame(guild, member), member);
    }
    const where = params[0] === 'channels' ? (guild.channels ?? []).find((item) => item.id === id) : (guild.categories ?? []).find((item) => item.id === id);
    audit(state, guild, me, params[0] === 'channels' ? 'channel:overrides-update' : 'category:overrides-update', { type: params[0] === 'channels' ? 'channel' : 'category', id, name: where?.name ?? null });
    return send(res, 200, { ok: true, ...rule });
  },
};

export const overridePatterns = [readRules, writeRule];
