// A manager acting on one person: each action asks its right and a rank above the person, changes
// what the server's reads say, and tells the members by the service's frames.
import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';
import { ALICE, BORIS, KIRA, callAs, linkedGuildSuite, roundTrip, VOICE_ROOM } from './client.js';
import { DEFAULT_PERMISSIONS, PERM, TIMEOUT_REVOKED, maskOr, maskWithout } from '../web-shared/permissionBits.js';

const suite = linkedGuildSuite();
const call = (who, method, path, body) => callAs(suite.stand, suite.cookies[who], method, path, body);
const guild = () => suite.stand.state.guilds.get('g1');
const read = async (who) => (await call(who, 'GET', '/api/guilds/g1')).json();
const codeOf = async (response) => (response.ok ? response.status : (await response.json()).error);
const ROLE = (id, position, permissions) => ({ id, guildId: 'g1', name: `роль ${id}`, color: null, position, permissions });
const MOD = maskOr(maskOr(PERM.BAN_MEMBERS, PERM.TIMEOUT_MEMBERS), PERM.KICK_MEMBERS);
const ROOM = '913000000000000077';
const frameOf = (who, type, wanted = () => true) => suite.links[who].next((frame) => frame.t === type && wanted(frame.d));

beforeEach(async () => {
  // Each test hears only its own frames.
  for (const link of Object.values(suite.links)) {
    await roundTrip(link);
    link.frames.length = 0;
  }
  Object.assign(guild(), {
    ownerId: ALICE.steamId64,
    members: new Set([ALICE.steamId64, BORIS.steamId64, KIRA.steamId64]),
    roles: [ROLE('r-mod', 3, MOD), ROLE('r-high', 5, 0), ROLE('r-low', 1, 0)],
    memberRoles: { [BORIS.steamId64]: ['r-mod'] },
    admins: new Set(),
    bans: [],
    timeouts: {},
    audit: [],
  });
  guild().channels = guild().channels.filter((channel) => channel.id !== ROOM);
  guild().channels.push({ id: ROOM, guildId: 'g1', name: 'Зал', type: 'voice', position: 1, topic: null });
});

test('banning, a time-out and kicking ask their right and a rank above the person; the admin mark and handing over ask the owner', async () => {
  const rows = [
    // [Kira's roles, Boris's roles, method, path, body, answer]
    [['r-low'], ['r-mod'], 'PUT', `bans/${KIRA.steamId64}`, {}, 200],
    [['r-high'], ['r-mod'], 'PUT', `bans/${KIRA.steamId64}`, {}, 'no-rank'],
    [['r-mod'], ['r-mod'], 'PUT', `bans/${KIRA.steamId64}`, {}, 'no-rank'],
    [['r-low'], ['r-low'], 'PUT', `bans/${KIRA.steamId64}`, {}, 'missing-permission'],
    [[], ['r-mod'], 'PUT', `bans/${ALICE.steamId64}`, {}, 'no-rank'],
    [[], ['r-mod'], 'PUT', `bans/${BORIS.steamId64}`, {}, 'no-rank'],
    [[], ['r-mod'], 'PUT', `bans/${KIRA.steamId64}`, { reason: 'я'.repeat(513) }, 'bad-request'],
    [['r-low'], ['r-mod'], 'PUT', `timeouts/${KIRA.steamId64}`, { minutes: 5 }, 200],
    [['r-high'], ['r-mod'], 'PUT', `timeouts/${KIRA.steamId64}`, { minutes: 5 }, 'no-rank'],
    [['r-low'], ['r-low'], 'PUT', `timeouts/${KIRA.steamId64}`, { minutes: 5 }, 'missing-permission'],
    [[], ['r-mod'], 'PUT', `timeouts/${BORIS.steamId64}`, { minutes: 5 }, 'no-rank'],
    [[], ['r-mod'], 'PUT', `timeouts/${KIRA.steamId64}`, { minutes: -1 }, 'bad-request'],
    [[], ['r-mod'], 'PUT', `timeouts/${KIRA.steamId64}`, { minutes: '5' }, 'bad-request'],
    [['r-low'], ['r-mod'], 'DELETE', `members/${KIRA.steamId64}`, undefined, 200],
    [['r-high'], ['r-mod'], 'DELETE', `members/${KIRA.steamId64}`, undefined, 'no-rank'],
    [[], ['r-mod'], 'PATCH', `members/${KIRA.steamId64}`, { role: 'admin' }, 'not-owner'],
    [[], ['r-mod'], 'POST', 'owner', { userId: KIRA.steamId64 }, 'not-owner'],
  ];
  for (const [kiraRoles, borisRoles, method, path, body, answer] of rows) {
    guild().members.add(KIRA.steamId64);
    guild().bans = [];
    guild().memberRoles = { [BORIS.steamId64]: borisRoles, [KIRA.steamId64]: kiraRoles };
    assert.equal(await codeOf(await call('boris', method, `/api/guilds/g1/${path}`, body)), answer, `${method} ${path} ${JSON.stringify(body)} by ${borisRoles} on ${kiraRoles}`);
  }
  for (const [method, path, body, answer] of [
    ['PATCH', `members/${KIRA.steamId64}`, { role: 'owner' }, 'bad-request'],
    ['PATCH', `members/${ALICE.steamId64}`, { role: 'admin' }, 'bad-request'],
    ['PATCH', 'members/76561198000000099', { role: 'admin' }, 'not-found'],
    ['POST', 'owner', { userId: ALICE.steamId64 }, 'bad-request'],
    ['POST', 'owner', { userId: '76561198000000099' }, 'not-found'],
    ['PUT', 'timeouts/76561198000000099', { minutes: 5 }, 'not-found'],
  ]) {
    assert.equal(await codeOf(await call('alice', method, `/api/guilds/g1/${path}`, body)), answer, `${method} ${path}`);
  }
});

test('a ban takes the person out and keeps them in the ban list; the members and the banned hear of it', async () => {
  assert.equal((await call('boris', 'PUT', `/api/guilds/g1/bans/${KIRA.steamId64}`, { reason: ' Спам ' })).status, 200);
  assert.deepEqual((await frameOf('kira', 'guild:banned')).d, { guildId: 'g1', reason: 'Спам' });
  assert.deepEqual((await frameOf('alice', 'member:remove', (d) => d.userId === KIRA.steamId64)).d, { guildId: 'g1', userId: KIRA.steamId64 });
  assert.equal((await frameOf('alice', 'bans:changed')).d, 'g1');
  assert.equal(guild().members.has(KIRA.steamId64), false);
  assert.equal((await call('kira', 'GET', '/api/guilds/g1')).status, 403);
  const { bans } = await (await call('alice', 'GET', '/api/guilds/g1/bans')).json();
  assert.deepEqual(bans.map(({ userId, name, reason }) => [userId, name, reason]), [[KIRA.steamId64, 'Кира', 'Спам']]);
  assert.deepEqual(guild().audit.map(({ action, targetId, reason }) => [action, targetId, reason]), [['member:ban', KIRA.steamId64, 'Спам']]);
});

test('a kick takes the person out, tells them and the members, and a second kick finds nobody', async () => {
  assert.equal((await call('boris', 'DELETE', `/api/guilds/g1/members/${KIRA.steamId64}`)).status, 200);
  assert.deepEqual((await frameOf('kira', 'guild:kicked')).d, { guildId: 'g1' });
  await frameOf('alice', 'member:remove', (d) => d.userId === KIRA.steamId64);
  assert.equal((await read('alice')).members.some((member) => member.steamId64 === KIRA.steamId64), false);
  assert.equal(await codeOf(await call('boris', 'DELETE', `/api/guilds/g1/members/${KIRA.steamId64}`)), 'not-found');
});

test('a kick, a ban or a time-out takes the person out of the voice room they sit in, telling them why', async () => {
  for (const [method, path, body, reason] of [
    ['DELETE', `members/${KIRA.steamId64}`, undefined, 'kicked'],
    ['PUT', `bans/${KIRA.steamId64}`, {}, 'banned'],
    ['PUT', `timeouts/${KIRA.steamId64}`, { minutes: 5 }, 'timeout'],
  ]) {
    guild().members.add(KIRA.steamId64);
    guild().bans = [];
    suite.stand.state.voiceRooms.set(ROOM, [{ id: BORIS.steamId64 }, { id: KIRA.steamId64 }]);
    assert.equal((await call('alice', method, `/api/guilds/g1/${path}`, body)).status, 200, reason);
    assert.deepEqual((await frameOf('kira', 'voice:kicked')).d, { channelId: ROOM, channelName: 'Зал', reason });
    assert.deepEqual(suite.stand.state.voiceRooms.get(ROOM), [{ id: BORIS.steamId64 }], reason);
  }
});

test('a time-out shows in the reads, withdraws its powers, stops writing and voice, and lifting it gives them back', async () => {
  guild().memberRoles = { [BORIS.steamId64]: ['r-mod'], [KIRA.steamId64]: ['r-low'] };
  suite.stand.state.config.voiceRoom = VOICE_ROOM;
  try {
    const before = Date.now();
    assert.equal((await call('boris', 'PUT', `/api/guilds/g1/timeouts/${KIRA.steamId64}`, { minutes: 10 })).status, 200);
    const answered = Date.now();
    const told = await frameOf('alice', 'member:timeout', (d) => d.until !== null);
    assert.equal(told.d.userId, KIRA.steamId64);
    const until = Date.parse(told.d.until);
    assert.ok(until >= before + 600_000 && until <= answered + 600_000, told.d.until);
    const timedOut = await read('kira');
    assert.deepEqual([timedOut.timeouts, timedOut.me.permissions], [{ [KIRA.steamId64]: told.d.until }, maskWithout(DEFAULT_PERMISSIONS, TIMEOUT_REVOKED)]);
    assert.equal((await frameOf('kira', 'channel:perms')).d.guildId, 'g1');
    const { thread } = await (await call('alice', 'POST', '/api/channels/c-guild/threads', { name: 'ветка' })).json();
    for (const channelId of ['c-guild', thread.id]) {
      suite.links.kira.send({ t: 'msg:send', d: { channelId, content: 'привет', nonce: `n-${channelId}` } });
      assert.deepEqual((await frameOf('kira', 'send-refused')).d, { channelId, nonce: `n-${channelId}`, reason: 'timeout', guildId: 'g1', until: told.d.until });
    }
    const voice = await call('kira', 'POST', `/api/channels/${ROOM}/voice-token`, { build: '0.8.52', shell: 'web' });
    assert.deepEqual([voice.status, await voice.json()], [403, { error: 'timed-out', until: told.d.until }]);

    assert.equal((await call('boris', 'PUT', `/api/guilds/g1/timeouts/${KIRA.steamId64}`, { minutes: 0 })).status, 200);
    assert.deepEqual((await frameOf('alice', 'member:timeout', (d) => d.until === null)).d, { guildId: 'g1', userId: KIRA.steamId64, until: null });
    const lifted = await read('kira');
    assert.deepEqual([lifted.timeouts, lifted.me.permissions], [{}, DEFAULT_PERMISSIONS]);
    assert.equal((await call('kira', 'POST', `/api/channels/${ROOM}/voice-token`, { build: '0.8.52', shell: 'web' })).status, 200);
    assert.deepEqual(guild().audit.map((entry) => entry.action), ['member:untimeout', 'member:timeout']);
  } finally {
    suite.stand.state.config.voiceRoom = null;
  }
});

test('the owner makes an admin and takes the mark back; the members hear of it and the admin holds every right', async () => {
  assert.equal((await call('alice', 'PATCH', `/api/guilds/g1/members/${KIRA.steamId64}`, { role: 'admin' })).status, 200);
  assert.deepEqual((await frameOf('boris', 'member:update', (d) => d.role === 'admin')).d, { guildId: 'g1', userId: KIRA.steamId64, role: 'admin' });
  await frameOf('kira', 'channel:perms');
  const admin = await read('kira');
  assert.deepEqual([admin.me.permissions & PERM.ADMIN, admin.me.topRole, admin.members.find((member) => member.steamId64 === KIRA.steamId64).role], [PERM.ADMIN, 1_000_000, 'admin']);
  assert.equal(await codeOf(await call('boris', 'PUT', `/api/guilds/g1/bans/${KIRA.steamId64}`, {})), 'no-rank');
  assert.equal((await call('alice', 'PATCH', `/api/guilds/g1/members/${KIRA.steamId64}`, { role: 'member' })).status, 200);
  assert.equal((await read('kira')).me.permissions, DEFAULT_PERMISSIONS);
});

test('handing the server over makes the new owner, keeps the old one as an admin, and tells every member', async () => {
  assert.equal((await call('alice', 'POST', '/api/guilds/g1/owner', { userId: BORIS.steamId64 })).status, 200);
  for (const who of ['alice', 'boris', 'kira']) assert.deepEqual((await frameOf(who, 'guild:update', (d) => d.ownerId !== undefined)).d, { guildId: 'g1', ownerId: BORIS.steamId64 });
  assert.deepEqual((await frameOf('kira', 'member:update', (d) => d.userId === ALICE.steamId64)).d, { guildId: 'g1', userId: ALICE.steamId64, role: 'admin' });
  const [alice, boris] = [await read('alice'), await read('boris')];
  assert.deepEqual([boris.ownerId, boris.me.owner, alice.me.owner, alice.me.topRole], [BORIS.steamId64, true, false, 1_000_000]);
  assert.equal(alice.members.find((member) => member.steamId64 === ALICE.steamId64).role, 'admin');
  assert.equal(await codeOf(await call('alice', 'POST', '/api/guilds/g1/owner', { userId: ALICE.steamId64 })), 'not-owner');
  assert.equal(await codeOf(await call('alice', 'PUT', `/api/guilds/g1/bans/${BORIS.steamId64}`, {})), 'no-rank');
  assert.deepEqual(guild().audit.map(({ action, targetId }) => [action, targetId]), [['owner:transfer', BORIS.steamId64]]);
});
