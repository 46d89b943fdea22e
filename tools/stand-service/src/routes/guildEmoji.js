// "/api/guilds/{id}/emoji…": a server's own emoji added from an uploaded picture and deleted, each
// refused without its right and beyond the places of the server's level, and a control that seeds
// a server's emoji with pictures the stand-in draws.
import { randomBytes } from 'node:crypto';
import { z } from 'zod';
import { readJson, send } from '../http.js';
import { colourOf, drawPng } from '../pictures.js';
import { mayAddExpressions, mayChangeExpression, placesOf } from '../expressionRights.js';
import { signedInSession } from './auth.js';
import { keepPicture, storedUpload } from './uploads.js';

const NAME = /^[a-z0-9_]{2,32}$/;
const addBody = z.strictObject({ name: z.string().regex(NAME), url: z.string().regex(/^\/(?:m|uploads)\/[0-9a-f]{32}\.webp$/) });
const seedBody = z.strictObject({ guildId: z.string().min(1).max(64), names: z.array(z.string().regex(NAME)).min(1).max(500), max: z.number().int().min(0).max(1000).optional() });
const hex = () => randomBytes(16).toString('hex');

/** The server's emoji places: a test's own number, else its level's. */
export const emojiPlaces = (guild) => guild.emojiMax ?? placesOf(guild, 'эмодзи на сервер');

const route = (method, pattern, handle) => ({ method, pattern, handle });
const onGuild = (method, pattern, handle) =>
  route(method, pattern, async ({ state, req, res, cookies, params }) => {
    const session = signedInSession(state, req, cookies, res);
    if (!session) return;
    const body = method === 'POST' ? await readJson(req) : {};
    const guild = state.guilds.get(decodeURIComponent(params[0]));
    if (!guild) return send(res, 404, { error: 'not-found' });
    if (!guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' });
    return handle({ state, res, me: session.steamId64, guild, body, params });
  });

export const guildEmojiPatterns = [
  onGuild('POST', /^\/api\/guilds\/([^/]+)\/emoji$/, ({ state, res, me, guild, body }) => {
    if (!mayAddExpressions(guild, me)) return send(res, 403, { error: 'missing-permission' });
    const asked = addBody.safeParse(body);
    if (!asked.success) return send(res, 400, { error: 'bad-request' });
    // Only a picture the caller uploaded, judged from its bytes when it came in.
    const picture = storedUpload(state, asked.data.url);
    if (!picture || picture.owner !== me || !picture.type.startsWith('image/')) return send(res, 400, { error: 'emoji-unknown' });
    const emoji = (guild.emoji ??= []);
    if (emoji.some((item) => item.name === asked.data.name)) return send(res, 409, { error: 'name-taken' });
    if (emoji.filter((item) => !item.frozen).length >= emojiPlaces(guild)) return send(res, 409, { error: 'too-many-emoji' });
    const made = { id: randomBytes(8).toString('hex'), name: asked.data.name, url: asked.data.url, createdBy: me, createdAt: new Date().toISOString() };
    emoji.push(made);
    return send(res, 201, { emoji: made });
  }),
  onGuild('DELETE', /^\/api\/guilds\/([^/]+)\/emoji\/([^/]+)$/, ({ res, me, guild, params }) => {
    const at = (guild.emoji ?? []).findIndex((item) => item.id === decodeURIComponent(params[1]));
    if (at < 0) return send(res, 404, { error: 'not-found' });
    if (!mayChangeExpression(guild, me, guild.emoji[at])) return send(res, 403, { error: 'missing-permission' });
    guild.emoji.splice(at, 1);
    return send(res, 200, { ok: true });
  }),
];

export const guildEmojiSeedRoutes = {
  // {guildId, names, max?}: emoji of those names, each with a picture of its own colour.
  'POST /__stand/emoji': async ({ state, req, res }) => {
    const body = seedBody.safeParse(await readJson(req));
    const guild = body.success ? state.guilds.get(body.data.guildId) : undefined;
    if (!guild) return send(res, 400, { error: 'bad-request' });
    const made = body.data.names.map((name) => {
      const url = `/m/${hex()}.webp`;
      keepPicture(state, url, drawPng(48, 48, colourOf(name)), 'image/png');
      return { id: randomBytes(8).toString('hex'), name, url, createdBy: null, createdAt: new Date().toISOString() };
    });
    guild.emoji = [...(guild.emoji ?? []), ...made];
    if (body.data.max !== undefined) guild.emojiMax = body.data.max;
    return send(res, 200, { emoji: made });
  },
};
