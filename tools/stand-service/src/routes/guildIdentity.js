// "/api/guilds/{id}/…" of a server's public face: its tag with revision, rename pause and level
// perks, its profile with revision and pictures judged by their bytes, and the public card.
import { randomBytes } from 'node:crypto';
import { createRequire } from 'node:module';
import { readBytes, send } from '../http.js';
import { holdsInGuild, PERM } from '../guildRights.js';
import { aboutGuild, audit } from '../guildManage.js';
import { signedInSession } from './auth.js';
import { standNow } from './guildInvites.js';
import { formFile, keepPicture, pictureSize } from './uploads.js';

const require = createRequire(import.meta.url);
const wire = require('../../web-shared/wire/index.js');
const rules = require('../../web-shared/guildTagRules.js');
const { УРОВНИ_СЕРВЕРА } = require('../../web-shared/ceilings.js');

const MAX_REVISION = 2 ** 31 - 1;
const mayDress = (guild, me) => holdsInGuild(guild, me, PERM.MANAGE_GUILD) || holdsInGuild(guild, me, PERM.MANAGE_APPEARANCE);

/** A route for whoever manages the server or its looks. */
const managed = (method, pattern, handle) =>
  aboutGuild(method, pattern, handle, (guild, me) => {
    if (!guild.members.has(me)) return { status: 403, error: 'forbidden' };
    return mayDress(guild, me) ? null : { status: 403, error: 'missing-permission' };
  });
const levelOf = (guild) => guild.level ?? 'без буста';
const levelIndex = (guild) => УРОВНИ_СЕРВЕРА.indexOf(levelOf(guild));
const iso = (ms) => (ms === null || ms === undefined ? null : new Date(ms).toISOString());

// ---- tag

const tagOf = (guild) => (guild.tag ??= { config: null, revision: 1, identityVersion: 1, moderated: false, renamedAt: null, suspendedAt: null });

function tagSettings(state, guild) {
  const tag = tagOf(guild);
  const renameAfter = tag.renamedAt === null ? null : tag.renamedAt + rules.GUILD_TAG_LIMITS.renameMs;
  return {
    guildId: guild.id,
    config: tag.config,
    revision: tag.revision,
    identityVersion: tag.identityVersion,
    moderated: tag.moderated,
    eligible: rules.guildTagLevelEligible(levelOf(guild)),
    level: levelOf(guild),
    renameAfter: renameAfter !== null && renameAfter > standNow(state) ? iso(renameAfter) : null,
    suspendedAt: iso(tag.suspendedAt),
  };
}

/** A decoration above the server's level; a saved one may stay as it is. */
function lockedPerk(config, saved, guild) {
  const index = levelIndex(guild);
  const kept = (field) => saved !== null && saved[field] === config[field];
  if (!rules.guildTagIconOpen(config.icon, levelOf(guild)) && !kept('icon')) return true;
  if (config.accent !== null && index < rules.GUILD_TAG_PERK_LEVELS.accent && !kept('accent')) return true;
  if (config.font !== 'обычный' && index < rules.GUILD_TAG_PERK_LEVELS.font && !kept('font')) return true;
  const lettersLevel = { plain: 0, tinted: rules.GUILD_TAG_PERK_LEVELS.tinted, gradient: rules.GUILD_TAG_PERK_LEVELS.letters }[config.letters];
  return index < lettersLevel && !kept('letters');
}

/** The public tag a member of this server may wear, or null while it is off. */
export function publicTagOf(guild) {
  const tag = guild.tag;
  if (!tag?.config?.enabled || tag.moderated || tag.suspendedAt !== null || !rules.guildTagLevelEligible(levelOf(guild))) return null;
  return { guildId: guild.id, identityVersion: tag.identityVersion, revision: tag.revision, config: wire.публичныйВидТега(rules.guildTagLook(tag.config, levelOf(guild))) };
}

/** The worn tag on the person's public record follows their choice and the server's current look. */
function refreshWornTags(state, guild) {
  for (const id of guild.members) {
    const account = state.accounts.get(id);
    if (account?.tagChoice?.choice?.guildId !== guild.id) continue;
    const tag = publicTagOf(guild);
    account.guildTag = tag && tag.identityVersion === account.tagChoice.choice.identityVersion ? tag : null;
  }
}

const saveTag = managed('PUT', /^\/api\/guilds\/([^/]+)\/tag$/, ({ state, res, guild, me, body }) => {
  const edit = wire.guildTagEditSchema.safeParse(body);
  if (!edit.success) return send(res, 400, { error: 'bad-request', message: edit.error.issues[0]?.message });
  const tag = tagOf(guild);
  const { config, expectedRevision } = edit.data;
  if (expectedRevision !== tag.revision) return send(res, 409, { error: 'guild-tag-conflict' });
  if (tag.revision >= MAX_REVISION) return send(res, 409, { error: 'guild-tag-version-exhausted' });
  if (config.enabled && (tag.moderated || !rules.guildTagLevelEligible(levelOf(guild)))) return send(res, 400, { error: 'guild-tag-unavailable' });
  if (lockedPerk(config, tag.config, guild)) return send(res, 400, { error: 'guild-tag-perk-locked' });
  const renamed = tag.config !== null && tag.config.text !== config.text;
  const now = standNow(state);
  if (renamed && tag.renamedAt !== null && now < tag.renamedAt + rules.GUILD_TAG_LIMITS.renameMs) return send(res, 400, { error: 'guild-tag-rename-too-soon' });
  if (renamed) {
    tag.renamedAt = now;
    tag.identityVersion = Math.min(tag.identityVersion + 1, MAX_REVISION);
  } else if (tag.config === null) tag.renamedAt = now;
  Object.assign(tag, { config, revision: tag.revision + 1 });
  refreshWornTags(state, guild);
  audit(state, guild, me, 'guild-tag:update');
  return send(res, 200, { tag: tagSettings(state, guild) });
});

/** Settles a write whose answer was lost: its revision is retired, so the lost request can never land later. */
function retired(record, body, res, conflict) {
  const asked = wire.guildTagResolveSchema.safeParse(body);
  if (!asked.success) return send(res, 400, { error: 'bad-request' }), null;
  const expected = asked.data.expectedRevision;
  if (expected > record.revision) return send(res, 409, { error: conflict }), null;
  if (expected === record.revision) record.revision = Math.min(record.revision + 1, MAX_REVISION);
  return expected;
}

const resolveTag = managed('POST', /^\/api\/guilds\/([^/]+)\/tag\/resolve$/, ({ state, res, guild, body }) => {
  const retiredRevision = retired(tagOf(guild), body, res, 'guild-tag-conflict');
  if (retiredRevision !== null) send(res, 200, { retiredRevision, tag: tagSettings(state, guild) });
});

// ---- profile

const LIMIT_BYTES = wire.GUILD_PROFILE_MEDIA.maxBytes;
const profileOf = (guild) => (guild.publicProfile ??= { ...wire.EMPTY_GUILD_PROFILE, revision: 1, pictures: new Map() });
const fieldsOf = (profile) => Object.fromEntries(Object.keys(wire.EMPTY_GUILD_PROFILE).map((key) => [key, profile[key]]));
const receiptOf = (guild, me) => ({ profile: { ...fieldsOf(profileOf(guild)), guildId: guild.id, revision: profileOf(guild).revision }, owner: guild.ownerId === me });

function entryOf(guild, me) {
  const join = guild.joinSettings ?? {};
  if (join.mode === 'apply') return (guild.joinRequests ?? []).some((request) => request.userId === me && request.status === 'pending') ? 'applied' : 'apply';
  return join.discoverable ? 'open' : 'inviteRequired';
}

/** The profile fields a stranger sees at the server's level. */
export const listedProfileOf = (guild) => wire.visibleGuildProfile(fieldsOf(profileOf(guild)), levelOf(guild));

/** Whether a stranger may walk in by the server's door: its profile is open and so is its entry. */
export const openToStrangers = (guild, me) => !profileOf(guild).private && entryOf(guild, me) === 'open';

/** Whether the server's door opens for the caller: it is not shut, and they are in it or it is open to strangers. */
export const doorOpensFor = (guild, me) => Boolean(guild) && !guild.doorClosed && (guild.members.has(me) || openToStrangers(guild, me));

function publicView(state, guild, me) {
  const profile = profileOf(guild);
  const member = guild.members.has(me);
  return {
    ...wire.visibleGuildProfile(fieldsOf(profile), levelOf(guild)),
    id: guild.id,
    name: guild.name,
    icon: guild.icon ?? null,
    level: levelOf(guild),
    boosts: guild.boosts ?? 0,
    boostRevision: String(guild.boostRevision ?? 0),
    // Seeded servers carry no founding date; the stand's day stands in for it.
    createdAt: guild.createdAt ?? iso(standNow(state)),
    member,
    revision: profile.revision,
    memberCount: guild.members.size,
    online: guild.online ?? 0,
    badge: guild.badge ?? null,
    ...(member ? {} : { entry: entryOf(guild, me) }),
  };
}

/** Only the owner opens or closes the profile; pictures must be this server's own uploads of that kind. */
function refusedPatch(guild, me, patch) {
  if (patch.private !== undefined && patch.private !== profileOf(guild).private && guild.ownerId !== me) return 'forbidden';
  const pictures = profileOf(guild).pictures;
  for (const kind of ['banner', 'animatedBanner', 'inviteSplash']) {
    const url = patch[kind];
    if (url !== undefined && url !== null && pictures.get(url) !== kind) return 'guild-profile-media-unknown';
  }
  return null;
}

const saveProfile = managed('PATCH', /^\/api\/guilds\/([^/]+)\/profile$/, ({ state, res, guild, me, body }) => {
  const edit = wire.guildProfileEditSchema.safeParse(body);
  if (!edit.success) return send(res, 400, { error: 'bad-request' });
  const profile = profileOf(guild);
  if (edit.data.expectedRevision !== profile.revision) return send(res, 409, { error: 'guild-profile-conflict', ...receiptOf(guild, me) });
  if (profile.revision >= MAX_REVISION) return send(res, 409, { error: 'guild-profile-revision-exhausted' });
  const refusal = refusedPatch(guild, me, edit.data.patch);
  if (refusal) return send(res, refusal === 'forbidden' ? 403 : 400, { error: refusal });
  const patch = Object.fromEntries(Object.entries(edit.data.patch).filter(([, value]) => value !== undefined));
  if (patch.banner !== undefined && patch.banner !== profile.banner && patch.animatedBanner === undefined) patch.animatedBanner = null;
  Object.assign(profile, patch, { revision: profile.revision + 1 });
  audit(state, guild, me, 'guild-profile:update');
  return send(res, 200, receiptOf(guild, me));
});

const resolveProfile = managed('POST', /^\/api\/guilds\/([^/]+)\/profile\/resolve$/, ({ res, guild, me, body }) => {
  const retiredRevision = retired(profileOf(guild), body, res, 'guild-profile-conflict');
  if (retiredRevision !== null) send(res, 200, { ...receiptOf(guild, me), retiredRevision });
});

const KINDS = {
  banner: { types: ['image/png', 'image/jpeg', 'image/webp', 'image/gif'], minWidth: 960, minHeight: 540 },
  // A PNG or JPEG is chosen; the client sends it framed, as WebP.
  inviteSplash: { types: ['image/png', 'image/jpeg', 'image/webp'], minWidth: 1920, minHeight: 1080 },
  animatedBanner: { types: ['image/gif', 'image/webp'], minWidth: 320, minHeight: 180 },
};
const FRAME = /^\d{1,7},\d{1,7},\d{1,7},\d{1,7}$/;

/** A picture judged by its header, never by its name or claimed type; a nonce seen before gets its first receipt. */
const uploadPicture = {
  method: 'POST',
  pattern: /^\/api\/guilds\/([^/]+)\/profile\/images\/([A-Za-z]+)$/,
  handle: async ({ state, req, res, cookies, url, params }) => {
    const session = signedInSession(state, req, cookies, res);
    if (!session) return;
    const guild = state.guilds.get(decodeURIComponent(params[0]));
    if (!guild) return send(res, 404, { error: 'not-found' });
    if (!guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' });
    if (!mayDress(guild, session.steamId64)) return send(res, 403, { error: 'missing-permission' });
    const kind = params[1];
    const rule = Object.hasOwn(KINDS, kind) ? KINDS[kind] : null;
    const nonce = url.searchParams.get('nonce') ?? '';
    if (!rule) return send(res, 404, { error: 'not-found' });
    if (!/^[0-9a-f]{32}$/.test(nonce)) return send(res, 400, { error: 'bad-nonce' });
    const profile = profileOf(guild);
    const seen = (profile.receipts ??= new Map()).get(nonce);
    if (seen) return seen.kind === kind ? send(res, 200, seen) : send(res, 409, { error: 'nonce-reused' });
    if (!wire.оформлениеОткрыто(kind, levelOf(guild))) return send(res, 403, { error: 'guild-profile-level' });
    if (kind === 'animatedBanner' && !FRAME.test(url.searchParams.get('frame') ?? '')) return send(res, 400, { error: 'bad-frame' });
    const form = formFile(req.headers['content-type'], await readBytes(req, LIMIT_BYTES + (1 << 16)));
    if (!form) return send(res, 400, { error: 'no file' });
    if (form.bytes.length > LIMIT_BYTES) return send(res, 413, { error: 'too-large' });
    const size = pictureSize(form.bytes);
    if (!size || !rule.types.includes(size.type)) return send(res, 415, { error: 'not-image' });
    if (size.width < rule.minWidth || size.height < rule.minHeight) return send(res, 400, { error: 'too-small' });
    const id = randomBytes(16).toString('hex');
    // Stills are stored at the one size; an animation at the largest 16:9 size its width allows.
    const width = kind === 'animatedBanner' ? Math.min(960, Math.floor(size.width / 16) * 16) : 1920;
    const receipt = { guildId: guild.id, nonce, kind, url: `/uploads/${id}.webp`, thumbUrl: `/uploads/${id}_t.webp`, width, height: kind === 'animatedBanner' ? (width * 9) / 16 : 1080, bytes: form.bytes.length };
    keepPicture(state, receipt.url, form.bytes, size.type);
    keepPicture(state, receipt.thumbUrl, form.bytes, size.type);
    profile.pictures.set(receipt.url, kind);
    profile.receipts.set(nonce, receipt);
    return send(res, 200, receipt);
  },
};

/** Members see the profile; strangers only an open one, and a closed one is as if there were none. */
export function sendPublicProfile(state, res, guild, me) {
  if (!guild.members.has(me) && profileOf(guild).private) return send(res, 404, { error: 'not-found' });
  return send(res, 200, { profile: publicView(state, guild, me) });
}

export const guildIdentityPatterns = [
  managed('GET', /^\/api\/guilds\/([^/]+)\/settings\/tag$/, ({ state, res, guild }) => send(res, 200, { tag: tagSettings(state, guild) })),
  saveTag,
  resolveTag,
  managed('GET', /^\/api\/guilds\/([^/]+)\/settings\/profile$/, ({ res, guild, me }) => send(res, 200, receiptOf(guild, me))),
  saveProfile,
  resolveProfile,
  uploadPicture,
];
