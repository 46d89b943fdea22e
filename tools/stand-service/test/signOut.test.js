import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, signIn, startTestStand } from './client.js';

describe('signing out', () => {
  let stand;
  before(async () => {
    stand = await startTestStand();
  });
  after(() => stand.close());

  const me = (headers) => fetch(`${stand.origin}/auth/me`, { headers }).then((answer) => answer.status);
  const appToken = (cookie) =>
    fetch(`${stand.origin}/auth/app-token`, { method: 'POST', headers: { cookie, 'x-quorin-login-window': '1' } });
  const logout = (headers) => fetch(`${stand.origin}/auth/logout`, { method: 'POST', headers });

  test('the app token ends with the browser session it was handed out from, and no other session', async () => {
    const loginWindow = await signIn(stand.origin, ALICE);
    const browser = await signIn(stand.origin, ALICE);
    const { token } = await (await appToken(loginWindow)).json();
    const app = { authorization: `Bearer ${token}` };
    assert.equal(await me(app), 200);
    const ended = await logout(app);
    assert.equal(ended.status, 200);
    assert.match(ended.headers.get('set-cookie') ?? '', /^quoval_session=; .*Max-Age=0/);
    assert.equal(await me(app), 401);
    assert.equal(await me({ cookie: loginWindow }), 401);
    const again = await appToken(loginWindow);
    assert.deepEqual([again.status, await again.json()], [401, { error: 'app sign-in required' }]);
    assert.equal(await me({ cookie: browser }), 200);
  });

  test('a browser signing out ends only its own session', async () => {
    const cookie = await signIn(stand.origin, ALICE);
    const { token } = await (await appToken(cookie)).json();
    await logout({ cookie });
    assert.equal(await me({ cookie }), 401);
    assert.equal(await me({ authorization: `Bearer ${token}` }), 200);
  });
});
