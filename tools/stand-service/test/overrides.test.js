// Channel and category rules: writes against the rule last seen, the writer's own bits and rank,
// the limit of fifty, and server reads that follow what was saved.
import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';
import { ALICE, BORIS, KIRA, callAs, GUILD_CHANNEL, standWithGuild } from './client.js';
import { PERM, maskOr } from '../web-shared/permissionBits.js';

let stand;
let cookies;
before(async () => {
  ({ stand, cookies } = await standWithGuild());
});
after(() => stand.close());

const ROLE = (id, position, permissions) => ({ id, guildId: 'g1', name: `роль ${id}`, color: null, position, permissions });
beforeEach(() => {
  const guild = stand.state.guilds.get('g1');
  guild.categories = [{ id: 'k-1', guildId: 'g1', name: 'Раздел', position: 0 }];
  guild.roles = [ROLE('r-mod', 3, maskOr(PERM.MANAGE_CHANNELS, PERM.VIEW_CHANNEL)), ROLE('r-high', 5, 0), ROLE('r-low', 1, 0)];
  guild.memberRoles = { [BORIS.steamId64]: ['r-mod'] };
  delete guild.overwrites;
});

const put = (who, path, body) => callAs(stand, cookies[who], 'PUT', `/api/channels/${GUILD_CHANNEL}/overrides/${path}`, body);
const codeOf = async (response) => (response.status === 200 ? 200 : (await response.json()).error);

test('a saved rule shows in the list and in the server read; a stale expected is a conflict', async () => {
  assert.equal((await put('alice', 'role/@everyone', { allow: 0, deny: PERM.SEND_MESSAGES, expected: null })).status, 200);
  const list = await (await callAs(stand, cookies.alice, 'GET', `/api/channels/${GUILD_CHANNEL}/overrides`)).json();
  assert.deepEqual(list.overrides, [{ targetType: 'role', targetId: '@everyone', allow: 0, deny: PERM.SEND_MESSAGES }]);
  const read = await (await callAs(stand, cookies.boris, 'GET', '/api/guilds/g1')).json();
  const mask = read.channelPerms?.[GUILD_CHANNEL] ?? read.channels.find((channel) => channel.id === GUILD_CHANNEL).permissions;
  assert.equal(mask & PERM.SEND_MESSAGES, 0);
  assert.equal(await codeOf(await put('alice', 'role/@everyone', { allow: PERM.SEND_MESSAGES, deny: 0, expected: null })), 'override-conflict');
});

test('a manager is refused what lies beyond their rights or rank', async () => {
  const cases = [
    ['role/@everyone', { allow: 0, deny: PERM.VIEW_CHANNEL, expected: null }, 'needs-manage-roles'],
    ['role/r-high', { allow: 0, deny: PERM.VIEW_CHANNEL, expected: null }, 'outranked'],
    ['role/r-low', { allow: PERM.MANAGE_MESSAGES, deny: 0, expected: null }, 'beyond-your-permissions'],
    ['role/r-low', { allow: 0, deny: PERM.VIEW_CHANNEL, expected: null }, 200],
    ['role/r-gone', { allow: 0, deny: PERM.VIEW_CHANNEL, expected: null }, 'not-found'],
  ];
  for (const [path, body, code] of cases) assert.equal(await codeOf(await put('boris', path, body)), code, path);
});

test('a rule on a person asks a rank above them, as a rule on their role would', async () => {
  const guild = stand.state.guilds.get('g1');
  guild.members.add(KIRA.steamId64);
  const silence = { allow: 0, deny: PERM.SEND_MESSAGES, expected: null };
  try {
    for (const [kiraRoles, target, code] of [
      [['r-high'], KIRA.steamId64, 'outranked'],
      [['r-mod'], KIRA.steamId64, 'outranked'],
      [[], ALICE.steamId64, 'outranked'],
      [['r-low'], KIRA.steamId64, 200],
      [['r-high'], BORIS.steamId64, 200],
    ]) {
      guild.memberRoles = { [BORIS.steamId64]: ['r-mod'], [KIRA.steamId64]: kiraRoles };
      delete guild.overwrites;
      assert.equal(await codeOf(await put('boris', `member/${target}`, silence)), code, `${kiraRoles} ${target}`);
    }
  } finally {
    guild.members.delete(KIRA.steamId64);
  }
});

test('a place holds at most fifty rules, and an emptied rule leaves the list', async () => {
  const guild = stand.state.guilds.get('g1');
  const members = Array.from({ length: 50 }, (_, index) => `7656119900000${String(index).padStart(4, '0')}`);
  for (const id of members) guild.members.add(id);
  guild.overwrites = { [GUILD_CHANNEL]: members.map((id) => ({ targetType: 'member', targetId: id, allow: 0, deny: PERM.SEND_MESSAGES })) };
  const refused = await put('alice', `member/${BORIS.steamId64}`, { allow: 0, deny: PERM.SEND_MESSAGES, expected: null });
  assert.deepEqual([refused.status, await refused.json()], [400, { error: 'too-many-overrides', max: 50 }]);
  assert.equal((await put('alice', `member/${members[0]}`, { allow: 0, deny: 0, expected: { allow: 0, deny: PERM.SEND_MESSAGES } })).status, 200);
  assert.equal(guild.overwrites[GUILD_CHANNEL].length, 49);
});
