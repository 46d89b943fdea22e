// The join settings under their revision, the short address and the widget, as the stand-in keeps
// them for managers; onboarding may not hand out roles with managers' rights.
import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';
import { callAs, linkedGuildSuite, standControl } from './client.js';

const suite = linkedGuildSuite();
const call = (who, method, path, body) => callAs(suite.stand, suite.cookies[who], method, path, body);
const guild = () => suite.stand.state.guilds.get('g1');
const settings = (extra = {}) => ({ mode: 'apply', discoverable: false, widget: false, rules: ['Будьте вежливы'], questions: [], onboarding: [], ...extra });
const onboarding = (roleId) => [{ id: 'q1', prompt: 'Что вам интересно?', multi: true, required: false, options: [{ id: 'o1', label: 'Новости', roleIds: [roleId] }] }];

beforeEach(async () => {
  Object.assign(guild(), { joinSettings: undefined, joinRevision: 0, vanity: null, level: 'без буста', createdAt: new Date().toISOString() });
  await standControl(suite.stand, 'guild-rights', {
    guildId: 'g1',
    silent: true,
    roles: [
      { id: 'r-plain', guildId: 'g1', name: 'Читатель', color: null, position: 1, permissions: suite.PERM.SEND_MESSAGES },
      { id: 'r-mod', guildId: 'g1', name: 'Модератор', color: null, position: 2, permissions: suite.PERM.MANAGE_MESSAGES },
    ],
  });
});

test('a save based on the current revision moves it on; one based on an older revision is a conflict', async () => {
  const view = await (await call('alice', 'GET', '/api/guilds/g1/join-settings')).json();
  assert.deepEqual([view.revision, view.settings.mode, view.discoveryBlockers], [0, 'invite', ['too-young', 'too-small', 'no-description', 'private-profile']]);
  const saved = await call('alice', 'PUT', '/api/guilds/g1/join-settings', { settings: settings({ onboarding: onboarding('r-plain') }), revision: 0 });
  assert.equal(saved.status, 200);
  assert.equal((await saved.json()).revision, 1);
  await suite.links.alice.next((frame) => frame.t === 'join-settings:changed' && frame.d.guildId === 'g1');
  const stale = await call('alice', 'PUT', '/api/guilds/g1/join-settings', { settings: settings(), revision: 0 });
  assert.equal(stale.status, 409);
  assert.equal((await stale.json()).error, 'conflict');
  assert.equal((await call('boris', 'GET', '/api/guilds/g1/join-settings')).status, 403);
});

for (const [name, body, error] of [
  ['a role with a manager’s right as an onboarding reward', { settings: settings({ onboarding: onboarding('r-mod') }), revision: 0 }, 'onboarding-role-unsafe'],
  ['a role that does not exist', { settings: settings({ onboarding: onboarding('r-gone') }), revision: 0 }, 'onboarding-role-missing'],
  ['a listing while the server is a day old', { settings: settings({ discoverable: true }), revision: 0 }, 'discovery-blocked'],
  ['a choice question with one choice', { settings: settings({ questions: [{ id: 'q', kind: 'choice', prompt: 'Да?', required: true, multi: false, choices: ['да'] }] }), revision: 0 }, 'invalid'],
]) {
  test(`refuses ${name}`, async () => {
    const refused = await call('alice', 'PUT', '/api/guilds/g1/join-settings', body);
    assert.equal(refused.status, 400);
    assert.equal((await refused.json()).error, error);
    assert.equal(guild().joinRevision, 0);
  });
}

test('the short address follows the format, the reserved words, the boost level and other servers', async () => {
  assert.equal((await (await call('alice', 'PUT', '/api/guilds/g1/vanity', { code: 'kino' })).json()).error, 'vanity-level');
  guild().level = 'буст 3';
  for (const [code, error] of [['a--b', 'vanity-format'], ['admin-team', 'vanity-reserved'], ['helpdesk', 'vanity-reserved']]) {
    assert.equal((await (await call('alice', 'PUT', '/api/guilds/g1/vanity', { code })).json()).error, error, code);
  }
  suite.stand.state.guilds.set('g2', { id: 'g2', name: 'Другой', members: new Set(), vanity: { code: 'taken', uses: 0, lapsesAt: null } });
  assert.equal((await (await call('alice', 'PUT', '/api/guilds/g1/vanity', { code: 'taken' })).json()).error, 'vanity-taken');
  const held = await (await call('alice', 'PUT', '/api/guilds/g1/vanity', { code: ' My-Club ' })).json();
  assert.deepEqual(held.vanity, { code: 'my-club', uses: 0, lapsesAt: null });
  assert.equal((await (await call('alice', 'DELETE', '/api/guilds/g1/vanity')).json()).vanity, null);
  suite.stand.state.guilds.delete('g2');
});

test('the widget answers anyone while it is open, without members', async () => {
  assert.equal((await fetch(`${suite.stand.origin}/api/guilds/g1/widget.json`)).status, 404);
  await call('alice', 'PUT', '/api/guilds/g1/join-settings', { settings: settings({ widget: true }), revision: 0 });
  const open = await (await fetch(`${suite.stand.origin}/api/guilds/g1/widget.json`)).json();
  assert.deepEqual(Object.keys(open).sort(), ['id', 'name', 'presenceCount']);
});
