// The account's own looks and its look on each server: "/api/me/frame", "nameplate", "name-style",
// "/api/cosmetics/shelf", "/api/guilds/{id}/members/me/look", and the compact cards of
// "/api/users/profile-previews". Each item must exist, be open to the person's level and, unless it
// is already worn, still be on the shelf; a server look needs the member's level, no timeout, and
// its own flag for each decoration.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { deskOf } from '../adminDesk.js';
import { identityClosed, refuseIdentity } from '../identityLock.js';
import { PERM, holdsInGuild, timeoutUntil } from '../guildRights.js';
import { уровеньСЛьготой } from '../../web-shared/personLevel.js';
import { возможностьДоступна } from '../../web-shared/capabilities.js';
import { ПОЛЯ_ОБЛИКА_СЕРВЕРА } from '../../web-shared/serverLook.js';
import { отказПравкиОблика, рамкаДоступна, рамкаСуществует, подложкаДоступна, подложкаСуществует, стильНикаДоступен, стильНикаСуществует, разобратьСтильНика, вещьИзЗначения } from '../../web-shared/looks/index.js';
import { profileShareBodySchema } from '../../web-shared/wire/profileShare.js';
import { ownPicture } from './uploads.js';

const levelOf = (account) => уровеньСЛьготой(account.level, account.levelUntil, Date.now());
const shelfOf = (state) => deskOf(state).shelf ?? [];
const offShelf = (state, kind, item) => shelfOf(state).some((entry) => entry.вид === kind && entry.вещь === item);

/** The shelf items a nick style is made of. */
const styleItems = (text) => {
  const style = разобратьСтильНика(text);
  return style ? [['nameFont', style.шрифт], ['nameEffect', style.эффект], ['namePalette', вещьИзЗначения('namePalette', style.палитра)]] : [];
};

const LOOKS = {
  frame: { path: '/api/me/frame', field: 'frame', exists: рамкаСуществует, open: рамкаДоступна, unknown: 'unknown-frame', locked: 'frame-locked', items: (key) => [['frame', key]] },
  nameplate: { path: '/api/me/nameplate', field: 'nameplate', exists: подложкаСуществует, open: подложкаДоступна, unknown: 'unknown-nameplate', locked: 'nameplate-locked', items: (key) => [['nameplate', key]] },
  nameStyle: { path: '/api/me/name-style', field: 'nameStyle', exists: стильНикаСуществует, open: стильНикаДоступен, unknown: 'unknown-name-style', locked: 'name-style-locked', items: styleItems },
};

const accountOf = (state, req, res, cookies) => {
  const session = signedIn(state, req, cookies, res);
  return session ? (state.accounts.get(session.steamId64) ?? (send(res, 401, { error: 'unauthorized' }), null)) : null;
};

const wear = (look) => ({
  method: 'PUT',
  pattern: new RegExp(`^${look.path}$`),
  handle: async ({ state, req, res, cookies }) => {
    const account = accountOf(state, req, res, cookies);
    if (!account) return;
    const body = await readJson(req);
    const value = body?.[look.field];
    if (body === null || typeof body !== 'object' || (value !== null && (typeof value !== 'string' || value.length > 64))) return send(res, 400, { error: 'bad-request' });
    if (value !== null && value !== account[look.field]) {
      if (identityClosed(account)) return refuseIdentity(res);
      if (!look.exists(value)) return send(res, 400, { error: look.unknown });
      if (!look.open(value, levelOf(account))) return send(res, 403, { error: look.locked });
      if (look.items(value).some(([kind, item]) => offShelf(state, kind, item))) return send(res, 403, { error: 'item-off-shelf' });
    }
    if (value === null) delete account[look.field];
    else account[look.field] = value;
    state.save();
    return send(res, 200, { [look.field]: value });
  },
});

const shelf = {
  method: 'GET',
  pattern: /^\/api\/cosmetics\/shelf$/,
  handle: ({ state, req, res, cookies }) => {
    if (!signedIn(state, req, cookies, res)) return;
    return send(res, 200, { снято: shelfOf(state).map(({ вид, вещь }) => ({ вид, вещь })) });
  },
};

/** What the member may set on this server, as the service decides it. */
function rightsOf(guild, account) {
  const level = levelOf(account);
  const look = timeoutUntil(guild, account.steamId64) === null && возможностьДоступна('профиль на каждом сервере', level);
  const perk = (key) => look && возможностьДоступна(key, level);
  return {
    look,
    frame: perk('рамка аватара'),
    nameplate: perk('подложка имени'),
    nameStyle: perk('стиль ника'),
    decor: perk('фон карточки профиля'),
    nickname: holdsInGuild(guild, account.steamId64, PERM.CHANGE_NICKNAME),
  };
}

const lookAnswer = (guild, account) => ({
  guildId: guild.id,
  look: Object.fromEntries(ПОЛЯ_ОБЛИКА_СЕРВЕРА.map((field) => [field, guild.looks?.[account.steamId64]?.[field] ?? null])),
  nickname: guild.nicknames?.[account.steamId64] ?? null,
  can: rightsOf(guild, account),
});

const LIMITS = { bio: 300, pronouns: 40 };
const PICTURES = ['avatar', 'banner'];
const validLook = (body) =>
  body !== null && typeof body === 'object' && !Array.isArray(body) &&
  Object.entries(body).every(([field, value]) => ПОЛЯ_ОБЛИКА_СЕРВЕРА.includes(field) && (value === null || (typeof value === 'string' && value.length <= (LIMITS[field] ?? 64))));

const ownLook = (method) => ({
  method,
  pattern: /^\/api\/guilds\/([^/]+)\/members\/me\/look$/,
  handle: async ({ state, req, res, cookies, params }) => {
    const account = accountOf(state, req, res, cookies);
    if (!account) return;
    const guild = state.guilds.get(decodeURIComponent(params[0]));
    if (!guild?.members.has(account.steamId64)) return send(res, 404, { error: 'not-a-member' });
    if (method === 'GET') return send(res, 200, lookAnswer(guild, account));
    const body = await readJson(req);
    if (!validLook(body)) return send(res, 400, { error: 'bad-request' });
    const setting = Object.values(body).some((value) => value !== null);
    if (setting && timeoutUntil(guild, account.steamId64) !== null) return send(res, 403, { error: 'timed-out' });
    if (setting && identityClosed(account)) return refuseIdentity(res);
    // A server avatar or banner must be a picture the member uploaded, as on the account profile.
    if (PICTURES.some((field) => typeof body[field] === 'string' && !ownPicture(state, body[field], account.steamId64))) return send(res, 400, { error: 'bad-request' });
    const refusal = отказПравкиОблика(body, levelOf(account));
    if (refusal) return send(res, 403, { error: refusal });
    const next = { ...guild.looks?.[account.steamId64] };
    for (const [field, value] of Object.entries(body)) {
      if (value === null) delete next[field];
      else next[field] = value;
    }
    const looks = { ...guild.looks };
    if (Object.keys(next).length === 0) delete looks[account.steamId64];
    else looks[account.steamId64] = next;
    guild.looks = looks;
    state.save();
    return send(res, 200, lookAnswer(guild, account));
  },
});

// The compact cards: at most 40 reads a minute for each reader, then 429 with the wait.
const PREVIEW_BUDGET = 40;
const MINUTE = 60_000;
const previewReads = new WeakMap();
const cardUser = (account) => ({
  steamId64: account.steamId64, name: account.name, avatar: account.avatar ?? null, username: account.username ?? null,
  frame: account.frame ?? null, nameStyle: account.nameStyle ?? null, badge: account.badge ?? null, guildTag: account.guildTag ?? null,
});
const APPEARANCE = ['banner', 'bannerColor', 'profileBg', 'profileEffect', 'profileFrame'];

const previews = {
  method: 'POST',
  pattern: /^\/api\/users\/profile-previews$/,
  handle: async ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const now = Date.now();
    const reads = (previewReads.get(state) ?? new Map()).set(session.steamId64, [...(previewReads.get(state)?.get(session.steamId64) ?? [])].filter((at) => now - at < MINUTE));
    previewReads.set(state, reads);
    const mine = reads.get(session.steamId64);
    if (mine.length >= PREVIEW_BUDGET) return send(res, 429, { error: 'too-fast', retryAfterMs: MINUTE - (now - mine[0]) });
    mine.push(now);
    const parsed = profileShareBodySchema.safeParse(await readJson(req));
    if (!parsed.success) return send(res, 400, { error: 'bad-request' });
    const cards = parsed.data.ids.map((id) => {
      const account = state.accounts.get(id);
      if (!account || account.deletedAt) return { id, state: 'unavailable' };
      const settings = account.settings ?? {};
      const appearance = Object.fromEntries(APPEARANCE.map((key) => [key, typeof settings[key] === 'string' && settings[key] !== '' ? settings[key] : null]));
      return { id, state: 'full', user: cardUser(account), appearance };
    });
    return send(res, 200, { cards });
  },
};

export const profileLookPatterns = [...Object.values(LOOKS).map(wear), shelf, ownLook('GET'), ownLook('PATCH'), previews];
