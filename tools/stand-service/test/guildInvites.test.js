// A server's invite links: terms cut for those who do not manage the server, the list in pages
// behind its cursor, closing links, and the entry pause changed only against the state last seen.
import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';
import { ALICE, BORIS, KIRA, callAs, linkedGuildSuite, standControl } from './client.js';

const suite = linkedGuildSuite();

const HOUR = 3_600_000;
const call = (who, method, path, body) => callAs(suite.stand, suite.cookies[who], method, path, body);
const guild = () => suite.stand.state.guilds.get('g1');
const control = (path, body) => standControl(suite.stand, path, body);
const rights = (body) => control('guild-rights', { guildId: 'g1', silent: true, ...body });
const boris = (permissions, position = 2) => rights({ roles: [{ id: 'r-b', guildId: 'g1', name: 'Борис', color: null, position, permissions }, { id: 'r-top', guildId: 'g1', name: 'Верх', color: null, position: 5, permissions: 0 }], memberRoles: { [BORIS.steamId64]: ['r-b'] } });
const lifetime = (answer) => (answer.expiresAt === null ? 0 : Math.round((Date.parse(answer.expiresAt) - Date.parse(answer.createdAt)) / HOUR));

beforeEach(async () => {
  suite.stand.state.invites.clear();
  Object.assign(guild(), { invitesPaused: false, invitesPausedUntil: null, invitePauseServerNow: undefined });
  suite.stand.state.config.invitePage = undefined;
  guild().members.delete(KIRA.steamId64);
  await boris(0);
});

test('links are made with the terms asked by a manager and cut to a day and 10 entries for anyone else', async () => {
  await boris(suite.PERM.CREATE_INVITE);
  for (const [who, body, hours, uses] of [
    ['alice', { часов: 0, входов: 0 }, 0, 0],
    ['alice', {}, 168, 0],
    ['boris', { часов: 0, входов: 0 }, 24, 10],
    ['boris', { часов: 1, входов: 5 }, 1, 5],
    ['boris', { часов: 720, входов: 100 }, 24, 10],
    ['boris', {}, 24, 10],
  ]) {
    const made = await call(who, 'POST', '/api/guilds/g1/invites', body);
    assert.equal(made.status, 201, `${who} ${JSON.stringify(body)}`);
    const answer = await made.json();
    assert.match(answer.code, /^[A-Za-z0-9]{8}$/);
    assert.deepEqual([lifetime(answer), answer.maxUses, answer.uses], [hours, uses, 0], `${who} ${JSON.stringify(body)}`);
  }
  await suite.links.alice.next((frame) => frame.t === 'invites:changed' && frame.d === 'g1');
});

test('bodies the page never sends and roles above the maker are refused', async () => {
  await boris(suite.PERM.MANAGE_ROLES + suite.PERM.CREATE_INVITE);
  for (const [body, status, error] of [
    [{ часов: 5 }, 400, 'bad-request'],
    [{ входов: -1 }, 400, 'bad-request'],
    [{ временное: true, роли: ['r-b'] }, 400, 'bad-request'],
    [{ роли: ['1', '2', '3', '4', '5', '6'] }, 400, 'bad-request'],
    [{ часов: 24, maxUses: 1 }, 400, 'bad-request'],
    [{ hours: 1 }, 400, 'bad-request'],
    [{ роли: ['r-top'] }, 403, 'invite-role-forbidden'],
    [{ роли: ['r-missing'] }, 403, 'invite-role-forbidden'],
  ]) {
    const refused = await call('boris', 'POST', '/api/guilds/g1/invites', body);
    assert.equal(refused.status, status, JSON.stringify(body));
    assert.equal((await refused.json()).error, error);
  }
  assert.equal(suite.stand.state.invites.size, 0);
});

test('the list comes newest first in pages, its cursor moves on, and only managers read it', async () => {
  suite.stand.state.config.invitePage = 2;
  const start = Date.parse('2026-12-01T10:00:00Z');
  for (let index = 0; index < 3; index += 1) {
    await control('seed-invite', { guildId: 'g1', createdBy: ALICE.steamId64, code: `Code000${index}`, createdAt: new Date(start + index * HOUR).toISOString(), maxUses: 10, uses: 9 });
  }
  await control('seed-invite', { guildId: 'g1', createdBy: ALICE.steamId64, code: 'UsedUp00', maxUses: 1, uses: 1 });
  const first = await (await call('alice', 'GET', '/api/guilds/g1/invites')).json();
  assert.deepEqual(first.invites.map((row) => row.code), ['Code0002', 'Code0001']);
  assert.equal(first.ещёСсылки, true);
  assert.equal(first.invites[0].createdByName, 'Алиса');
  const second = await (await call('alice', 'GET', `/api/guilds/g1/invites?cursor=${encodeURIComponent(first.nextCursor)}`)).json();
  assert.deepEqual([second.invites.map((row) => row.code), second.ещёСсылки, second.nextCursor], [['Code0000'], false, null]);
  assert.equal((await call('alice', 'GET', '/api/guilds/g1/invites?cursor=junk')).status, 400);
  assert.equal((await call('boris', 'GET', '/api/guilds/g1/invites')).status, 403);
});

test('closing a link is for managers, a missing one is 404, and a closed or spent link lets no one in', async () => {
  await control('seed-invite', { guildId: 'g1', createdBy: ALICE.steamId64, code: 'Closing1', maxUses: 1 });
  assert.equal((await call('boris', 'DELETE', '/api/guilds/g1/invites/Closing1')).status, 403);
  const entered = await call('kira', 'POST', '/api/invites/Closing1');
  assert.equal(entered.status, 200);
  assert.equal(suite.stand.state.invites.get('Closing1').uses, 1);
  guild().members.delete(KIRA.steamId64);
  assert.equal((await call('kira', 'POST', '/api/invites/Closing1')).status, 404);
  assert.equal((await call('alice', 'DELETE', '/api/guilds/g1/invites/Closing1')).status, 200);
  await suite.links.alice.next((frame) => frame.t === 'invites:changed');
  assert.equal((await call('alice', 'DELETE', '/api/guilds/g1/invites/Closing1')).status, 404);
});

test('the pause changes only against the state the manager saw, is told to members and stops entry', async () => {
  await boris(suite.PERM.MANAGE_GUILD);
  await control('seed-invite', { guildId: 'g1', createdBy: ALICE.steamId64, code: 'Paused01' });
  const seen = { invitesPaused: false, invitesPausedUntil: null };
  const paused = await call('alice', 'PATCH', '/api/guilds/g1/invite-pause', { seconds: 900, expected: seen });
  assert.equal(paused.status, 200);
  const answer = await paused.json();
  assert.equal(answer.invitesPaused, false);
  assert.equal(Date.parse(answer.invitesPausedUntil) - Date.parse(answer.invitePauseServerNow), 900_000);
  await suite.links.boris.next((frame) => frame.t === 'guild:update' && frame.d.invitesPausedUntil === answer.invitesPausedUntil);
  const second = await call('boris', 'PATCH', '/api/guilds/g1/invite-pause', { seconds: -1, expected: seen });
  assert.equal(second.status, 409);
  assert.equal((await second.json()).error, 'invite-pause-conflict');
  const entry = await call('kira', 'POST', '/api/invites/Paused01');
  assert.equal(entry.status, 403);
  assert.equal((await entry.json()).error, 'invites-paused');
  const lifted = await call('boris', 'PATCH', '/api/guilds/g1/invite-pause', { seconds: 0, expected: { invitesPaused: false, invitesPausedUntil: answer.invitesPausedUntil } });
  assert.equal(lifted.status, 200);
  assert.equal((await call('kira', 'POST', '/api/invites/Paused01')).status, 200);
  for (const body of [{ seconds: 10, expected: seen }, { seconds: 0 }, { seconds: 0, expected: { invitesPaused: false } }, { seconds: 0, expected: seen, extra: 1 }]) {
    assert.equal((await call('alice', 'PATCH', '/api/guilds/g1/invite-pause', body)).status, 400, JSON.stringify(body));
  }
});
