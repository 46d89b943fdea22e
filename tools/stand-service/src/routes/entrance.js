// "/api/soundboard/entrance": the user's entrance sound per guild (scope "" for all guilds), read
// in pages and set or removed one scope at a time. Choosing a sound needs the capability the web
// client's own policy names (compiled into web-shared/); removing one never does.
import { createRequire } from 'node:module';
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';

const require = createRequire(import.meta.url);
const { applyCapabilityLevels, возможностьДоступна } = require('../../web-shared/capabilities.js');
const { уровеньСЛьготой } = require('../../web-shared/personLevel.js');
const { entranceSoundSchema } = require('../../web-shared/wire/index.js');

const CAPABILITY = 'свой звук входа в голосовой';
export const ENTRANCE_PAGE = 200;
const books = new WeakMap();

/** The account's choices, scope → {scope, soundId, sourceGuildId}. */
export function entranceChoicesOf(state, steamId64) {
  let book = books.get(state);
  if (!book) books.set(state, (book = new Map()));
  if (!book.has(steamId64)) book.set(steamId64, new Map());
  return book.get(steamId64);
}

function mayChoose(state, account) {
  applyCapabilityLevels(state.policy.capabilities ?? []);
  return возможностьДоступна(CAPABILITY, уровеньСЛьготой(account?.level, account?.levelUntil, Date.now()));
}

const memberOf = (state, guildId, steamId64) => state.guilds.get(guildId)?.members?.has(steamId64) === true;

export const entranceRoutes = {
  'GET /api/soundboard/entrance': ({ state, req, res, cookies, url }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const after = url.searchParams.get('after');
    const all = [...entranceChoicesOf(state, session.steamId64).values()].sort((a, b) => (a.scope < b.scope ? -1 : a.scope > b.scope ? 1 : 0));
    const rest = after === null ? all : all.filter((choice) => choice.scope > after);
    const choices = rest.slice(0, ENTRANCE_PAGE);
    const next = rest.length > ENTRANCE_PAGE ? choices.at(-1).scope : null;
    return send(res, 200, { choices, next });
  },

  'PUT /api/soundboard/entrance': async ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const parsed = entranceSoundSchema.safeParse(await readJson(req));
    if (!parsed.success || parsed.data === null) return send(res, 400, { error: 'bad-request' });
    const { guildId, soundId, sourceGuildId } = parsed.data;
    if (guildId !== null && !memberOf(state, guildId, session.steamId64)) return send(res, 403, { error: 'no-access' });
    const choices = entranceChoicesOf(state, session.steamId64);
    const scope = guildId ?? '';
    if (soundId === null) {
      choices.delete(scope);
      return send(res, 200, { ok: true });
    }
    if (!mayChoose(state, state.accounts.get(session.steamId64))) return send(res, 403, { error: 'entrance-locked' });
    const builtIn = soundId.startsWith('b:');
    if (builtIn !== (sourceGuildId === null)) return send(res, 400, { error: 'bad-request' });
    if (!builtIn && !memberOf(state, sourceGuildId, session.steamId64)) return send(res, 404, { error: 'sound-not-found' });
    choices.set(scope, { scope, soundId, sourceGuildId });
    return send(res, 200, { ok: true });
  },
};
