// Rights counted from roles, admins and overwrites: what each member's server read says of them, and
// the refusals of a member without the right; the controls that publish rights and limits.
import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';
import { ALICE, BORIS, KIRA, callAs, GUILD_CHANNEL, roundTrip, signedInSocket, standWithGuild, VOICE_ROOM } from './client.js';
import { ALL_PERMISSIONS, DEFAULT_PERMISSIONS, PERM, maskOr, maskWithout } from '../web-shared/permissionBits.js';

const CATEGORY = 'k-1';
const SECOND = 'c-second';
const ROLE = (id, position, permissions) => ({ id, guildId: 'g1', name: `роль ${id}`, color: null, position, permissions });

let stand;
let cookies;
before(async () => {
  ({ stand, cookies } = await standWithGuild());
});
after(() => stand.close());
beforeEach(() => {
  const guild = stand.state.guilds.get('g1');
  guild.channels = [
    { id: GUILD_CHANNEL, guildId: 'g1', name: 'общий', type: 'text', position: 0, topic: null, categoryId: CATEGORY },
    { id: SECOND, guildId: 'g1', name: 'второй', type: 'text', position: 1, topic: null, categoryId: CATEGORY },
  ];
  guild.categories = [{ id: CATEGORY, guildId: 'g1', name: 'Раздел', position: 0 }];
  for (const field of ['roles', 'memberRoles', 'overwrites', 'admins', 'channelPerms', 'nicknames']) delete guild[field];
});

const call = (who, method, path, body) => callAs(stand, cookies[who], method, path, body);
const control = (path, body) => fetch(`${stand.origin}/__stand/${path}`, { method: 'POST', headers: { 'x-stand-token': stand.controlToken, 'content-type': 'application/json' }, body: JSON.stringify(body) });
const rights = (body) => control('guild-rights', { guildId: 'g1', ...body });
const read = async (who) => (await call(who, 'GET', '/api/guilds/g1')).json();
/** Each request's status, or for a refusal the service's code. */
async function verdicts(requests) {
  const got = [];
  for (const [who, method, path, body = {}] of requests) {
    const response = await call(who, method, path, method === 'DELETE' ? undefined : body);
    got.push(response.status === 403 ? (await response.json()).error : response.status);
  }
  return got;
}
const move = async (who) => {
  const response = await call(who, 'PATCH', `/api/channels/${SECOND}/move`, { categoryId: CATEGORY, position: 0 });
  return [response.status, response.status === 403 ? (await response.json()).error : null];
};

test('a plain member reads the everyone defaults; the owner every bit; an admin the admin bit at the admin rank', async () => {
  assert.deepEqual((await read('boris')).me, { permissions: DEFAULT_PERMISSIONS, topRole: 0, owner: false, roleIds: [] });
  assert.deepEqual((await read('alice')).me, { permissions: ALL_PERMISSIONS, topRole: 0, owner: true, roleIds: [] });
  await rights({ admins: [BORIS.steamId64] });
  const admin = await read('boris');
  assert.deepEqual([admin.me.permissions, admin.me.topRole], [maskOr(DEFAULT_PERMISSIONS, PERM.ADMIN), 1_000_000]);
  assert.equal(admin.channelPerms[SECOND], ALL_PERMISSIONS);
});

test('a channel marked for admins opens only to admins, the owner and holders of the right to enter closed channels', async () => {
  const guild = stand.state.guilds.get('g1');
  const [closed, room] = ['c-closed', '913000000000000042'];
  guild.channels.push({ id: closed, guildId: 'g1', name: 'штаб', type: 'text', position: 2, topic: null, private: true }, { id: room, guildId: 'g1', name: 'Штаб', type: 'voice', position: 3, topic: null, private: true });
  stand.state.config.voiceRoom = VOICE_ROOM;
  const opening = { allow: maskOr(PERM.VIEW_CHANNEL, PERM.CONNECT), deny: 0 };
  const rows = [
    ['a plain member', 'boris', {}, false],
    ['a holder of the right', 'boris', { roles: [ROLE('r-in', 1, PERM.PRIVATE_CHANNELS)], memberRoles: { [BORIS.steamId64]: ['r-in'] } }, true],
    ['a member a rule lets see the channel', 'boris', { roles: [ROLE('r-a', 1, 0)], memberRoles: { [BORIS.steamId64]: ['r-a'] }, overwrites: { [closed]: [{ targetType: 'role', targetId: 'r-a', ...opening }], [room]: [{ targetType: 'member', targetId: BORIS.steamId64, ...opening }] } }, false],
    ['a channel manager', 'boris', { roles: [ROLE('r-m', 1, PERM.MANAGE_CHANNELS)], memberRoles: { [BORIS.steamId64]: ['r-m'] } }, false],
    ['an admin', 'boris', { admins: [BORIS.steamId64] }, true],
    ['the owner', 'alice', {}, true],
  ];
  try {
    for (const [who, name, given, enters] of rows) {
      await rights({ roles: [], memberRoles: {}, overwrites: {}, admins: [], silent: true, ...given });
      const { channelPerms } = await read(name);
      const token = await call(name, 'POST', `/api/channels/${room}/voice-token`, { build: '0.8.52', shell: 'web' });
      const history = await call(name, 'GET', `/api/channels/${closed}/messages?after=0`);
      const seen = [channelPerms[closed], channelPerms[room]].map((mask) => (mask & PERM.VIEW_CHANNEL) !== 0);
      assert.deepEqual([...seen, history.status, token.status], enters ? [true, true, 200, 200] : [false, false, 404, 403], who);
      if (!enters) assert.equal(channelPerms[GUILD_CHANNEL] & PERM.VIEW_CHANNEL, PERM.VIEW_CHANNEL, who);
    }
  } finally {
    stand.state.config.voiceRoom = null;
  }
});

test('channel editing follows a role that grants the right to manage channels, and stops when it is taken', async () => {
  assert.deepEqual(await move('boris'), [403, 'missing-permission']);
  await rights({ roles: [ROLE('r-mod', 3, PERM.MANAGE_CHANNELS), ROLE('r-low', 1, 0)], memberRoles: { [BORIS.steamId64]: ['r-mod', 'r-low', 'r-gone'] } });
  const granted = await read('boris');
  assert.deepEqual(granted.me, { permissions: maskOr(DEFAULT_PERMISSIONS, PERM.MANAGE_CHANNELS), topRole: 3, owner: false, roleIds: ['r-mod', 'r-low'] });
  assert.deepEqual(granted.members.find((member) => member.steamId64 === BORIS.steamId64).roleIds, ['r-mod', 'r-low']);
  assert.deepEqual(await move('boris'), [200, null]);
  await rights({ memberRoles: { [BORIS.steamId64]: ['r-low'] } });
  assert.deepEqual(await move('boris'), [403, 'missing-permission']);
});

test('category overwrites apply before the channel own, and a denied view hides the channel history', async () => {
  await rights({
    roles: [ROLE('r-a', 1, 0)],
    memberRoles: { [BORIS.steamId64]: ['r-a'] },
    overwrites: {
      [CATEGORY]: [{ targetType: 'role', targetId: '@everyone', allow: 0, deny: PERM.VIEW_CHANNEL }],
      [SECOND]: [{ targetType: 'role', targetId: 'r-a', allow: PERM.VIEW_CHANNEL, deny: PERM.SEND_MESSAGES }],
    },
  });
  const { channelPerms } = await read('boris');
  assert.equal(channelPerms[GUILD_CHANNEL], maskWithout(DEFAULT_PERMISSIONS, PERM.VIEW_CHANNEL));
  assert.equal(channelPerms[SECOND], maskWithout(DEFAULT_PERMISSIONS, PERM.SEND_MESSAGES));
  assert.equal((await call('boris', 'GET', `/api/channels/${GUILD_CHANNEL}/messages?after=0`)).status, 404);
  assert.equal((await call('boris', 'GET', `/api/channels/${SECOND}/messages?after=0`)).status, 200);
  assert.equal((await read('alice')).channelPerms[GUILD_CHANNEL], ALL_PERMISSIONS);
});

test('a change of rights tells the members whose masks changed, and only them; a new admin is told to everyone', async () => {
  const [boris, alice] = [await signedInSocket(stand.origin, cookies.boris), await signedInSocket(stand.origin, cookies.alice)];
  await rights({ overwrites: { [SECOND]: [{ targetType: 'member', targetId: BORIS.steamId64, allow: 0, deny: PERM.SEND_MESSAGES }] } });
  const perms = await boris.next((frame) => frame.t === 'channel:perms');
  assert.equal(perms.d.items.find((item) => item.channelId === SECOND).permissions, maskWithout(DEFAULT_PERMISSIONS, PERM.SEND_MESSAGES));
  await Promise.all([roundTrip(alice), roundTrip(boris)]);
  assert.equal(alice.frames.some((frame) => frame.t === 'channel:perms'), false);
  assert.equal([...alice.frames, ...boris.frames].some((frame) => frame.t === 'member:roles' || frame.t === 'member:update'), false);
  await rights({ admins: [BORIS.steamId64], memberRoles: { [BORIS.steamId64]: [] } });
  const told = await alice.next((frame) => frame.t === 'member:update');
  assert.deepEqual(told.d, { guildId: 'g1', userId: BORIS.steamId64, role: 'admin' });
  assert.deepEqual((await boris.next((frame) => frame.t === 'member:update')).d, told.d);
  assert.equal(alice.frames.some((frame) => frame.t === 'member:roles'), false);
});

test('server changes ask for their right, the owner or a higher rank, with the service codes', async () => {
  const guild = stand.state.guilds.get('g1');
  guild.members.add(KIRA.steamId64);
  await rights({
    roles: [ROLE('r-mod', 3, maskOr(PERM.KICK_MEMBERS, PERM.MANAGE_ROLES) + PERM.MANAGE_NICKNAMES), ROLE('r-low', 1, 0)],
    memberRoles: { [BORIS.steamId64]: ['r-mod'], [KIRA.steamId64]: ['r-low'] },
  });
  const rows = [
    ['PATCH', '/api/guilds/g1', 'missing-permission'],
    ['DELETE', '/api/guilds/g1', 'not-owner'],
    ['DELETE', `/api/guilds/g1/members/${ALICE.steamId64}`, 'no-rank'],
    ['PATCH', `/api/guilds/g1/members/${KIRA.steamId64}/nickname`, 200, { nickname: 'Кирка' }],
    ['PATCH', '/api/guilds/g1/members/@me/nickname', 200, { nickname: null }],
    ['PUT', `/api/guilds/g1/members/${KIRA.steamId64}/roles/r-mod`, 'no-rank'],
    ['PUT', `/api/guilds/g1/members/${KIRA.steamId64}/roles/r-low`, 200],
    ['PATCH', '/api/guilds/g1/roles/r-mod', 'no-rank'],
    ['PUT', `/api/guilds/g1/timeouts/${KIRA.steamId64}`, 'missing-permission'],
    ['POST', '/api/guilds/g1/invites', 201],
    ['DELETE', `/api/guilds/g1/members/${KIRA.steamId64}`, 200],
  ];
  assert.deepEqual(await verdicts(rows.map(([method, path, , body]) => ['boris', method, path, body])), rows.map(([, , want]) => want));
  guild.members.delete(KIRA.steamId64);
});

test('giving and taking a role stores it, tells every member, and the holder their new channel masks', async () => {
  const guild = stand.state.guilds.get('g1');
  guild.members.add(KIRA.steamId64);
  await rights({
    roles: [ROLE('r-mod', 3, PERM.MANAGE_ROLES), ROLE('r-view', 1, 0), { ...ROLE('r-bot', 1, 0), managed: true }, ROLE('r-chan', 2, PERM.MANAGE_CHANNELS)],
    memberRoles: { [BORIS.steamId64]: ['r-mod'] },
    overwrites: { [SECOND]: [{ targetType: 'role', targetId: '@everyone', allow: 0, deny: PERM.VIEW_CHANNEL }, { targetType: 'role', targetId: 'r-view', allow: PERM.VIEW_CHANNEL, deny: 0 }] },
    silent: true,
  });
  const [alice, kira] = [await signedInSocket(stand.origin, cookies.alice), await signedInSocket(stand.origin, cookies.kira)];
  const roleOf = (who, method, member, role) => call(who, method, `/api/guilds/g1/members/${member}/roles/${role}`).then((response) => response.status);
  assert.equal(await roleOf('boris', 'PUT', KIRA.steamId64, 'r-view'), 200);
  assert.deepEqual((await read('kira')).me.roleIds, ['r-view']);
  const told = { guildId: 'g1', changes: [{ userId: KIRA.steamId64, roleIds: ['r-view'] }] };
  assert.deepEqual((await alice.next((frame) => frame.t === 'member:roles')).d, told);
  assert.deepEqual((await kira.next((frame) => frame.t === 'member:roles')).d, told);
  const perms = await kira.next((frame) => frame.t === 'channel:perms');
  assert.equal(perms.d.items.find((item) => item.channelId === SECOND).permissions, DEFAULT_PERMISSIONS);
  await roundTrip(alice);
  assert.equal(alice.frames.some((frame) => frame.t === 'channel:perms'), false);
  assert.equal(await roleOf('boris', 'DELETE', KIRA.steamId64, 'r-view'), 200);
  assert.deepEqual((await read('kira')).channelPerms[SECOND], maskWithout(DEFAULT_PERMISSIONS, PERM.VIEW_CHANNEL));
  assert.deepEqual((await kira.next((frame) => frame.t === 'member:roles' && frame.d.changes[0].roleIds.length === 0)).d.changes, [{ userId: KIRA.steamId64, roleIds: [] }]);
  guild.members.delete(KIRA.steamId64);
});

test('a role change is refused without the right, the rank or the bits, for a bot role, an unknown role or member', async () => {
  const guild = stand.state.guilds.get('g1');
  guild.members.add(KIRA.steamId64);
  await rights({
    roles: [ROLE('r-mod', 3, PERM.MANAGE_ROLES), ROLE('r-low', 1, 0), { ...ROLE('r-bot', 1, 0), managed: true }, ROLE('r-chan', 2, PERM.MANAGE_CHANNELS)],
    memberRoles: { [BORIS.steamId64]: ['r-mod'], [KIRA.steamId64]: ['r-mod'] },
    silent: true,
  });
  const rows = [
    ['kira', 'PUT', BORIS.steamId64, 'r-low', 'no-rank'],
    ['boris', 'PUT', KIRA.steamId64, 'r-low', 'no-rank'],
    ['boris', 'PUT', BORIS.steamId64, 'r-low', 200],
    ['boris', 'PUT', BORIS.steamId64, 'r-mod', 'no-rank'],
    ['boris', 'PUT', BORIS.steamId64, 'r-bot', 'managed-role'],
    ['boris', 'PUT', BORIS.steamId64, 'r-chan', 'grants-more-than-you-have'],
    ['boris', 'PUT', BORIS.steamId64, 'r-gone', 404],
    ['boris', 'PUT', '76561198000000099', 'r-low', 404],
    ['alice', 'PUT', KIRA.steamId64, 'r-chan', 200],
    ['alice', 'DELETE', KIRA.steamId64, 'r-mod', 200],
    ['kira', 'DELETE', KIRA.steamId64, 'r-chan', 'missing-permission'],
  ];
  const requests = rows.map(([who, method, member, role]) => [who, method, `/api/guilds/g1/members/${member}/roles/${role}`]);
  assert.deepEqual(await verdicts(requests), rows.map((row) => row[4]));
  assert.deepEqual([guild.memberRoles[BORIS.steamId64], guild.memberRoles[KIRA.steamId64]], [['r-mod', 'r-low'], ['r-chan']]);
  guild.members.delete(KIRA.steamId64);
});

test('a server nickname is kept, shown in the member records and told to every member; blank clears it', async () => {
  const guild = stand.state.guilds.get('g1');
  const alice = await signedInSocket(stand.origin, cookies.alice);
  const nickname = async (who, member, body) => (await call(who, 'PATCH', `/api/guilds/g1/members/${member}/nickname`, body)).status;
  assert.equal(await nickname('boris', '@me', { nickname: '  Боря  ' }), 200);
  assert.deepEqual((await alice.next((frame) => frame.t === 'member:update')).d, { guildId: 'g1', userId: BORIS.steamId64, nickname: 'Боря' });
  const record = async () => (await read('alice')).members.find((member) => member.steamId64 === BORIS.steamId64);
  assert.equal((await record()).nickname, 'Боря');
  assert.deepEqual([await nickname('boris', '@me', { nickname: 'я'.repeat(33) }), await nickname('boris', '@me', {}), await nickname('boris', ALICE.steamId64, { nickname: 'А' })], [400, 400, 403]);
  assert.equal(await nickname('alice', BORIS.steamId64, { nickname: ' ' }), 200);
  assert.equal('nickname' in (await record()), false);
  assert.deepEqual(guild.nicknames, {});
});

test('published limits reach the bootstrap and the gateway; a person own ones reach them alone', async () => {
  const link = await signedInSocket(stand.origin, cookies.boris);
  const ceilings = [{ ключ: 'эмодзи на сервер', уровень: 'буст 3', значение: 200 }];
  const capabilities = [{ key: 'стиль ника', level: 'все' }];
  await control('policy', { ceilings, capabilities });
  assert.deepEqual((await link.next((frame) => frame.t === 'ceilings:update')).d, ceilings);
  assert.deepEqual((await link.next((frame) => frame.t === 'capabilities:update')).d, capabilities);
  const bootstrap = await (await call('boris', 'GET', '/api/me/bootstrap')).json();
  assert.deepEqual([bootstrap.потолки, bootstrap.capabilities], [ceilings, capabilities]);
  const own = { steamId64: BORIS.steamId64, ceilings: { 'мегабайт на файл': 80 }, level: 'подписка', levelUntil: '2031-01-01T00:00:00.000Z' };
  await control('me-policy', own);
  assert.deepEqual((await link.next((frame) => frame.t === 'me:ceilings')).d, { ceilings: own.ceilings });
  assert.deepEqual((await link.next((frame) => frame.t === 'me:level')).d, { level: 'подписка', levelUntil: own.levelUntil });
  const me = await (await call('boris', 'GET', '/auth/me')).json();
  assert.deepEqual([me.level, me.levelUntil, me.ceilings], ['подписка', own.levelUntil, own.ceilings]);
  assert.equal((await (await call('alice', 'GET', '/auth/me')).json()).ceilings, undefined);
});

test('a clone, a disconnection from a room, a move between rooms and an invitation into one ask for the rights the service asks for', async () => {
  const ROOM = '9001';
  const guild = stand.state.guilds.get('g1');
  guild.channels.push({ id: ROOM, guildId: 'g1', name: 'Комната', type: 'voice', position: 2, topic: null, categoryId: CATEGORY });
  const mod = (permissions) => ({ roles: [ROLE('r-mod', 3, permissions), ROLE('r-low', 1, 0)], memberRoles: { [BORIS.steamId64]: ['r-mod'], [KIRA.steamId64]: ['r-low'] }, overwrites: {} });
  const denied = (bit) => ({ overwrites: { [ROOM]: [{ targetType: 'role', targetId: '@everyone', allow: 0, deny: bit }], [SECOND]: [{ targetType: 'role', targetId: '@everyone', allow: 0, deny: bit }] } });
  const clone = (channel = SECOND) => ['POST', `/api/channels/${channel}/clone`, {}];
  const kick = (person) => ['POST', `/api/channels/${ROOM}/voice-kick`, { steamId64: person }];
  const invite = (target, channel = ROOM) => ['POST', `/api/channels/${channel}/invite`, target];
  const [OPEN_ROOM, FULL_ROOM] = ['9003', '9004'];
  guild.channels.push({ id: OPEN_ROOM, guildId: 'g1', name: 'Просторная', type: 'voice', position: 3, topic: null, categoryId: CATEGORY });
  guild.channels.push({ id: FULL_ROOM, guildId: 'g1', name: 'Тесная', type: 'voice', position: 4, topic: null, categoryId: CATEGORY, userLimit: 1 });
  const move = (person, to = OPEN_ROOM) => ['POST', `/api/channels/${ROOM}/voice-move`, { steamId64: person, toChannelId: to }];
  const shut = { overwrites: { [OPEN_ROOM]: [{ targetType: 'member', targetId: KIRA.steamId64, allow: 0, deny: PERM.CONNECT }] } };
  const inRoom = () => {
    stand.state.voiceRooms.set(ROOM, [{ id: KIRA.steamId64 }, { id: ALICE.steamId64 }]);
    stand.state.voiceRooms.set(OPEN_ROOM, []);
    stand.state.voiceRooms.set(FULL_ROOM, [{ id: BORIS.steamId64 }]);
  };
  // [what, member Kira?, rights, who, request, verdict]
  const rows = [
    ['clone by an outsider', false, mod(PERM.MANAGE_CHANNELS), 'kira', clone(), 'forbidden'],
    ['clone without the right', true, mod(0), 'boris', clone(), 'missing-permission'],
    ['clone of a channel one cannot see', true, { ...mod(PERM.MANAGE_CHANNELS), ...denied(PERM.VIEW_CHANNEL) }, 'boris', clone(), 'missing-permission'],
    ['clone of an unknown channel', true, mod(PERM.MANAGE_CHANNELS), 'boris', clone('c-none'), 'not-found'],
    ['clone by a manager of channels', true, mod(PERM.MANAGE_CHANNELS), 'boris', clone(), 201],
    ['disconnection by an outsider', false, mod(PERM.MOVE_MEMBERS), 'kira', kick(ALICE.steamId64), 'forbidden'],
    ['disconnection without the right', true, mod(0), 'boris', kick(KIRA.steamId64), 'missing-permission'],
    ['disconnection of the owner', true, mod(PERM.MOVE_MEMBERS), 'boris', kick(ALICE.steamId64), 'no-rank'],
    ['disconnection of someone not in the room', true, mod(PERM.MOVE_MEMBERS), 'boris', kick(BORIS.steamId64), 'not-in-channel'],
    ['disconnection of a lower member', true, mod(PERM.MOVE_MEMBERS), 'boris', kick(KIRA.steamId64), 200],
    ['move by an outsider', false, mod(PERM.MOVE_MEMBERS), 'kira', move(ALICE.steamId64), 'forbidden'],
    ['move without the right', true, mod(0), 'boris', move(KIRA.steamId64), 'missing-permission'],
    ['move of the owner', true, mod(PERM.MOVE_MEMBERS), 'boris', move(ALICE.steamId64), 'outranked'],
    ['move of someone not in the room', true, mod(PERM.MOVE_MEMBERS), 'boris', move(BORIS.steamId64), 'not-in-channel'],
    ['move into a room the person may not enter', true, { ...mod(PERM.MOVE_MEMBERS), ...shut }, 'boris', move(KIRA.steamId64), 'cannot-enter'],
    ['move into a full room', true, mod(PERM.MOVE_MEMBERS), 'boris', move(KIRA.steamId64, FULL_ROOM), 'destination-full'],
    ['move of a lower member', true, mod(PERM.MOVE_MEMBERS), 'boris', move(KIRA.steamId64), 200],
    ['invitation by an outsider', false, mod(0), 'kira', invite({ steamId64: BORIS.steamId64 }), 'forbidden'],
    ['invitation into a room one cannot enter', true, { ...mod(0), ...denied(PERM.CONNECT) }, 'boris', invite({ steamId64: ALICE.steamId64 }), 'forbidden'],
    ['invitation into an unknown room', true, mod(0), 'boris', invite({ steamId64: ALICE.steamId64 }, SECOND), 'not found'],
    ['invitation of a stranger', true, mod(0), 'boris', invite({ steamId64: KIRA.steamId64 }), 'not-allowed'],
    ['invitation into a conversation one is not in', true, mod(0), 'kira', invite({ dmId: 'dm-of-two' }), 'not-allowed'],
    ['invitation of a conversation partner', true, mod(0), 'boris', invite({ steamId64: ALICE.steamId64 }), 200],
    ['invitation into a conversation', true, mod(0), 'boris', invite({ dmId: 'dm-of-two' }), 200],
  ];
  stand.state.conversations.set('dm-of-two', new Set([ALICE.steamId64, BORIS.steamId64]));
  const got = {};
  for (const [what, kiraIn, setup, who, [method, path, body]] of rows) {
    if (kiraIn) guild.members.add(KIRA.steamId64);
    else guild.members.delete(KIRA.steamId64);
    await rights({ ...setup, silent: true });
    inRoom();
    const response = await call(who, method, path, body);
    got[what] = response.ok ? response.status : (await response.json()).error;
  }
  assert.deepEqual(got, Object.fromEntries(rows.map(([what, , , , , verdict]) => [what, verdict])));
  guild.members.delete(KIRA.steamId64);
  stand.state.conversations.delete('dm-of-two');
  for (const room of [ROOM, OPEN_ROOM, FULL_ROOM]) stand.state.voiceRooms.delete(room);
  guild.channels = guild.channels.filter((channel) => channel.id !== OPEN_ROOM && channel.id !== FULL_ROOM);
});

test('a clone keeps the settings and rules, not the place; a disconnection and an invitation reach the people', async () => {
  const ROOM = '9002';
  const guild = stand.state.guilds.get('g1');
  guild.members.add(KIRA.steamId64);
  guild.channels.push({ id: ROOM, guildId: 'g1', name: 'Комната', type: 'voice', position: 2, topic: null, categoryId: CATEGORY, userLimit: 5, pinned: true });
  const rule = { targetType: 'member', targetId: KIRA.steamId64, allow: 0, deny: PERM.SPEAK };
  await rights({ overwrites: { [ROOM]: [rule] }, silent: true });
  const [kira, alice] = [await signedInSocket(stand.origin, cookies.kira), await signedInSocket(stand.origin, cookies.alice)];
  const copy = await (await call('alice', 'POST', `/api/channels/${ROOM}/clone`, {})).json();
  assert.deepEqual([copy.name, copy.type, copy.userLimit, copy.pinned, copy.categoryId, copy.position], ['Комната', 'voice', 5, undefined, CATEGORY, 3]);
  assert.deepEqual((await (await call('alice', 'GET', `/api/channels/${copy.id}/overrides`)).json()).overrides, [rule]);
  const perms = await kira.next((frame) => frame.t === 'channel:perms' && frame.d.items.some((item) => item.channelId === copy.id));
  assert.equal(perms.d.items.find((item) => item.channelId === copy.id).permissions, maskWithout(DEFAULT_PERMISSIONS, PERM.SPEAK));

  stand.state.voiceRooms.set(ROOM, [{ id: KIRA.steamId64 }, { id: ALICE.steamId64 }]);
  assert.equal((await call('alice', 'POST', `/api/channels/${ROOM}/voice-kick`, { steamId64: KIRA.steamId64 })).status, 200);
  assert.deepEqual((await kira.next((frame) => frame.t === 'voice:kicked')).d, { channelId: ROOM, channelName: 'Комната', reason: 'disconnected' });
  assert.deepEqual(stand.state.voiceRooms.get(ROOM), [{ id: ALICE.steamId64 }]);

  guild.members.delete(KIRA.steamId64);
  stand.state.conversations.set('dm-of-three', new Set([ALICE.steamId64, BORIS.steamId64, KIRA.steamId64]));
  assert.equal((await call('alice', 'POST', `/api/channels/${ROOM}/invite`, { dmId: 'dm-of-three' })).status, 200);
  const outside = (await kira.next((frame) => frame.t === 'voice:invite')).d;
  assert.deepEqual([outside.from.id, outside.channelId, outside.guildId], [ALICE.steamId64, ROOM, 'g1']);
  assert.equal(stand.state.invites.get(outside.code)?.guildId, 'g1');
  await roundTrip(alice);
  assert.equal(alice.frames.some((frame) => frame.t === 'voice:invite'), false);
  stand.state.conversations.delete('dm-of-three');
  stand.state.voiceRooms.delete(ROOM);
  kira.end();
  alice.end();
});
