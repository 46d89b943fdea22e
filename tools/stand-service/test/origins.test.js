import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openSocket, startTestStand } from './client.js';

describe('origins and the control routes', () => {
  let stand;
  before(async () => {
    stand = await startTestStand({ controlToken: 'token-of-the-tests' });
  });
  after(() => stand.close());

  test('cross-origin answers, and the gateway, serve only the pages the stand-in serves', async () => {
    const { port } = stand;
    const cases = [
      [stand.origin, true],
      [`http://localhost:${port}`, true],
      ['quorin://localhost', true],
      ['http://quorin.localhost', true],
      ['http://quorin.localhost.foreign.test', false],
      ['http://foreign.test', false],
      ['null', false],
      [`http://127.0.0.1:${port + 1}`, false],
      [`https://127.0.0.1:${port}`, false],
    ];
    for (const [origin, allowed] of cases) {
      const preflight = await fetch(`${stand.origin}/auth/me`, { method: 'OPTIONS', headers: { origin, 'access-control-request-method': 'GET' } });
      const answer = await fetch(`${stand.origin}/auth/me`, { headers: { origin } });
      assert.equal(preflight.status, allowed ? 204 : 403, origin);
      assert.equal(answer.status, allowed ? 401 : 403, origin);
      for (const response of [preflight, answer]) {
        assert.equal(response.headers.get('access-control-allow-origin'), allowed ? origin : null, origin);
        assert.equal(response.headers.get('access-control-allow-credentials'), allowed ? 'true' : null, origin);
      }
      const ws = openSocket(stand.origin, { headers: { origin } });
      assert.equal(await ws.status, allowed ? 101 : 403, origin);
      ws.end();
    }
  });

  test('the desktop page may send every header that the requests of the client carry', async () => {
    // The desktop page is another origin than the service: a header left out here fails only there.
    const sent = ['content-type', 'authorization', 'idempotency-key', 'x-quoval-caps', 'x-quorin-login-window', 'x-quorin-admin-mfa', 'x-quorin-bot-portal', 'x-quorin-bot-token-version', 'x-quorin-bot-installation-version'];
    const preflight = await fetch(`${stand.origin}/api/bot-platform/apps`, { method: 'OPTIONS', headers: { origin: 'quorin://localhost', 'access-control-request-method': 'POST', 'access-control-request-headers': sent.join(', ') } });
    assert.equal(preflight.status, 204);
    const allowed = new Set(preflight.headers.get('access-control-allow-headers').split(',').map((name) => name.trim()));
    assert.deepEqual(sent.filter((name) => !allowed.has(name)), []);
  });

  test('the control routes and their logs answer only requests that carry the token', async () => {
    const routes = [
      ['GET', '/__stand/log'],
      ['GET', '/__stand/gateway/log'],
      ['GET', '/__stand/settings-saves'],
      ['POST', '/__stand/config'],
      ['POST', '/__stand/reset'],
    ];
    for (const [method, path] of routes) {
      for (const token of [undefined, '', 'token-of-the-test', 'token-of-the-tests!']) {
        const headers = token === undefined ? {} : { 'x-stand-token': token };
        const response = await fetch(`${stand.origin}${path}`, { method, headers, body: method === 'POST' ? '{}' : undefined });
        assert.equal(response.status, 403, `${method} ${path} with ${token}`);
      }
      const response = await fetch(`${stand.origin}${path}`, { method, headers: { 'x-stand-token': 'token-of-the-tests' }, body: method === 'POST' ? '{}' : undefined });
      assert.equal(response.status, 200, `${method} ${path}`);
    }
  });
});
