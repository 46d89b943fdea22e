// The directory of listed servers, joining from it, the newcomer's welcome (rules, then onboarding
// questions that give roles) and creating a server from a template; each refused without its right.
import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';
import { ALICE, BORIS, KIRA, callAs, standControl, standWithGuild } from './client.js';

const PNG = Buffer.from('89504e470d0a1a0a0000000d49484452000000070000000300000000', 'hex');
let stand;
let cookies;
before(async () => ({ stand, cookies } = await standWithGuild()));
after(() => stand.close());

const call = (who, method, path, body) => callAs(stand, cookies[who], method, path, body);
const read = async (who, method, path, body) => {
  const answer = await call(who, method, path, body);
  return { status: answer.status, body: await answer.json().catch(() => null) };
};
const profile = (fields) => ({ description: '', traits: [], bannerColor: null, banner: null, animatedBanner: null, inviteSplash: null, private: false, revision: 1, pictures: new Map(), ...fields });
const place = (id, fields = {}) =>
  stand.state.guilds.set(id, { id, name: `Сервер ${id}`, ownerId: ALICE.steamId64, members: new Set([ALICE.steamId64]), joinSettings: { mode: 'invite', discoverable: true, rules: [], onboarding: [] }, publicProfile: profile({ description: `Описание ${id}` }), ...fields });

const QUESTIONS = [
  { id: 'game', prompt: 'Во что играете?', multi: false, required: true, options: [{ id: 'chess', label: 'Шахматы', roleIds: ['r-chess'] }, { id: 'go', label: 'Го', roleIds: [] }] },
  { id: 'extra', prompt: 'Ещё', multi: true, required: false, options: [{ id: 'a', label: 'А', roleIds: [] }] },
];

beforeEach(() => {
  for (const id of [...stand.state.guilds.keys()]) if (id !== 'g1') stand.state.guilds.delete(id);
});

test('the directory lists listed open servers by members in pages, searches traits, and refuses bad asks', async () => {
  for (let index = 0; index < 14; index += 1) place(`d${String(index).padStart(2, '0')}`, { members: new Set(Array.from({ length: index + 1 }, (_, n) => `u${n}`)) });
  place('hidden', { joinSettings: { mode: 'invite', discoverable: false } });
  place('closed', { publicProfile: profile({ private: true }) });
  place('chess', { publicProfile: profile({ description: 'Клуб', traits: ['Шахматы'] }), members: new Set([KIRA.steamId64]) });
  const first = await read('kira', 'GET', '/api/discovery?q=&appearance=1');
  assert.equal(first.body.total, 15);
  assert.equal(first.body.servers.length, 12);
  assert.deepEqual(first.body.servers.slice(0, 2).map((entry) => entry.id), ['d13', 'd12']);
  const second = await read('kira', 'GET', `/api/discovery?q=&cursor=${first.body.nextCursor}`);
  assert.deepEqual([second.body.servers.map((entry) => entry.id), second.body.nextCursor], [['d01', 'chess', 'd00'], null]);
  const found = await read('kira', 'GET', `/api/discovery?q=${encodeURIComponent(' шахм ')}`);
  assert.deepEqual(found.body.servers.map((entry) => [entry.id, entry.member, entry.traits]), [['chess', true, ['Шахматы']]]);
  for (const [path, status] of [[`/api/discovery?q=${'я'.repeat(65)}`, 400], ['/api/discovery?cursor=nobody', 400]]) assert.equal((await read('kira', 'GET', path)).status, status);
  assert.equal((await fetch(`${stand.origin}/api/discovery`)).status, 401);
});

test('joining from the directory: unlisted, banned, paused and apply-mode servers refuse; a listed one takes the person in', async () => {
  place('open', { joinSettings: { mode: 'invite', discoverable: true, rules: ['Без спама'], onboarding: QUESTIONS } });
  place('apply', { joinSettings: { mode: 'apply', discoverable: true, rules: [], onboarding: [] } });
  place('hidden', { joinSettings: { mode: 'invite', discoverable: false } });
  place('banned', { bans: [{ userId: KIRA.steamId64 }] });
  place('paused', { invitesPaused: true });
  const refusals = [];
  for (const id of ['hidden', 'banned', 'paused', 'apply']) {
    const { status, body } = await read('kira', 'POST', `/api/guilds/${id}/join`);
    refusals.push([status, body.error]);
  }
  assert.deepEqual(refusals, [[403, 'closed'], [403, 'banned'], [403, 'invites-paused'], [403, 'join-apply']]);
  assert.deepEqual((await read('kira', 'POST', '/api/guilds/open/join')).body, { guildId: 'open', welcome: { rules: true, onboarding: true } });
  assert.ok(stand.state.guilds.get('open').members.has(KIRA.steamId64));
});

test('the welcome: rules first, then answers that give their roles; outsiders and bad answers are refused', async () => {
  place('w', { members: new Set([ALICE.steamId64, KIRA.steamId64]), roles: [{ id: 'r-chess', guildId: 'w', name: 'Шахматист', color: null, position: 1, permissions: 0 }], joinSettings: { mode: 'invite', discoverable: true, rules: ['Без спама'], onboarding: QUESTIONS } });
  const form = await read('kira', 'GET', '/api/guilds/w/join-form');
  assert.equal(form.body.rulesPending, true);
  assert.deepEqual(form.body.onboarding[0].options, [{ id: 'chess', label: 'Шахматы' }, { id: 'go', label: 'Го' }]);
  assert.deepEqual((await read('kira', 'POST', '/api/guilds/w/onboarding', { answers: { game: ['chess'] } })).body, { error: 'rules-pending' });
  assert.equal((await read('boris', 'POST', '/api/guilds/w/rules/accept')).status, 403);
  assert.equal((await read('kira', 'POST', '/api/guilds/w/rules/accept')).status, 200);
  const bad = [];
  for (const answers of [{}, { game: ['chess', 'go'] }, { game: ['nope'] }, { nope: [] }, { game: 'chess' }]) {
    const { status, body } = await read('kira', 'POST', '/api/guilds/w/onboarding', { answers });
    bad.push([status, body.error, body.field]);
  }
  assert.deepEqual(bad, [[400, 'onboarding-required', 'game'], [400, 'bad-request', 'game'], [400, 'bad-request', 'game'], [400, 'bad-request', undefined], [400, 'bad-request', 'game']]);
  assert.equal((await read('kira', 'POST', '/api/guilds/w/onboarding', { answers: { game: ['chess'], extra: [] } })).status, 200);
  assert.deepEqual(stand.state.guilds.get('w').memberRoles[KIRA.steamId64], ['r-chess']);
  const after = await read('kira', 'GET', '/api/guilds/w/join-form');
  assert.deepEqual([after.body.rulesPending, after.body.onboarding], [false, []]);
});

test('a server made from a template holds exactly its channels; bad templates, foreign icons and a closing standing are refused', async () => {
  const made = await read('kira', 'POST', '/api/guilds', { name: '  Клуб  ', template: 'club' });
  assert.equal(made.status, 201);
  const guild = stand.state.guilds.get(made.body.id);
  assert.deepEqual([guild.name, guild.ownerId, [...guild.members]], ['Клуб', KIRA.steamId64, [KIRA.steamId64]]);
  const layout = guild.categories.map((category) => [category.name, guild.channels.filter((channel) => channel.categoryId === category.id).map((channel) => `${channel.type}:${channel.name}`)]);
  assert.deepEqual(layout, [
    ['Информация', ['text:добро-пожаловать', 'text:объявления']],
    ['Клуб', ['text:общий', 'text:встречи', 'text:идеи']],
    ['Голосовые', ['voice:Собрание', 'voice:Кружок']],
  ]);
  const file = new FormData();
  file.append('file', new Blob([PNG], { type: 'image/png' }), 'лицо.png');
  const upload = await (await fetch(`${stand.origin}/api/upload?для=лицо`, { method: 'POST', headers: { cookie: cookies.boris }, body: file })).json();
  const refusals = [];
  for (const body of [{ name: 'X', template: 'pirates' }, { name: '   ' }, { name: 'X', icon: upload.url }]) refusals.push((await read('kira', 'POST', '/api/guilds', body)).body.error);
  assert.deepEqual(refusals, ['unknown-template', 'bad-request', 'icon-unknown']);
  assert.equal((await read('boris', 'POST', '/api/guilds', { name: 'Свой', icon: upload.url })).status, 201);
  await standControl(stand, 'standing', { steamId64: KIRA.steamId64, violations: [{ severity: 'medium', reason: 'спам' }] });
  assert.deepEqual((await read('kira', 'POST', '/api/guilds', { name: 'Ещё' })).body, { error: 'standing', message: 'Создание серверов сейчас недоступно' });
  await standControl(stand, 'standing', { steamId64: KIRA.steamId64, violations: [] });
});

test('a server with an open described profile and enough members may be listed', async () => {
  const members = new Set([ALICE.steamId64, BORIS.steamId64, KIRA.steamId64, 'u1', 'u2']);
  place('ready', { members, createdAt: '2020-01-01T00:00:00Z', publicProfile: profile({ description: 'Про шахматы' }) });
  assert.deepEqual((await read('alice', 'GET', '/api/guilds/ready/join-settings')).body.discoveryBlockers, []);
  place('young', { members, createdAt: new Date().toISOString(), publicProfile: profile({ private: true }) });
  assert.deepEqual((await read('alice', 'GET', '/api/guilds/young/join-settings')).body.discoveryBlockers, ['too-young', 'no-description', 'private-profile']);
});
