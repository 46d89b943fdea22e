import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, signIn, startTestStand } from './client.js';

const TOKEN = 'standing-test';

describe('standing, appeals and the suspended gate', () => {
  let stand;
  let cookie;
  const call = async (method, path, body) => {
    const headers = { cookie, 'x-stand-token': TOKEN, ...(body ? { 'content-type': 'application/json' } : {}) };
    const response = await fetch(`${stand.origin}${path}`, { method, headers, ...(body ? { body: JSON.stringify(body) } : {}) });
    return { status: response.status, body: await response.json() };
  };
  const violations = (list) => call('POST', '/__stand/standing', { steamId64: ALICE.steamId64, violations: list });
  before(async () => {
    stand = await startTestStand({ controlToken: TOKEN });
    cookie = await signIn(stand.origin, ALICE);
  });
  after(() => stand.close());

  test('weights in force place the account on its level; expired and revoked ones weigh nothing', async () => {
    const cases = [
      [[], 100, 2],
      [[{ severity: 'light', reason: 'спам' }], 100, 1],
      [[{ severity: 'light', reason: 'спам' }, { severity: 'light', reason: 'флуд' }], 200, 3],
      [[{ severity: 'heavy', reason: 'угрозы' }, { severity: 'medium', reason: 'оскорбления' }, { severity: 'medium', reason: 'спам' }], 400, 1],
      [[{ severity: 'heavy', reason: 'угрозы', daysAgo: 200 }, { severity: 'heavy', reason: 'угрозы', revoked: true }], 100, 2],
    ];
    for (const [list, level, weight] of cases) {
      await violations(list);
      const { body } = await call('GET', '/api/me/standing');
      assert.equal(body.level, level, JSON.stringify(list));
      assert.equal(body.toNext.weight, weight);
    }
    const { body } = await call('GET', '/api/me/standing');
    assert.deepEqual(body.violations.map((item) => item.active), [false, false]);
    assert.equal(body.ladder.length, 5);
    assert.equal(body.ladder[4].restrictions.length, 9);
  });

  test('weight 15 suspends: the service answers 403 "suspended" but standing, appeals and sign-in stay open', async () => {
    await violations([{ severity: 'heavy', reason: 'угрозы' }, { severity: 'heavy', reason: 'угрозы' }]);
    assert.deepEqual(await call('GET', '/api/guilds'), { status: 403, body: { error: 'suspended' } });
    assert.equal((await call('GET', '/auth/me')).body.suspended, true);
    const standing = await call('GET', '/api/me/standing');
    assert.equal(standing.body.level, 500);
    assert.equal(standing.body.toNext, null);
    assert.equal((await call('POST', '/api/me/violations/v1/appeal', { text: '  123456789  ' })).status, 400);
    assert.equal((await call('POST', '/api/me/violations/v1/appeal', { text: 'это была цитата' })).status, 200);
    assert.deepEqual(await call('POST', '/api/me/violations/v1/appeal', { text: 'это была цитата' }), { status: 409, body: { error: 'already-appealed' } });
    assert.equal((await call('GET', '/api/me/standing')).body.violations[0].appeal, 'pending');
    await violations([]);
    assert.equal((await call('GET', '/api/guilds')).status, 200);
  });

  test('the control refuses an unknown severity; a signed-out caller gets no standing', async () => {
    assert.equal((await violations([{ severity: 'ужасное', reason: 'x' }])).status, 400);
    const signedOut = await fetch(`${stand.origin}/api/me/standing`);
    assert.equal(signedOut.status, 401);
  });
});
