// "/api/admin/versions…" and "/api/admin/cosmetics…", "/api/admin/users/{id}/looks": which client
// versions people last signed in with, who wears which look item, the shelf of items taken out of
// the pickers, and an operator's change of one person's worn items, with the peer rules of the
// service (the founder is nobody's to change, another operator only the founder's).
import { deskOf, isFounder, isOperator, journal, operatorRoute } from '../adminDesk.js';
import { send } from '../http.js';

const MONTH_MS = 30 * 24 * 3600_000;
const PEOPLE_SHOWN = 100;
const KINDS = ['frame', 'nameplate', 'nameFont', 'nameEffect', 'namePalette', 'profileBg', 'profileEffect', 'profileFrame'];
const STYLE_PARTS = ['nameFont', 'nameEffect', 'namePalette'];
const ITEM = /^[\p{L}\p{N}_#:,.-]{1,80}$/u;

const living = (state) => [...state.accounts.values()].filter((account) => !account.deletedAt);
const seenWithin = (account, ms) => account.lastSeenAt != null && Date.now() - Date.parse(account.lastSeenAt) <= ms;
const freshestFirst = (a, b) => String(b.lastSeenAt ?? '').localeCompare(String(a.lastSeenAt ?? ''));

function versionRows(accounts, field) {
  const rows = new Map();
  for (const account of accounts) {
    if (!(field in account)) continue;
    const version = account[field] ?? null;
    const row = rows.get(version) ?? { версия: version, люди: 0, вСети: 0, месяц: 0 };
    row.люди += 1;
    if (seenWithin(account, MONTH_MS)) row.месяц += 1;
    rows.set(version, row);
  }
  // Newest first; the versions recorded before versions were, last.
  return [...rows.values()].sort((a, b) => (a.версия === null) - (b.версия === null) || String(b.версия).localeCompare(String(a.версия), 'en', { numeric: true }));
}

const personOf = (account) => ({ steamId64: account.steamId64, name: account.name, avatar: account.avatar ?? null, online: false, username: account.username ?? null, lastSeenAt: account.lastSeenAt ?? null });

/** What a person wears in their profile, kind by kind (the name style split into its three parts). */
function profileLooks(account) {
  const worn = {};
  for (const kind of ['frame', 'nameplate', 'profileBg', 'profileEffect', 'profileFrame']) if (account[kind]) worn[kind] = account[kind];
  const parts = account.nameStyle ? account.nameStyle.split(':') : [];
  STYLE_PARTS.forEach((kind, at) => parts[at] && (worn[kind] = parts[at]));
  return worn;
}

function putOn(account, kind, item) {
  if (!STYLE_PARTS.includes(kind)) {
    if (item === null) delete account[kind];
    else account[kind] = item;
    return;
  }
  const parts = (account.nameStyle ?? '::').split(':');
  parts[STYLE_PARTS.indexOf(kind)] = item ?? '';
  account.nameStyle = parts.some(Boolean) ? parts.join(':') : null;
}

const subscribed = (account) => account.level === 'подписка';
const itemOf = (kind, value) => ((kind === 'namePalette' && value.startsWith('#')) || (kind === 'profileBg' && value.startsWith('theme:')) ? 'custom' : value);
const looksOf = (account) => ({ профиль: profileLooks(account), подписка: subscribed(account), серверы: [] });

function looksSummary(state) {
  const rows = new Map();
  for (const account of living(state)) {
    for (const [kind, value] of Object.entries(profileLooks(account))) {
      const key = `${kind}\u0000${itemOf(kind, value)}`;
      const row = rows.get(key) ?? { вид: kind, вещь: itemOf(kind, value), профиль: 0, погасло: 0, серверы: 0 };
      row.профиль += 1;
      if (!subscribed(account)) row.погасло += 1;
      rows.set(key, row);
    }
  }
  return { строки: [...rows.values()], полка: deskOf(state).shelf ?? [] };
}

/** Why `me` may not change `target`'s looks, as a status, or null. */
const looksRefusal = (me, target) => (me.steamId64 !== target.steamId64 && (isFounder(target) || (isOperator(target) && !isFounder(me))) ? 403 : null);

export const adminLookPatterns = [
  operatorRoute('GET', /^\/api\/admin\/versions$/, ({ state, res }) => {
    const accounts = living(state);
    return send(res, 200, { вСети: { app: 0, web: 0 }, app: versionRows(accounts, 'appVersion'), web: versionRows(accounts, 'webVersion') });
  }),
  operatorRoute('GET', /^\/api\/admin\/versions\/people$/, ({ state, res, url }) => {
    const client = url.searchParams.get('client');
    if (client !== 'app' && client !== 'web') return send(res, 400, { error: 'invalid' });
    const field = client === 'app' ? 'appVersion' : 'webVersion';
    const version = url.searchParams.get('version') || null;
    const online = url.searchParams.get('online') === '1';
    // The stand sees nobody online, so the online list is always empty.
    const people = online ? [] : living(state).filter((account) => field in account && (account[field] ?? null) === version).sort(freshestFirst);
    const rows = people.slice(0, PEOPLE_SHOWN).map((account) => ({ ...personOf(account), clients: { app: 0, web: 0 }, appVersion: account.appVersion ?? null, webVersion: account.webVersion ?? null }));
    return send(res, 200, { люди: rows, всего: people.length });
  }),
  operatorRoute('GET', /^\/api\/admin\/cosmetics$/, ({ state, res }) => send(res, 200, looksSummary(state))),
  operatorRoute('PUT', /^\/api\/admin\/cosmetics\/shelf$/, ({ state, res, me, body }) => {
    if (!KINDS.includes(body.kind) || typeof body.item !== 'string' || !ITEM.test(body.item) || typeof body.hidden !== 'boolean') return send(res, 400, { error: 'invalid' });
    const desk = deskOf(state);
    const rest = (desk.shelf ?? []).filter((entry) => !(entry.вид === body.kind && entry.вещь === body.item));
    desk.shelf = body.hidden ? [...rest, { вид: body.kind, вещь: body.item, когда: new Date().toISOString() }] : rest;
    journal(state, me.steamId64, body.hidden ? 'cosmetics.shelf.hide' : 'cosmetics.shelf.show', 'service', `${body.kind}:${body.item}`);
    return send(res, 200, { полка: desk.shelf });
  }),
  operatorRoute('GET', /^\/api\/admin\/cosmetics\/wearers$/, ({ state, res, url }) => {
    const kind = url.searchParams.get('kind');
    const item = url.searchParams.get('item');
    if (!KINDS.includes(kind) || !item) return send(res, 400, { error: 'invalid' });
    const wearers = living(state).filter((account) => {
      const value = profileLooks(account)[kind];
      return value !== undefined && itemOf(kind, value) === item;
    });
    const rows = wearers.sort(freshestFirst).slice(0, PEOPLE_SHOWN).map((account) => ({ ...personOf(account), подписка: subscribed(account), вПрофиле: true, серверов: 0 }));
    return send(res, 200, { люди: rows, всего: wearers.length });
  }),
  operatorRoute('GET', /^\/api\/admin\/users\/([^/]+)\/looks$/, ({ state, res, params }) => {
    const account = state.accounts.get(params[0]);
    return account ? send(res, 200, looksOf(account)) : send(res, 404, { error: 'gone' });
  }),
  operatorRoute('PUT', /^\/api\/admin\/users\/([^/]+)\/looks$/, ({ state, res, me, body, params }) => {
    const target = state.accounts.get(params[0]);
    if (!target || target.deletedAt) return send(res, 404, { error: 'gone' });
    if (looksRefusal(me, target)) return send(res, 403, { error: 'peer admin' });
    if (!KINDS.includes(body.kind) || (body.item !== null && (typeof body.item !== 'string' || !ITEM.test(body.item)))) return send(res, 400, { error: 'invalid' });
    // The stand keeps no guild profiles: a guild's look is not there to change.
    if (body.guildId !== undefined) return send(res, 404, { error: 'gone' });
    putOn(target, body.kind, body.item);
    state.save();
    journal(state, me.steamId64, body.item === null ? 'user.looks.remove' : 'user.looks.put', 'user', target.steamId64, { kind: body.kind, ...(body.item ? { item: body.item } : {}) });
    return send(res, 200, looksOf(target));
  }),
];
