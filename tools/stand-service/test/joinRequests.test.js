// Join applications as the deciders see them: lists by status in pages, one decision per request,
// the applicant made a member on approval, and the frames that tell deciders and the applicant.
import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';
import { BORIS, KIRA, callAs, linkedGuildSuite, standControl } from './client.js';

const suite = linkedGuildSuite();

const call = (who, method, path, body) => callAs(suite.stand, suite.cookies[who], method, path, body);
const guild = () => suite.stand.state.guilds.get('g1');
const control = (path, body) => standControl(suite.stand, path, body);
const seed = async (userId, extra = {}) => (await (await control(`seed-join-request`, { guildId: 'g1', userId, ...extra })).json()).id;

beforeEach(async () => {
  guild().joinRequests = [];
  guild().joinSettings = undefined;
  guild().members.delete(KIRA.steamId64);
  await control('guild-rights', { guildId: 'g1', silent: true, roles: [{ id: 'r-k', guildId: 'g1', name: 'Привратник', color: null, position: 1, permissions: suite.PERM.KICK_MEMBERS }], memberRoles: { [BORIS.steamId64]: ['r-k'] } });
});

test('deciders read pending requests in pages with the pending count; others are refused', async () => {
  for (let index = 0; index < 27; index += 1) await seed(`u-${String(index).padStart(2, '0')}`, { createdAt: new Date(Date.parse('2026-12-01T00:00:00Z') + index * 60_000).toISOString() });
  await seed('u-old', { status: 'rejected' });
  const first = await (await call('boris', 'GET', '/api/guilds/g1/join-requests?status=pending')).json();
  assert.equal(first.requests.length, 25);
  assert.equal(first.requests[0].userId, 'u-26');
  assert.equal(first.pending, 27);
  const second = await (await call('boris', 'GET', `/api/guilds/g1/join-requests?status=pending&cursor=${first.nextCursor}`)).json();
  assert.deepEqual([second.requests.map((row) => row.userId), second.nextCursor], [['u-01', 'u-00'], null]);
  const rejected = await (await call('boris', 'GET', '/api/guilds/g1/join-requests?status=rejected')).json();
  assert.deepEqual(rejected.requests.map((row) => row.userId), ['u-old']);
  assert.equal((await call('boris', 'GET', '/api/guilds/g1/join-requests?status=everything')).status, 400);
  await control('guild-rights', { guildId: 'g1', silent: true, memberRoles: { [BORIS.steamId64]: [] } });
  assert.equal((await call('boris', 'GET', '/api/guilds/g1/join-requests')).status, 403);
});

test('a request is decided once: the second decider hears 409, the applicant becomes a member and is told', async () => {
  const id = await seed(KIRA.steamId64, { answers: [{ prompt: 'Во что играете?', answer: 'В шахматы' }] });
  await suite.links.alice.next((frame) => frame.t === 'join-requests:changed' && frame.d.added === true);
  const approved = await call('boris', 'POST', `/api/guilds/g1/join-requests/${id}/approve`, {});
  assert.equal(approved.status, 200);
  assert.ok(guild().members.has(KIRA.steamId64));
  await suite.links.kira.next((frame) => frame.t === 'join-request:decided' && frame.d.status === 'approved');
  const late = await call('alice', 'POST', `/api/guilds/g1/join-requests/${id}/reject`, { reason: 'поздно' });
  assert.equal(late.status, 409);
  assert.equal((await late.json()).error, 'join-request-decided');
  const decided = await (await call('alice', 'GET', '/api/guilds/g1/join-requests?status=approved')).json();
  assert.equal(decided.requests[0].decidedBy, 'Борис');
  assert.equal((await call('boris', 'POST', '/api/guilds/g1/join-requests/none/approve', {})).status, 404);
});

test('a rejection keeps its reason, and an over-long reason is refused', async () => {
  const id = await seed('u-reject');
  assert.equal((await call('boris', 'POST', `/api/guilds/g1/join-requests/${id}/reject`, { reason: 'я'.repeat(301) })).status, 400);
  assert.equal((await call('boris', 'POST', `/api/guilds/g1/join-requests/${id}/reject`, { reason: ' Без ответов ' })).status, 200);
  const rejected = await (await call('boris', 'GET', '/api/guilds/g1/join-requests?status=rejected')).json();
  assert.equal(rejected.requests[0].reason, 'Без ответов');
  assert.ok(!guild().members.has('u-reject'));
});

test('the form is the application outside the server and the welcome inside, told apart by `member`', async () => {
  guild().joinSettings = { mode: 'apply', rules: ['Будьте вежливы'], questions: [{ id: 'games', kind: 'choice', prompt: 'Во что играете?', required: true, multi: true, choices: ['Шахматы', 'Го', 'Покер', 'Нарды'] }] };
  const outside = await (await call('kira', 'GET', '/api/guilds/g1/join-form')).json();
  assert.deepEqual([outside.member, outside.mode, outside.request, outside.rules], [false, 'apply', null, ['Будьте вежливы']]);
  const inside = await (await call('boris', 'GET', '/api/guilds/g1/join-form')).json();
  assert.deepEqual([inside.member, inside.rulesPending, inside.rules, 'questions' in inside], [true, true, ['Будьте вежливы'], false]);
  guild().joinSettings = undefined;
  assert.equal((await call('kira', 'GET', '/api/guilds/g1/join-form')).status, 404);
});

test('an application is checked, kept once, withdrawn, and a rejected one waits its cooldown', async () => {
  guild().joinSettings = { mode: 'apply', rules: ['Будьте вежливы'], questions: [{ id: 'games', kind: 'choice', prompt: 'Во что играете?', required: true, multi: true, choices: ['Шахматы', 'Го', 'Покер', 'Нарды'] }] };
  const send = (body) => call('kira', 'POST', '/api/guilds/g1/join-requests', body);
  for (const [body, status, error] of [
    [{ answers: { games: [1] }, acceptRules: false }, 400, 'join-request-rules'],
    [{ answers: {}, acceptRules: true }, 400, 'join-request-invalid'],
    [{ answers: { games: [4] }, acceptRules: true }, 400, 'join-request-invalid'],
    [{ answers: { games: [1] }, acceptRules: true, extra: 1 }, 400, 'bad-request'],
  ]) {
    const refused = await send(body);
    assert.equal(refused.status, status, JSON.stringify(body));
    assert.equal((await refused.json()).error, error);
  }
  assert.equal((await send({ answers: { games: [1, 3] }, acceptRules: true })).status, 201);
  assert.equal((await send({ answers: { games: [1] }, acceptRules: true })).status, 409);
  assert.equal(guild().joinRequests[0].answers[0].answer, 'Го, Нарды');
  assert.equal((await call('kira', 'DELETE', '/api/guilds/g1/join-requests/mine')).status, 200);
  assert.equal((await send({ answers: { games: [0] }, acceptRules: true })).status, 201);
  const id = guild().joinRequests.at(-1).id;
  await call('boris', 'POST', `/api/guilds/g1/join-requests/${id}/reject`, { reason: 'Мест нет' });
  const form = await (await call('kira', 'GET', '/api/guilds/g1/join-form')).json();
  assert.equal(form.request.status, 'rejected');
  assert.ok(form.request.retryAfterMs > 0);
  const again = await send({ answers: { games: [0] }, acceptRules: true });
  assert.equal(again.status, 429);
  assert.equal((await again.json()).error, 'join-request-cooldown');
  assert.equal((await call('boris', 'POST', '/api/guilds/g1/join-requests', { answers: {}, acceptRules: true })).status, 409);
});
