// The members table of a server's settings: rows in join order, read by an opaque cursor, searched
// by name or nickname; read by those who manage the server's people. "/__stand/seed-members-table"
// builds a server of many members with looks, roles, presence and bans of every id form.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { PERM, can, guildMask, roleIdsOf } from '../guildRights.js';
import { seedBans } from './bans.js';

const PAGE = 100;
const QUERY_MAX = 32;
const SEED_MAX = 20_000;
const MANAGES_PEOPLE = [PERM.MANAGE_GUILD, PERM.MANAGE_ROLES, PERM.KICK_MEMBERS, PERM.BAN_MEMBERS];

function rowOf(state, guild, id) {
  const account = state.accounts.get(id);
  const row = {
    steamId64: id,
    name: account?.name ?? id,
    nickname: guild.nicknames?.[id] ?? null,
    avatar: account?.avatar ?? null,
    role: id === guild.ownerId ? 'owner' : guild.admins?.has(id) ? 'admin' : 'member',
    roleIds: roleIdsOf(guild, id),
    joinedAt: guild.joinedAt?.[id] ?? '2026-01-01T00:00:00.000Z',
  };
  for (const key of ['frame', 'nameStyle', 'badge', 'createdAt']) if (account?.[key]) row[key] = account[key];
  if (guild.looks?.[id]) row.look = guild.looks[id];
  return row;
}

const byJoin = (guild) => (a, b) => {
  const [x, y] = [guild.joinedAt?.[a] ?? '', guild.joinedAt?.[b] ?? ''];
  return x === y ? (a < b ? -1 : 1) : x < y ? -1 : 1;
};

const cursorOf = (index) => Buffer.from(`i${index}`).toString('base64url');
const indexOf = (cursor) => {
  const match = /^i(\d{1,7})$/.exec(Buffer.from(cursor, 'base64url').toString());
  return match ? Number(match[1]) : null;
};

const membersTable = {
  method: 'GET',
  pattern: /^\/api\/guilds\/([^/]+)\/members-table$/,
  handle: ({ state, req, res, cookies, params, url }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const guild = state.guilds.get(decodeURIComponent(params[0]));
    if (!guild) return send(res, 404, { error: 'not-found' });
    const mask = guildMask(guild, session.steamId64);
    if (mask === null) return send(res, 403, { error: 'forbidden' });
    if (!MANAGES_PEOPLE.some((bits) => can(mask, bits))) return send(res, 403, { error: 'missing-permission' });
    const query = (url.searchParams.get('q') ?? '').trim().slice(0, QUERY_MAX).toLowerCase();
    const cursor = url.searchParams.get('cursor');
    const start = cursor === null ? 0 : indexOf(cursor);
    if (start === null) return send(res, 400, { error: 'bad-cursor' });
    const rows = [...guild.members]
      .sort(byJoin(guild))
      .map((id) => rowOf(state, guild, id))
      .filter((row) => query === '' || row.name.toLowerCase().includes(query) || (row.nickname ?? '').toLowerCase().includes(query));
    const page = rows.slice(start, start + PAGE);
    const more = start + PAGE < rows.length;
    return send(res, 200, { members: page, ещё: more, курсор: more ? cursorOf(start + PAGE) : null });
  },
};

export const membersTablePatterns = [membersTable];

const ALICE = '76561198000000001';
const BORIS = '76561198000000002';
export const PEOPLE_GUILD = '930000000000000001';
const FIRST = ['Аня', 'Борис', 'Вика', 'Гоша', 'Даша', 'Егор', 'Жанна', 'Зоя', 'Игорь', 'Катя'];
const FRAMES = ['эфир', 'спектр', 'неон', 'сакура'];
const STYLES = ['гротеск:неон:#ff00aa', 'моно:градиент:лёд', 'антиква:цвет:золото'];
const role = (id, name, position, permissions, extra = {}) => ({ id, guildId: PEOPLE_GUILD, name, color: null, position, permissions, ...extra });

function seedPeople(state, count) {
  const person = (index) => `76561197${String(index).padStart(9, '0')}`;
  const ids = [ALICE, BORIS];
  const joinedAt = { [ALICE]: '2024-01-01T00:00:00.000Z', [BORIS]: '2024-01-02T00:00:00.000Z' };
  const memberRoles = { [BORIS]: ['r-mod'] };
  const looks = {};
  const start = Date.parse('2024-02-01T00:00:00.000Z');
  for (let index = 1; index <= count; index += 1) {
    const id = person(index);
    const account = { steamId64: id, username: `m${index}`, name: `${FIRST[index % FIRST.length]} ${index}`, passwordHash: null, verified: true };
    if (index % 7 === 0) account.frame = FRAMES[index % FRAMES.length];
    if (index % 11 === 0) account.nameStyle = STYLES[index % STYLES.length];
    if (index % 5 === 0) account.createdAt = new Date(start - index * 86_400_000).toISOString();
    state.accounts.set(id, { ...state.accounts.get(id), ...account });
    ids.push(id);
    joinedAt[id] = new Date(start + index * 3_600_000).toISOString();
    const held = ['r-1', 'r-2', 'r-3', 'r-4'].filter((_, bit) => index % (bit + 2) === 0);
    if (held.length > 0) memberRoles[id] = held;
    if (index % 13 === 0) looks[id] = { avatar: '', nameStyle: STYLES[0] };
  }
  state.guilds.set(PEOPLE_GUILD, {
    id: PEOPLE_GUILD,
    name: 'Клуб',
    ownerId: ALICE,
    admins: new Set(),
    members: new Set(ids),
    onlineIds: new Set(ids.filter((_, at) => at % 3 === 0)),
    online: Math.ceil(ids.length / 3),
    categories: [],
    channels: [{ id: '931000000000000001', guildId: PEOPLE_GUILD, categoryId: null, type: 'text', name: 'общий', position: 0, topic: null }],
    roles: [
      role('r-mod', 'Модератор', 5, PERM.MANAGE_ROLES + PERM.KICK_MEMBERS),
      role('r-1', 'Банит', 4, PERM.BAN_MEMBERS),
      role('r-2', 'Ветеран', 3, 0),
      role('r-3', 'Новичок', 2, 0),
      role('r-4', 'Музыка', 1, 0),
      role('r-bot', 'Бот', 6, 0, { managed: true }),
      role('r-top', 'Старший', 7, 0),
    ],
    memberRoles,
    joinedAt,
    looks,
  });
}

export const membersTableSeedRoutes = {
  'POST /__stand/seed-members-table': async ({ state, req, res }) => {
    const body = (await readJson(req)) ?? {};
    const members = body.members ?? 5_000;
    const bans = body.bans ?? 300;
    if (!Number.isInteger(members) || members < 0 || members > SEED_MAX || !Number.isInteger(bans) || bans < 0 || bans > 5_000) return send(res, 400, { error: 'bad-request' });
    seedPeople(state, members);
    seedBans(state.guilds.get(PEOPLE_GUILD), bans, ALICE);
    return send(res, 200, { guildId: PEOPLE_GUILD, members: members + 2 });
  },
};
