// The soundboard: each server's set of uploaded sounds (the stand's own synthesised Ogg files),
// "mine" (every sound of the caller's servers, in pages), the files themselves, and a play in the
// caller's voice room, which every person in the room receives as `voice:sound`. Managers upload a
// clip (an MP3 or Ogg judged from its structure, served as its own type only), edit and delete
// sounds within the places of the server's level, each refused without its right. A play needs the
// room's soundboard right (another server's sound also the right to external sounds and a place in
// that server), a microphone and hearing on, and keeps to the per person, room and server rates.
// `config.soundboardHang` makes the files' bodies stop after their first bytes and never end.
import { createHash, randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { readBytes, readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { can, channelMask, PERM } from '../guildRights.js';
import { mayAddExpressions, mayChangeExpression, placesOf } from '../expressionRights.js';
import { formFile } from './uploads.js';
import { audioKind } from '../audioFiles.js';

const require = createRequire(import.meta.url);
const { soundPlaySchema, soundUploadFieldsSchema, soundPatchSchema } = require('../../web-shared/wire/index.js');
const { builtinSound } = require('../../web-shared/vocabularies.js');

const SOUNDS_DIR = new URL('../../sounds/', import.meta.url);
export const MINE_PAGE = 4000;
const CLIP_BYTES = 512 * 1024;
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
    board = { sounds, plays: [], uploads: new Map() };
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

function fileBytes(state, path) {
  const uploaded = boardOf(state).uploads.get(path);
  if (uploaded) return uploaded;
  const name = FILES.get(path);
  if (!name) return null;
  if (!bytesOf.has(name)) bytesOf.set(name, readFileSync(new URL(`${name}.ogg`, SOUNDS_DIR)));
  return { bytes: bytesOf.get(name), type: 'audio/ogg' };
}

function serveFile(state, res, path) {
  const file = fileBytes(state, path);
  if (!file) return send(res, 404, { error: 'not-found' });
  const { bytes } = file;
  res.writeHead(200, { 'content-type': file.type, 'content-length': String(bytes.length), 'cache-control': 'private, max-age=3600', 'x-content-type-options': 'nosniff' });
  if (state.config.soundboardHang) {
    res.write(bytes.subarray(0, 64));
    return;
  }
  res.end(bytes);
}

const route = (method, pattern, handle) => ({ method, pattern, handle });

/** The sound's emoji with its picture: a Unicode one as it is, a server's by its id among the live emoji. */
function emojiOf(guild, emoji) {
  if (emoji === null || emoji.unicode) return { emoji, emojiUrl: null };
  const found = (guild.emoji ?? []).find((item) => item.id === emoji.id && !item.frozen);
  return found && /^\/uploads\/[0-9a-f]{32}\.webp$/.test(found.url) ? { emoji, emojiUrl: found.url } : found ? { emoji, emojiUrl: null } : null;
}

/** A change of one server's sounds: the caller, the server they belong to, and the sound asked for. */
const onSet = (method, pattern, handle) =>
  route(method, pattern, async ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const guild = state.guilds.get(params[0]);
    if (!guild) return send(res, 404, { error: 'not-found' });
    if (!guild.members.has(session.steamId64)) return send(res, 403, { error: 'no-access' });
    const sounds = boardOf(state).sounds;
    const at = params[1] === undefined ? -1 : sounds.findIndex((sound) => sound.id === params[1] && sound.guildId === guild.id);
    if (params[1] !== undefined && at < 0) return send(res, 404, { error: 'not-found' });
    if (at >= 0 && !mayChangeExpression(guild, session.steamId64, sounds[at])) return send(res, 403, { error: 'missing-permission' });
    return handle({ state, req, res, me: session.steamId64, guild, sounds, at });
  });
const soundPlaces = (guild) => placesOf(guild, 'звуков на сервер');

export const soundboardPatterns = [
  route('GET', /^\/api\/guilds\/([A-Za-z0-9]{1,32})\/soundboard$/, ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    if (!memberOf(state, params[0], session.steamId64)) return send(res, 403, { error: 'no-access' });
    const guild = state.guilds.get(params[0]);
    return send(res, 200, { sounds: boardOf(state).sounds.filter((sound) => sound.guildId === params[0]), max: guild ? soundPlaces(guild) : 8 });
  }),
  onSet('POST', /^\/api\/guilds\/([A-Za-z0-9]{1,32})\/soundboard$/, async ({ state, req, res, me, guild, sounds }) => {
    if (!mayAddExpressions(guild, me)) return send(res, 403, { error: 'missing-permission' });
    const body = await readBytes(req, CLIP_BYTES + 64 * 1024);
    const file = formFile(req.headers['content-type'], body);
    const metaPart = formFile(req.headers['content-type'], body, 'meta');
    if (!file || !metaPart) return send(res, 400, { error: 'bad-request' });
    if (file.bytes.length > CLIP_BYTES) return send(res, 413, { error: 'sound-too-large' });
    const kind = audioKind(file.bytes);
    if (!kind) return send(res, 415, { error: 'sound-not-audio' });
    let meta;
    try {
      meta = soundUploadFieldsSchema.safeParse(JSON.parse(metaPart.bytes.toString('utf8')));
    } catch {
      return send(res, 400, { error: 'bad-request' });
    }
    if (!meta.success) return send(res, 400, { error: 'sound-too-long' });
    if (sounds.filter((sound) => sound.guildId === guild.id && !sound.frozen).length >= soundPlaces(guild)) return send(res, 409, { error: 'too-many-sounds' });
    const look = emojiOf(guild, meta.data.emoji);
    if (!look) return send(res, 400, { error: 'bad-request' });
    const url = `/uploads/sb/${randomBytes(16).toString('hex')}.${kind.extension}`;
    boardOf(state).uploads.set(url, { bytes: Buffer.from(file.bytes), type: kind.type });
    const { name, volume, startMs, endMs } = meta.data;
    const sound = { guildId: guild.id, id: `s-${randomBytes(8).toString('hex')}`, name, ...look, volume, url, startMs, durationMs: endMs - startMs, createdBy: me, createdAt: new Date().toISOString(), frozen: false };
    sounds.push(sound);
    return send(res, 200, { sound });
  }),
  onSet('PATCH', /^\/api\/guilds\/([A-Za-z0-9]{1,32})\/soundboard\/([A-Za-z0-9:_-]{3,40})$/, async ({ req, res, guild, sounds, at }) => {
    const patch = soundPatchSchema.safeParse(await readJson(req));
    if (!patch.success) return send(res, 400, { error: 'bad-request' });
    if (sounds[at].frozen) return send(res, 409, { error: 'sound-frozen' });
    const look = patch.data.emoji === undefined ? {} : emojiOf(guild, patch.data.emoji);
    if (!look) return send(res, 400, { error: 'bad-request' });
    for (const key of ['name', 'volume']) if (patch.data[key] !== undefined) sounds[at][key] = patch.data[key];
    Object.assign(sounds[at], look);
    return send(res, 200, { ok: true });
  }),
  onSet('DELETE', /^\/api\/guilds\/([A-Za-z0-9]{1,32})\/soundboard\/([A-Za-z0-9:_-]{3,40})$/, ({ state, res, sounds, at }) => {
    boardOf(state).uploads.delete(sounds[at].url);
    sounds.splice(at, 1);
    return send(res, 200, { ok: true });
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
  route('GET', /^\/uploads\/sb\/[0-9a-f]{32}\.(?:ogg|mp3)$/, ({ state, req, res, cookies, url }) => {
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
