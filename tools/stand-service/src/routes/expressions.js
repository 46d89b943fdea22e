// "/api/…" stickers of servers, favourite GIFs, the emoji and sticker catalogues of the account and
// the servers two people share. Kept in memory per stand; servers come from the stand's own list.
import { randomBytes } from 'node:crypto';
import { createRequire } from 'node:module';
import { z } from 'zod';
import { readJson, send } from '../http.js';
import { colourOf, drawPng } from '../pictures.js';
import { sessionOf } from './auth.js';
import { gifAccessFor } from './gifService.js';
import { mayAddExpressions, mayChangeExpression, mayManageExpressions, placesOf } from '../expressionRights.js';
import { storedUpload } from './uploads.js';
import { stickerFits } from '../stickerFiles.js';

const require = createRequire(import.meta.url);
const { stickerMetaSchema } = require('../../web-shared/wire/bots.js');

const GIF_PLACES = 250;
// Exactly the fields the page sends: a new sticker's all (description and tags may be left out), a change's at least one.
const stickerBody = z.strictObject({ ...stickerMetaSchema.shape, url: z.string() });
const stickerChange = z.strictObject({ ...stickerMetaSchema.partial().shape, url: z.string().optional() });

/** The fields a change names, checked; the rules' defaults never stand in for a field it left out. */
function changedFields(body) {
  const asked = stickerChange.safeParse(body);
  const named = body && typeof body === 'object' ? Object.keys(body) : [];
  return asked.success && named.length > 0 ? Object.fromEntries(named.map((key) => [key, asked.data[key]])) : null;
}
const STICKER_PATH = /^\/uploads\/[0-9a-f]{32}\.(?:webp|png)$/;
const OWN_GIF = /^\/(?:m|uploads)\/[0-9a-f]{32}\.webp$/;
const shelves = new WeakMap();

/** Stickers by server {enabled, stickers} and favourite GIFs by account, beside the stored chat so a stand reset empties them. */
function shelfOf(state) {
  let shelf = shelves.get(state.chat);
  if (!shelf) {
    shelf = { stickers: new Map(), gifs: new Map() };
    shelves.set(state.chat, shelf);
  }
  return shelf;
}

function caller(state, req, cookies, res) {
  const session = sessionOf(state, req, cookies);
  if (session && !session.revoked) return session.steamId64;
  send(res, 401, { error: 'unauthorized' });
  return null;
}

function memberGuild(state, me, id, res) {
  const guild = state.guilds.get(decodeURIComponent(id));
  if (!guild) return send(res, 404, { error: 'not-found' }), null;
  if (!guild.members.has(me)) return send(res, 403, { error: 'forbidden' }), null;
  return guild;
}

function libraryOf(state, guildId) {
  const shelf = shelfOf(state);
  if (!shelf.stickers.has(guildId)) shelf.stickers.set(guildId, { enabled: true, stickers: [] });
  return shelf.stickers.get(guildId);
}

const myGuilds = (state, me) => [...state.guilds.values()].filter((guild) => guild.members.has(me));
const route = (method, pattern, handle) => ({ method, pattern, handle });

/** A guild route: the caller, the guild they belong to, its library and the request body. */
const onGuild = (method, pattern, handle) =>
  route(method, pattern, async ({ state, req, res, cookies, params }) => {
    const me = caller(state, req, cookies, res);
    if (!me) return;
    const body = method === 'GET' || method === 'DELETE' ? {} : await readJson(req);
    if (!body) return send(res, 400, { error: 'bad-request' });
    const guild = memberGuild(state, me, params[0], res);
    if (guild) return handle({ state, res, me, guild, library: libraryOf(state, guild.id), body, params });
  });

// Sticker pictures the stand-in drew for seeded stickers, by path.
const drawn = new WeakMap();
const drawnOf = (state) => (drawn.has(state) ? drawn.get(state) : (drawn.set(state, new Map()), drawn.get(state)));
const SEED = z.object({
  guildId: z.string().min(1).max(64),
  stickers: z
    .array(z.object({ name: z.string().min(2).max(30), emoji: z.string().min(1).max(64), tags: z.string().max(200).default(''), description: z.string().max(100).default(''), frozen: z.boolean().default(false) }))
    .min(1)
    .max(20),
});

/** The sendable record of a server's sticker, or null when there is none of that id or it is frozen. */
export function stickerToSend(state, id) {
  for (const library of shelfOf(state).stickers.values()) {
    const sticker = library.stickers.find((item) => item.id === id);
    if (sticker) {
      if (sticker.frozen || !library.enabled) return null;
      const { guildId, name, description, url, width, height, animated } = sticker;
      return { id, guildId, name, description, url, width, height, animated };
    }
  }
  return null;
}

/** Every server's stickers as [library, sticker] pairs, for the staff console. */
export const everySticker = (state) => [...shelfOf(state).stickers.values()].flatMap((library) => library.stickers.map((sticker) => [library, sticker]));

export const expressionSeedRoutes = {
  // Stickers for a server, each with a picture the stand-in draws.
  'POST /__stand/stickers': async ({ state, req, res }) => {
    const body = SEED.safeParse(await readJson(req));
    if (!body.success) return send(res, 400, { error: 'bad-request' });
    const library = libraryOf(state, body.data.guildId);
    const made = body.data.stickers.map((seed) => {
      const url = `/uploads/${randomBytes(16).toString('hex')}.png`;
      drawnOf(state).set(url, drawPng(160, 160, colourOf(seed.name)));
      return { id: randomBytes(8).toString('hex'), guildId: body.data.guildId, ...seed, url, width: 160, height: 160, animated: false, createdBy: null, createdAt: new Date().toISOString() };
    });
    library.stickers.push(...made);
    return send(res, 200, { stickers: made });
  },
};

const stickerPlaces = (guild) => placesOf(guild, 'стикеров на сервер');
const libraryAnswer = (guild, library) => ({ stickers: library.stickers, max: stickerPlaces(guild), enabled: library.enabled });

/** The size of a new or replaced sticker's picture: one the caller uploaded (judged from its bytes then) within a sticker's limits, or one the stand-in drew. */
function stickerPicture(state, me, url) {
  if (typeof url !== 'string' || !STICKER_PATH.test(url)) return null;
  if (drawnOf(state).has(url)) return { width: 160, height: 160 };
  const upload = storedUpload(state, url);
  if (!upload || upload.owner !== me || !upload.type.startsWith('image/') || !upload.size || !stickerFits(upload.size, upload.bytes.length)) return null;
  return { width: upload.size.width, height: upload.size.height };
}
const stickerAt = (library, id) => library.stickers.findIndex((sticker) => sticker.id === decodeURIComponent(id));

export const expressionPatterns = [
  route('GET', /^\/uploads\/[0-9a-f]{32}\.png$/, ({ state, res, url }) => {
    const picture = drawnOf(state).get(url.pathname);
    if (!picture) return send(res, 404, { error: 'not-found' });
    res.writeHead(200, { 'content-type': 'image/png', 'cache-control': 'max-age=3600' });
    res.end(picture);
  }),
  onGuild('GET', /^\/api\/guilds\/([^/]+)\/stickers$/, ({ res, guild, library }) => send(res, 200, libraryAnswer(guild, library))),
  onGuild('POST', /^\/api\/guilds\/([^/]+)\/stickers$/, ({ state, res, me, guild, library, body }) => {
    if (!mayAddExpressions(guild, me)) return send(res, 403, { error: 'missing-permission' });
    const asked = stickerBody.safeParse(body);
    if (!asked.success) return send(res, 422, { error: 'sticker-invalid' });
    const picture = stickerPicture(state, me, asked.data.url);
    if (!picture) return send(res, 422, { error: 'sticker-file' });
    if (library.stickers.filter((sticker) => !sticker.frozen).length >= stickerPlaces(guild)) return send(res, 409, { error: 'too-many-stickers' });
    const sticker = {
      id: randomBytes(8).toString('hex'),
      guildId: guild.id,
      ...asked.data,
      ...picture,
      animated: false,
      createdBy: me,
      createdAt: new Date().toISOString(),
      frozen: false,
    };
    library.stickers.push(sticker);
    return send(res, 201, { sticker });
  }),
  onGuild('PATCH', /^\/api\/guilds\/([^/]+)\/stickers\/([^/]+)$/, ({ state, res, me, guild, library, body, params }) => {
    const at = stickerAt(library, params[1]);
    if (at < 0) return send(res, 404, { error: 'not-found' });
    const sticker = library.stickers[at];
    if (!mayChangeExpression(guild, me, sticker)) return send(res, 403, { error: 'missing-permission' });
    if (sticker.frozen) return send(res, 409, { error: 'sticker-frozen' });
    const changed = changedFields(body);
    if (!changed) return send(res, 422, { error: 'sticker-invalid' });
    const picture = changed.url === undefined ? null : stickerPicture(state, me, changed.url);
    if (changed.url !== undefined && !picture) return send(res, 422, { error: 'sticker-file' });
    Object.assign(sticker, changed, picture ?? {});
    return send(res, 200, { sticker });
  }),
  onGuild('DELETE', /^\/api\/guilds\/([^/]+)\/stickers\/([^/]+)$/, ({ res, me, guild, library, params }) => {
    const at = stickerAt(library, params[1]);
    if (at < 0) return send(res, 404, { error: 'not-found' });
    if (!mayChangeExpression(guild, me, library.stickers[at])) return send(res, 403, { error: 'missing-permission' });
    library.stickers.splice(at, 1);
    return send(res, 200, { ok: true });
  }),
  onGuild('PATCH', /^\/api\/guilds\/([^/]+)\/stickers-settings$/, ({ res, me, guild, library, body }) => {
    if (!mayManageExpressions(guild, me)) return send(res, 403, { error: 'missing-permission' });
    if (typeof body.enabled !== 'boolean') return send(res, 400, { error: 'bad-request' });
    library.enabled = body.enabled;
    return send(res, 200, { ok: true, enabled: library.enabled });
  }),
  route('GET', /^\/api\/me\/stickers$/, ({ state, req, res, cookies }) => (caller(state, req, cookies, res) ? send(res, 200, { guilds: [], external: false }) : undefined)),
  route('GET', /^\/api\/me\/emoji$/, ({ state, req, res, cookies }) => {
    const me = caller(state, req, cookies, res);
    if (!me) return;
    // Each server's usable emoji; other servers' emoji are for subscribers.
    const серверы = myGuilds(state, me).map((guild) => ({
      guildId: guild.id,
      guildName: guild.name,
      icon: guild.icon ?? null,
      emoji: (guild.emoji ?? []).filter((emoji) => !emoji.frozen).map(({ id, name, url }) => ({ id, name, url })),
    }));
    return send(res, 200, { серверы, внешние: state.accounts.get(me)?.level === 'подписка' });
  }),
  route('GET', /^\/api\/me\/gifs$/, ({ state, req, res, cookies }) => {
    const me = caller(state, req, cookies, res);
    if (me) send(res, 200, { favorites: shelfOf(state).gifs.get(me) ?? [], max: GIF_PLACES, klipy: gifAccessFor(me) });
  }),
  route('PUT', /^\/api\/me\/gifs$/, async ({ state, req, res, cookies }) => {
    const me = caller(state, req, cookies, res);
    if (!me) return;
    const body = await readJson(req);
    const gif = body?.gif;
    const entry =
      gif && typeof gif.webp === 'string'
        ? { url: gif.webp, thumbUrl: gif.jpg, width: gif.width, height: gif.height, gif }
        : OWN_GIF.test(body?.url ?? '')
          ? { url: body.url, thumbUrl: body.thumbUrl, width: body.width, height: body.height }
          : null;
    if (!entry) return send(res, 400, { error: 'gif-not-ours' });
    const list = (shelfOf(state).gifs.get(me) ?? []).filter((item) => item.url !== entry.url);
    if (list.length >= GIF_PLACES) return send(res, 409, { error: 'gif-full' });
    shelfOf(state).gifs.set(me, [{ ...entry, addedAt: new Date().toISOString() }, ...list]);
    return send(res, 200, { ok: true });
  }),
  route('DELETE', /^\/api\/me\/gifs$/, async ({ state, req, res, cookies }) => {
    const me = caller(state, req, cookies, res);
    if (!me) return;
    const body = await readJson(req);
    if (typeof body?.url !== 'string') return send(res, 400, { error: 'bad-request' });
    shelfOf(state).gifs.set(me, (shelfOf(state).gifs.get(me) ?? []).filter((item) => item.url !== body.url));
    return send(res, 200, { ok: true });
  }),
  route('GET', /^\/api\/users\/([^/]+)\/shared-guilds$/, ({ state, req, res, cookies, params }) => {
    const me = caller(state, req, cookies, res);
    if (!me) return;
    const other = decodeURIComponent(params[0]);
    const guildIds = myGuilds(state, me)
      .filter((guild) => guild.members.has(other))
      .map((guild) => guild.id);
    return send(res, 200, { guildIds, canDm: guildIds.length > 0 });
  }),
];
