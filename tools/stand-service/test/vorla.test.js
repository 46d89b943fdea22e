import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { ALICE, BORIS, signIn, startTestStand } from './client.js';

const b64 = (bytes) => Buffer.from(bytes).toString('base64url');

describe('the sibling music service link', () => {
  let stand;
  let alice;
  let boris;
  let me;
  const post = (path, body, cookie = alice, origin = stand.origin) => fetch(`${origin}${path}`, { method: 'POST', headers: { 'content-type': 'application/json', ...(cookie ? { cookie } : {}) }, body: JSON.stringify(body) });
  before(async () => {
    stand = await startTestStand({ vorla: true });
    alice = await signIn(stand.origin, ALICE);
    boris = await signIn(stand.origin, BORIS);
    me = await (await fetch(`${stand.origin}/auth/me`, { headers: { cookie: alice } })).json();
  });
  after(() => stand.close());

  async function consent(state, challenge, back = stand.origin) {
    const page = await fetch(`${me.vorla.origins.site}/connect/quorin?link=quorin&challenge=${challenge}&state=${state}&return=${encodeURIComponent(back)}`);
    return { status: page.status, text: await page.text() };
  }

  test('links through the consent page and the return page’s relay, then plays', async () => {
    assert.equal(me.vorla.deviceBinding, 1);
    assert.match(me.vorla.device, /^[A-Za-z0-9_-]{43}$/);
    const { device } = me.vorla;
    const verifier = b64(randomBytes(32));
    const state = b64(randomBytes(24));
    const challenge = createHash('sha256').update(verifier).digest('base64url');
    const { bindingId } = await (await post('/api/vorla/link/start', { device, state, origin: stand.origin })).json();
    assert.deepEqual(await (await post('/api/vorla/link/take', { state })).json(), {});
    const page = await consent(state, challenge);
    const code = /#code=([A-Za-z0-9_-]+)/.exec(page.text)[1];
    assert.equal((await post('/auth/vorla/link/relay', { state, code }, null)).status, 204);
    assert.equal((await post('/api/vorla/link/take', { state }, boris)).status, 410);
    assert.deepEqual(await (await post('/api/vorla/link/take', { state })).json(), { code });
    assert.equal((await post('/api/vorla/link/exchange', { device, bindingId, state, code, verifier: 'x'.repeat(43) })).status, 400);
    const linked = await (await post('/api/vorla/link/exchange', { device, bindingId, state, code, verifier })).json();
    assert.equal(linked.expiresInMs, 300000);
    assert.equal((await post('/api/vorla/link/exchange', { device, bindingId, state, code, verifier })).status, 400);
    const { accessToken } = await (await post('/api/vorla/link/access', { device })).json();
    const api = me.vorla.origins.api;
    const bearer = { authorization: `Bearer ${accessToken}`, 'content-type': 'application/json' };
    const playback = await (await fetch(`${api}/v1/playback`, { method: 'POST', headers: bearer, body: JSON.stringify({ trackId: 'yt:dQw4w9WgXcQ', quality: 'best', intent: 'foreground' }) })).json();
    assert.equal(playback.url, `${api}/v1/audio/dQw4w9WgXcQ.wav`);
    const audio = await fetch(playback.url);
    assert.equal(audio.headers.get('content-type'), 'audio/wav');
    const { tracks } = await (await fetch(`${api}/v1/yt/share-tracks/album/abc123`, { headers: bearer })).json();
    assert.ok(tracks.every((track) => /^[A-Za-z0-9_-]{11}$/.test(track.id)));
    assert.equal((await fetch(`${api}/v1/playback`, { method: 'POST', body: '{}' })).status, 401);
    assert.equal((await post('/api/vorla/link/disconnect', { device })).status, 204);
    assert.equal((await post('/api/vorla/link/access', { device })).status, 404);
    assert.ok(!JSON.stringify([...stand.state.vorla.tokens.keys(), ...stand.state.vorla.codes.keys()]).includes(accessToken));
  });

  test('refuses another device, a foreign return origin and a malformed relay', async () => {
    assert.equal((await post('/api/vorla/link/start', { device: 'x'.repeat(43), state: 'y'.repeat(22), origin: stand.origin })).status, 400);
    assert.equal((await consent('s'.repeat(22), 'c'.repeat(43), 'https://elsewhere.example')).status, 400);
    assert.equal((await post('/auth/vorla/link/relay', { state: 's'.repeat(21), code: 'c'.repeat(30) }, null)).status, 400);
    assert.equal((await post('/auth/vorla/link/relay', { state: 'n'.repeat(22), denied: true }, null)).status, 410);
  });
});
