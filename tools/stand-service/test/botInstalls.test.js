import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { PERM } from '../src/guildRights.js';
import { ALICE, BORIS, signIn, startTestStand } from './client.js';

const OWN = '910000000000000001';
const BORIS_GUILD = '910000000000000002';
const GENERAL = '912000000000000001';
const LOUNGE = '912000000000000004';
const VIEW = 2 ** 10;
const SEND = 2 ** 11;
const READ_HISTORY = 2 ** 16;

describe('adding a bot to a server', () => {
  let stand;
  let alice;
  let boris;
  const call = (cookie, method, path, body) =>
    fetch(`${stand.origin}/api/bot-platform${path}`, { method, headers: { cookie, ...(method === 'GET' ? {} : { 'content-type': 'application/json', 'x-quorin-bot-portal': '1' }) }, body: method === 'GET' ? undefined : JSON.stringify(body ?? {}) });
  const json = async (answer, status) => {
    assert.equal(answer.status, status);
    return answer.json();
  };
  const grant = (extra = {}) => ({ permissions: VIEW + SEND, readMessages: false, listenVoice: false, events: ['interaction.created'], channelIds: [GENERAL], roleIds: [], managedRoleIds: [], ...extra });
  let app;
  before(async () => {
    stand = await startTestStand({ livedIn: true });
    stand.state.accounts.get(BORIS.steamId64).bots = true;
    alice = await signIn(stand.origin, ALICE);
    boris = await signIn(stand.origin, BORIS);
    ({ application: app } = await json(await call(alice, 'POST', '/apps', { name: 'Привратник' }), 201));
  });
  after(() => stand.close());

  test('the consent card offers only servers the reader manages', async () => {
    const card = await json(await call(alice, 'GET', `/authorize/${app.id}`), 200);
    assert.deepEqual(card.guilds.map((guild) => guild.id), [OWN]);
    assert.equal(card.application.available, true);
    assert.equal((await call(alice, 'GET', `/authorize/${app.id}/guilds/${BORIS_GUILD}`)).status, 403);
    const guild = await json(await call(alice, 'GET', `/authorize/${app.id}/guilds/${OWN}`), 200);
    assert.equal(guild.installation, null);
    assert.ok(guild.channels.some((channel) => channel.id === LOUNGE && channel.type === 'voice'));
  });

  test('a grant is placed once, changed only at its version, and never beyond the rights', async () => {
    assert.equal((await call(alice, 'PUT', `/guilds/${BORIS_GUILD}/installations/${app.id}`, grant())).status, 403);
    for (const [body, status, error] of [
      [grant({ permissions: 1 + VIEW }), 403, 'bot_forbidden'],
      [grant({ permissions: SEND }), 403, 'bot_forbidden'],
      [grant({ channelIds: [] }), 400, 'bot_invalid_request'],
      [grant({ channelIds: ['912000000000000011'] }), 403, 'bot_forbidden'],
      [grant({ readMessages: true, permissions: VIEW + READ_HISTORY }), 403, 'bot_forbidden'],
      [grant({ events: ['message.created'] }), 400, 'bot_invalid_request'],
    ]) {
      assert.deepEqual(await json(await call(alice, 'PUT', `/guilds/${OWN}/installations/${app.id}`, body), status), { error }, JSON.stringify(body));
    }
    const placed = await json(await call(alice, 'PUT', `/guilds/${OWN}/installations/${app.id}`, grant({ listenVoice: true })), 201);
    assert.deepEqual([placed.guildId, placed.applicationId, placed.version, placed.listenVoice], [OWN, app.id, 1, false]);
    assert.deepEqual(await json(await call(alice, 'PUT', `/guilds/${OWN}/installations/${app.id}`, grant()), 409), { error: 'bot_installation_changed' });
    assert.deepEqual(await json(await call(alice, 'PATCH', `/guilds/${OWN}/installations/${app.id}`, { ...grant(), version: 7 }), 409), { error: 'bot_installation_changed' });
    const changed = await json(await call(alice, 'PATCH', `/guilds/${OWN}/installations/${app.id}`, { ...grant({ channelIds: [GENERAL, LOUNGE], permissions: VIEW + SEND + 2 ** 17, listenVoice: true }), version: 1 }), 200);
    assert.deepEqual([changed.version, changed.listenVoice, changed.channelIds], [2, true, [GENERAL, LOUNGE]]);
    assert.equal((await json(await call(alice, 'GET', `/authorize/${app.id}/guilds/${OWN}`), 200)).installation.version, 2);
    assert.equal((await call(alice, 'DELETE', `/guilds/${OWN}/installations/${app.id}`)).status, 204);
    assert.equal((await call(alice, 'DELETE', `/guilds/${OWN}/installations/${app.id}`)).status, 404);
  });

  test('the roles a bot gets are the manager\'s to give: below their rank, none a bot\'s own or with ADMIN', async () => {
    const guild = stand.state.guilds.get(OWN);
    const role = (id, position, permissions, extra = {}) => ({ id, guildId: OWN, name: id, color: null, position, permissions, ...extra });
    const MODS = PERM.VIEW_CHANNEL + PERM.SEND_MESSAGES + PERM.MANAGE_GUILD + PERM.MANAGE_ROLES;
    guild.roles = [role('elder', 4, VIEW), role('mods', 3, MODS), role('admins', 2, PERM.ADMIN), role('younger', 1, VIEW), role('other-bot', 1, VIEW, { managed: true })];
    guild.memberRoles = { ...guild.memberRoles, [BORIS.steamId64]: ['mods'] };
    const path = `/guilds/${OWN}/installations/${app.id}`;
    const asked = (extra) => grant({ permissions: VIEW + SEND + PERM.MANAGE_ROLES, ...extra });
    for (const [roles, status, error] of [
      [{ roleIds: ['elder'] }, 403, 'bot_forbidden'],
      [{ roleIds: ['mods'] }, 403, 'bot_forbidden'],
      [{ roleIds: ['admins'] }, 403, 'bot_forbidden'],
      [{ roleIds: ['other-bot'] }, 403, 'bot_forbidden'],
      [{ managedRoleIds: ['@everyone'] }, 403, 'bot_forbidden'],
      [{ roleIds: ['gone'] }, 400, 'bot_invalid_request'],
      [{ roleIds: ['younger', 'younger'] }, 400, 'bot_invalid_request'],
    ]) {
      assert.deepEqual(await json(await call(boris, 'PUT', path, asked(roles)), status), { error }, JSON.stringify(roles));
    }
    const placed = await json(await call(boris, 'PUT', path, asked({ roleIds: ['@everyone', 'younger'], managedRoleIds: ['younger'] })), 201);
    assert.deepEqual([placed.roleIds, placed.managedRoleIds], [['@everyone', 'younger'], ['younger']]);
    // The owner may add a role above the manager; the manager may keep it, not take it off.
    const raised = await json(await call(alice, 'PATCH', path, { ...asked({ roleIds: ['elder', 'younger'] }), version: placed.version }), 200);
    const kept = await json(await call(boris, 'PATCH', path, { ...asked({ roleIds: ['elder'] }), version: raised.version }), 200);
    assert.deepEqual(kept.roleIds, ['elder']);
    assert.deepEqual(await json(await call(boris, 'PATCH', path, { ...asked(), version: kept.version }), 403), { error: 'bot_forbidden' });
    // A held role the server deleted since does not stop a change: it is dropped.
    guild.roles = guild.roles.filter((item) => item.id !== 'elder');
    const after = await json(await call(boris, 'PATCH', path, { ...asked({ roleIds: ['elder', 'younger'] }), version: kept.version }), 200);
    assert.deepEqual(after.roleIds, ['younger']);
    assert.equal((await call(alice, 'DELETE', path)).status, 204);
  });

  test('a private bot is not found by others, and a bot without a token cannot be added', async () => {
    await json(await call(alice, 'PATCH', `/apps/${app.id}/bot`, { public: false }), 200);
    assert.deepEqual(await json(await call(boris, 'GET', `/authorize/${app.id}`), 404), { error: 'bot_not_found' });
    await json(await call(alice, 'DELETE', `/apps/${app.id}/token`), 200);
    assert.equal((await json(await call(alice, 'GET', `/authorize/${app.id}`), 200)).application.available, false);
    assert.deepEqual(await json(await call(alice, 'PUT', `/guilds/${OWN}/installations/${app.id}`, grant()), 409), { error: 'bot_app_offline' });
  });
});
