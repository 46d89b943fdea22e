import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, beforeEach, describe, test } from 'node:test';
import { ALICE, BORIS, callAs, signIn, standWithGuild, totpNow } from './client.js';

const json = async (response) => [response.status, await response.json()];

describe('the account routes', () => {
  let stand;
  let cookies;
  const as = (who, method, path, body) => callAs(stand, cookies[who], method, path, body);
  beforeEach(async () => {
    await stand?.close();
    ({ stand, cookies } = await standWithGuild());
  });
  after(() => stand.close());

  test('two-factor: a code from the issued secret enables it, ten recovery codes come once, sign-in then asks a code', async () => {
    const [, secret] = await json(await as('alice', 'POST', '/api/account/mfa/init', { password: ALICE.password }));
    assert.match(secret.secret, /^[A-Z2-7]{32}$/);
    assert.equal(new URL(secret.uri).searchParams.get('secret'), secret.secret);
    assert.deepEqual(await json(await as('alice', 'POST', '/api/account/mfa/enable', { code: '000000' === totpNow(secret.secret) ? '111111' : '000000' })), [403, { error: 'bad code' }]);
    const enabledAt = Date.now();
    const [status, enabled] = await json(await as('alice', 'POST', '/api/account/mfa/enable', { code: totpNow(secret.secret, enabledAt) }));
    assert.equal(status, 200);
    assert.equal(new Set(enabled.codes).size, 10);
    for (const code of enabled.codes) assert.match(code, /^\d{4}-\d{4}-\d{4}$/);
    assert.deepEqual(await json(await as('alice', 'POST', '/api/account/mfa/enable', { code: totpNow(secret.secret) })), [409, { error: 'already enabled' }]);
    assert.equal((await json(await as('alice', 'GET', '/api/account')))[1].recoveryCodesLeft, 10);

    await assert.rejects(signIn(stand.origin, ALICE), /200/);
    // The code that turned it on is spent, and so is the step before it; the next step's signs in once.
    for (const at of [enabledAt, enabledAt - 30_000]) await assert.rejects(signIn(stand.origin, { ...ALICE, mfaSecret: secret.secret, mfaAt: at }), /200/);
    assert.ok(await signIn(stand.origin, { ...ALICE, mfaSecret: secret.secret, mfaAt: enabledAt + 30_000 }));
    await assert.rejects(signIn(stand.origin, { ...ALICE, mfaSecret: secret.secret, mfaAt: enabledAt + 30_000 }), /200/);
    // A recovery code signs in once.
    const login = async (code) => {
      const { ticket } = await (await fetch(`${stand.origin}/auth/local/login`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ identifier: 'alice', password: ALICE.password }) })).json();
      return (await fetch(`${stand.origin}/auth/local/login/mfa`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ ticket, code }) })).json();
    };
    const recovery = enabled.codes[0].replace(/-/g, '');
    assert.deepEqual(await login(recovery), { ok: true });
    assert.deepEqual(await login(recovery), { ok: false, fail: { error: 'bad code' } });
    assert.equal((await json(await as('alice', 'GET', '/api/account')))[1].recoveryCodesLeft, 9);
  });

  test('refusals: a wrong password, a missing second factor, then a wait after five failures', async () => {
    assert.deepEqual(await json(await as('boris', 'POST', '/api/account/mfa/disable', { password: BORIS.password, code: '12' })), [403, { error: 'bad code' }]);
    assert.deepEqual(await json(await as('alice', 'POST', '/api/account/mfa/disable', { password: ALICE.password, code: '123456' })), [409, { error: 'not enabled' }]);
    assert.deepEqual(await json(await as('alice', 'POST', '/api/account/mfa/enable', { code: '123456' })), [409, { error: 'no pending secret' }]);
    for (let attempt = 0; attempt < 4; attempt += 1) {
      assert.deepEqual(await json(await as('alice', 'POST', '/api/account/password', { current: 'не тот', next: 'новый-пароль' })), [403, { error: 'bad password' }]);
    }
    await as('alice', 'POST', '/api/account/password', { current: 'не тот', next: 'новый-пароль' });
    const [status, locked] = await json(await as('alice', 'POST', '/api/account/password', { current: ALICE.password, next: 'новый-пароль' }));
    assert.equal(status, 429);
    assert.equal(locked.error, 'too many attempts');
    assert.ok(locked.retryMs > 0);
  });

  test('a password change closes the other sign-ins and is dated for a later check', async () => {
    const second = await signIn(stand.origin, ALICE);
    assert.deepEqual(await json(await as('alice', 'POST', '/api/account/password', { current: ALICE.password, next: ALICE.password })), [409, { error: 'same password' }]);
    assert.deepEqual(await json(await as('alice', 'POST', '/api/account/password', { current: ALICE.password, next: 'короткий' })), [200, { ok: true, revoked: 1 }]);
    assert.equal((await callAs(stand, second, 'GET', '/api/account')).status, 401);
    assert.ok(Date.parse((await json(await as('alice', 'GET', '/api/account')))[1].passwordChangedAt) > 0);
  });

  test('login name: the version guards the change, the same operation answers alike, a fence stops a late one', async () => {
    const [, record] = await json(await as('alice', 'GET', '/api/account'));
    assert.deepEqual(record.usernameChange, { available: true, version: 0, lastOperationId: null, lastOutcome: null, nextAllowedAt: null, cooldownHours: 24, reservedDays: 30 });
    const change = (body) => as('alice', 'POST', '/api/account/username', { username: 'alisa', current: ALICE.password, operationId: randomUUID(), expectedVersion: 0, ...body });
    assert.deepEqual(await json(await change({ expectedVersion: 3 })), [409, { error: 'username changed' }]);
    assert.deepEqual(await json(await change({ username: 'boris' })), [409, { error: 'username taken' }]);
    assert.deepEqual(await json(await change({ username: '9lives' })), [400, { error: 'invalid username change' }]);
    const operationId = randomUUID();
    const [status, changed] = await json(await change({ operationId }));
    assert.deepEqual([status, changed.outcome, changed.username, changed.version, changed.operationId], [200, 'changed', 'alisa', 1, operationId]);
    assert.deepEqual((await json(await change({ operationId })))[1], changed);
    assert.deepEqual(await json(await as('alice', 'POST', '/api/account/username/resolve', { operationId, expectedVersion: 0 })), [200, changed]);
    assert.equal((await json(await change({ username: 'alisa2', expectedVersion: 1 })))[1].error, 'username cooldown');

    const fenced = randomUUID();
    const [, cancelled] = await json(await as('alice', 'POST', '/api/account/username/resolve', { operationId: fenced, expectedVersion: 1 }));
    assert.deepEqual([cancelled.outcome, cancelled.version, cancelled.username], ['cancelled', 2, 'alisa']);
    stand.state.accounts.get(ALICE.steamId64).usernameNextAt = null;
    assert.deepEqual(await json(await change({ operationId: fenced, expectedVersion: 1 })), [409, { error: 'username cancelled' }]);
    assert.equal((await json(await as('alice', 'POST', '/api/account/username/resolve', { operationId: randomUUID(), expectedVersion: 0 })))[1].outcome, 'superseded');
    // Boris has the second factor: his change needs a code.
    assert.deepEqual(
      await json(await as('boris', 'POST', '/api/account/username', { username: 'borya', current: BORIS.password, operationId: randomUUID(), expectedVersion: 0 })),
      [403, { error: 'username mfa required' }],
    );
  });

  test('e-mail: the code sent to the current address opens the change, which waits for the new address', async () => {
    assert.deepEqual(await json(await as('alice', 'POST', '/api/account/email/challenge', {})), [200, { ok: true }]);
    const { code } = stand.state.mail.at(-1);
    const change = (body) => as('alice', 'POST', '/api/account/email', { email: 'new@example.test', password: ALICE.password, code, ...body });
    assert.deepEqual(await json(await change({ code: '000000' === code ? '111111' : '000000' })), [403, { error: 'bad code' }]);
    assert.deepEqual(await json(await change({ email: 'boris@example.test' })), [409, { error: 'taken' }]);
    assert.deepEqual(await json(await change({})), [200, { ok: true }]);
    assert.equal((await json(await as('alice', 'GET', '/api/account')))[1].pendingEmail, 'new@example.test');
  });

  test('sessions: another device is listed with the user agent it signed in with', async () => {
    const agent = 'Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0';
    const login = await fetch(`${stand.origin}/auth/local/login`, { method: 'POST', headers: { 'content-type': 'application/json', 'user-agent': agent }, body: JSON.stringify({ identifier: 'alice', password: ALICE.password }) });
    assert.equal(login.status, 200);
    const [, list] = await json(await as('alice', 'GET', '/api/account/sessions'));
    assert.deepEqual(list.sessions.filter((row) => !row.current && row.agent === agent).map((row) => row.client), ['web']);
  });

  test('sessions: only the caller\'s own, one revoked by id, the others at once, never the current', async () => {
    const others = [await signIn(stand.origin, ALICE), await signIn(stand.origin, ALICE)];
    const [, list] = await json(await as('alice', 'GET', '/api/account/sessions'));
    assert.equal(list.sessions.length, 3);
    assert.equal(list.sessions.filter((row) => row.current).length, 1);
    const current = list.sessions.find((row) => row.current);
    const other = list.sessions.find((row) => !row.current);
    assert.deepEqual(await json(await as('alice', 'DELETE', `/api/account/sessions/${current.id}`)), [400, { error: 'invalid' }]);
    assert.equal((await as('boris', 'DELETE', `/api/account/sessions/${other.id}`)).status, 404);
    assert.deepEqual(await json(await as('alice', 'DELETE', `/api/account/sessions/${other.id}`)), [200, { ok: true }]);
    assert.deepEqual(await json(await as('alice', 'POST', '/api/account/sessions/revoke-others', {})), [200, { ok: true, revoked: 1 }]);
    assert.deepEqual(await json(await as('alice', 'POST', '/api/account/sessions/revoke-others', {})), [200, { ok: true, revoked: 0 }]);
    for (const cookie of others) assert.equal((await callAs(stand, cookie, 'GET', '/api/account')).status, 401);
  });

  test('deletion waits while the account owns a server, and is then scheduled and cancelled', async () => {
    const [, state] = await json(await as('alice', 'GET', '/api/account/deletion'));
    assert.deepEqual(state.ownedGuilds, [{ id: 'g1', name: 'Курилка', members: 2, candidates: [{ steamId64: BORIS.steamId64, name: 'Борис' }] }]);
    assert.deepEqual(await json(await as('alice', 'POST', '/api/account/deletion', { password: ALICE.password })), [409, { error: 'owns-guilds' }]);
    stand.state.guilds.get('g1').ownerId = BORIS.steamId64;
    assert.deepEqual(await json(await as('alice', 'POST', '/api/account/deletion', { password: 'не тот' })), [403, { error: 'bad password' }]);
    const [status, scheduled] = await json(await as('alice', 'POST', '/api/account/deletion', { password: ALICE.password }));
    assert.equal(status, 200);
    assert.ok(Date.parse(scheduled.deleteAfter) > Date.now());
    assert.equal((await json(await as('alice', 'GET', '/auth/me')))[1].deleteAfter, scheduled.deleteAfter);
    assert.deepEqual(await json(await as('alice', 'DELETE', '/api/account/deletion')), [200, { ok: true }]);
  });

  test('the export streams one JSON record a line, twice a day', async () => {
    for (let round = 0; round < 2; round += 1) {
      const response = await as('alice', 'GET', '/api/me/export');
      assert.match(response.headers.get('content-type'), /ndjson/);
      const lines = (await response.text()).trim().split('\n').map((line) => JSON.parse(line));
      assert.deepEqual(lines.map((line) => line.kind), ['account', 'settings', 'guild']);
    }
    assert.equal((await json(await as('alice', 'GET', '/api/me/export')))[1].error, 'export-too-often');
    assert.equal((await fetch(`${stand.origin}/api/me/export`)).status, 401);
  });
});
