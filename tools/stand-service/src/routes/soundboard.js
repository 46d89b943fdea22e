// The soundboard: each server's set of uploaded sounds (the stand's own synthesised Ogg files),
// "mine" (every sound of the caller's servers, in pages), the files themselves, and a play in the
// caller's voice room, which every person in the room receives as `voice:sound`. A play needs the
// room's soundboard right (another server's sound also the right to external sounds and a place in
// that server), a microphone and hearing on, and keeps to the per person, room and server rates.
// `config.soundboardHang` makes the files' bodies stop after their first bytes and never end.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { can, channelMask, PERM } from '../guildRights.js';

const require = createRequire(import.meta.url);
const { soundPlaySchema } = require('../../web-shared/wire/index.js');
const { builtinSound } = require('../../web-shared/vocabularies.js');

const SOUNDS_DIR = new URL('../../sounds/', import.meta.url);
export const MINE_PAGE = 4000;
const GUILD_MAX = 48;
const RATES = { person: [1, 3000], room: [5, 10_000], guild: [30, 10_000] };

const fileOf = (name) => `/uploads/sb/${createHash('md5').update(`stand-sound:${name}`).digest('hex')}.ogg`;
const SEED = [
  { guildId: '910000000000000001', id: 's-fanfare', name: 'Фанфары', emoji: { unicode: '🎉' }, file: 'fanfare', durationMs: 1400 },
  { guildId: '910000000000000001', id: 's-gong', name: 'Гонг', emoji: { unicode: '🔔' }, file: 'gong', durationMs: 2000 },
  { guildId: '910000000000000002', id: 's-rustle', name: 'Шорох', emoji: null, file: 'rustle', durationMs: 900 },
];
const FILES = new Map(SEED.map((sound) => [fileOf(sound.file), sound.file]));
const bytesOf = new Map();

const boards = new WeakMap();
/** The stand's sounds and play times, made afresh for each state. */
export function boardOf(state) {
  let board = boards.get(state);
  if (!board) {
    const sounds = SEED.map(({ file, ...sound }) => ({
      ...sound,
      emojiUrl: null,
      volume: 1,
      url: fileOf(file),
      startMs: 0,
      createdBy: null,
      createdAt: '2026-12-01T09:00:00.000Z',
      frozen: false,
    }));
    board = { sounds, plays: [] };
    boards.set(state, board);
  }
  return board;
}

const GUILD_ONLY = ['createdBy', 'createdAt', 'frozen'];
const projection = (sound) => Object.fromEntries(Object.entries(sound).filter(([key]) => !GUILD_ONLY.includes(key)));
const memberOf = (state, guildId, userId) => state.guilds.get(guildId)?.members?.has(userId) === true;

function roomOfUser(state, userId) {
  for (const [channelId, users] of state.voiceRooms) {
    const me = users.find((user) => user.id === userId);
    if (!me) continue;
    for (const guild of state.guilds.values()) if ((guild.channels ?? []).some((channel) => channel.id === channelId)) return { channelId, guild, users, me };
  }
  return null;
}

/** The wait in ms when any rate is used up, else 0 (and the play is counted). */
function rateWait(board, keys, now) {
  board.plays = board.plays.filter((play) => now - play.at < RATES.room[1]);
  let wait = 0;
  for (const [kind, key] of Object.entries(keys)) {
    const [count, windowMs] = RATES[kind];
    const recent = board.plays.filter((play) => play[kind] === key && now - play.at < windowMs);
    if (recent.length >= count) wait = Math.max(wait, windowMs - (now - recent[recent.length - count].at));
  }
  if (wait === 0) board.plays.push({ ...keys, at: now });
  return wait;
}

function serveFile(state, res, path) {
  const name = FILES.get(path);
  if (!name) return send(res, 404, { error: 'not-found' });
  if (!bytesOf.has(name)) bytesOf.set(name, readFileSync(new URL(`${name}.ogg`, SOUNDS_DIR)));
  const bytes = bytesOf.get(name);
  res.writeHead(200, { 'content-type': 'audio/ogg', 'content-length': String(bytes.length), 'cache-control': 'private, max-age=3600' });
  if (state.config.soundboardHang) {
    res.write(bytes.subarray(0, 64));
    return;
  }
  res.end(bytes);
}

const route = (method, pattern, handle) => ({ method, pattern, handle });

export const soundboardPatterns = [
  route('GET', /^\/api\/guilds\/([A-Za-z0-9]{1,32})\/soundboard$/, ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    if (!memberOf(state, params[0], session.steamId64)) return send(res, 403, { error: 'no-access' });
    return send(res, 200, { sounds: boardOf(state).sounds.filter((sound) => sound.guildId === params[0]), max: GUILD_MAX });
  }),
  route('GET', /^\/api\/soundboard\/mine$/, ({ state, req, res, cookies, url }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const after = url.searchParams.get('after');
    const all = boardOf(state).sounds.filter((sound) => !sound.frozen && memberOf(state, sound.guildId, session.steamId64)).sort((a, b) => (a.id < b.id ? -1 : 1));
    const rest = after === null ? all : all.filter((sound) => sound.id > after);
    const page = rest.slice(0, MINE_PAGE);
    return send(res, 200, { sounds: page.map(projection), next: rest.length > MINE_PAGE ? page.at(-1).id : null });
  }),
  route('GET', /^\/uploads\/sb\/[0-9a-f]{32}\.ogg$/, ({ state, req, res, cookies, url }) => {
    if (!signedIn(state, req, cookies, res)) return;
    return serveFile(state, res, url.pathname);
  }),
  route('POST', /^\/api\/voice\/soundboard\/play$/, async ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = soundPlaySchema.safeParse(await readJson(req));
    if (!body.success) return send(res, 400, { error: 'bad-request' });
    const room = roomOfUser(state, session.steamId64);
    if (!room) return send(res, 409, { error: 'not-in-voice' });
    const { soundId, sourceGuildId } = body.data;
    const builtIn = soundId.startsWith('b:');
    const mask = channelMask(room.guild, session.steamId64, room.channelId);
    if (mask === null || !can(mask, PERM.USE_SOUNDBOARD)) return send(res, 403, { error: 'no-soundboard' });
    if (room.me.deafened || room.me.srvDeafened) return send(res, 403, { error: 'soundboard-deafened' });
    if (room.me.muted || room.me.srvMuted || !can(mask, PERM.SPEAK)) return send(res, 403, { error: 'soundboard-muted' });
    const from = sourceGuildId ?? room.guild.id;
    if (builtIn && sourceGuildId !== undefined) return send(res, 400, { error: 'bad-request' });
    if (from !== room.guild.id && (!can(mask, PERM.USE_EXTERNAL_SOUNDS) || !memberOf(state, from, session.steamId64))) return send(res, 403, { error: 'forbidden' });
    const catalogued = builtIn ? builtinSound(soundId) : undefined;
    if (builtIn && !catalogued) return send(res, 404, { error: 'sound-not-found' });
    const sound = builtIn ? null : boardOf(state).sounds.find((item) => item.id === soundId && item.guildId === from && !item.frozen);
    if (!builtIn && !sound) return send(res, 404, { error: 'sound-not-found' });
    const wait = rateWait(boardOf(state), { person: session.steamId64, room: room.channelId, guild: room.guild.id }, Date.now());
    if (wait > 0) return send(res, 429, { error: 'rate-limited', retryAfterMs: wait });
    const d = sound
      ? { ch: room.channelId, u: session.steamId64, s: sound.id, f: sound.url, o: sound.startMs, l: sound.durationMs, v: sound.volume, n: sound.name, ...(sound.emoji?.unicode ? { e: sound.emoji.unicode } : {}) }
      : { ch: room.channelId, u: session.steamId64, s: soundId, v: 1, n: catalogued.имя, e: catalogued.эмодзи, l: catalogued.durationMs };
    for (const user of room.users) state.gatewayServer?.push({ t: 'voice:sound', d }, user.id);
    return send(res, 200, { ok: true });
  }),
];
export { fileOf as standSoundPath };
