// A server's header record (banner, level and boosts) as the sidebar reads it, its public profile
// without the header surface, and a control route that gives a server a banner the stand-in
// draws, with the level and boosts a test names.
import { randomBytes } from 'node:crypto';
import { readJson, send } from '../http.js';
import { colourOf, drawPng } from '../pictures.js';
import { sessionOf } from './auth.js';
import { sendPublicProfile } from './guildIdentity.js';
import { keepPicture } from './uploads.js';

const LEVELS = ['без буста', 'буст 1', 'буст 2', 'буст 3'];

function headerOf(guild) {
  return {
    id: guild.id,
    banner: guild.banner ?? null,
    animatedBanner: null,
    bannerColor: null,
    level: guild.level ?? 'без буста',
    revision: guild.headerRevision ?? 0,
    boostRevision: String(guild.boostRevision ?? 0),
    boosts: guild.boosts ?? 0,
  };
}

const headerRead = {
  method: 'GET',
  pattern: /^\/api\/guilds\/([^/]+)\/profile$/,
  handle: ({ state, req, res, cookies, url, params }) => {
    const session = sessionOf(state, req, cookies);
    if (!session || session.revoked) return send(res, 401, { error: 'unauthorized' });
    const guild = state.guilds.get(decodeURIComponent(params[0]));
    if (!guild) return send(res, 404, { error: 'not-found' });
    if (!url.searchParams.has('surface')) return sendPublicProfile(state, res, guild, session.steamId64);
    if (!guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' });
    if (url.searchParams.get('surface') !== 'header') return send(res, 400, { error: 'bad-request' });
    return send(res, 200, { header: headerOf(guild) });
  },
};

export const guildHeaderPatterns = [headerRead];

export const guildHeaderSeedRoutes = {
  'POST /__stand/guild-banner': async ({ state, req, res }) => {
    const body = await readJson(req);
    const guild = typeof body?.guildId === 'string' ? state.guilds.get(body.guildId) : undefined;
    const level = body?.level ?? 'буст 2';
    const boosts = body?.boosts ?? 0;
    if (!guild || !LEVELS.includes(level) || !Number.isInteger(boosts) || boosts < 0) return send(res, 400, { error: 'bad-request' });
    // Upload paths name WebP pictures; browsers read the PNG inside by its bytes.
    const url = `/uploads/${randomBytes(16).toString('hex')}.webp`;
    keepPicture(state, url, drawPng(480, 270, colourOf(guild.name)), 'image/png');
    Object.assign(guild, { banner: url, level, boosts, headerRevision: (guild.headerRevision ?? 0) + 1 });
    for (const key of ['boostGoal', 'boostBarShown']) if (body[key] !== undefined) guild[key] = body[key];
    return send(res, 200, headerOf(guild));
  },
};
