import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import WebSocket from 'ws';
import { AccessToken } from 'livekit-server-sdk';
import * as lk from '@livekit/protocol';
import { startStandRoom } from '../src/server.js';
import { admin, adminFetch, tokenFor } from './admin.js';

let room;
before(async () => {
  room = await startStandRoom();
});
after(() => room.close());

// Opens a signal link; resolves with the refusal status and text, or the open socket and its
// first message.
function openLink(origin, token, options = {}) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(`${origin}/rtc?protocol=16`, { headers: token ? { authorization: `Bearer ${token}` } : {}, ...options });
    const first = new Promise((got) => ws.once('message', (d) => got(lk.SignalResponse.fromBinary(new Uint8Array(d)))));
    ws.on('unexpected-response', (_req, res) => {
      let text = '';
      res.on('data', (c) => (text += c));
      res.on('end', () => resolve({ status: res.statusCode, text }));
    });
    ws.on('open', () => resolve({ ws, first }));
    ws.on('error', reject);
  });
}
const closeCode = (ws) => new Promise((resolve) => ws.once('close', (code) => resolve(code)));

test('a bad token is refused with 401 on the link and the validate endpoint, never quoting it', async () => {
  const foreign = new AccessToken('stand-key', 'some-other-secret-of-32-characters', { identity: 'x' });
  foreign.addGrant({ room: 'r', roomJoin: true });
  const noRoom = new AccessToken(room.apiKey, room.apiSecret, { identity: 'x' });
  noRoom.addGrant({ canPublish: true });
  const expired = new AccessToken(room.apiKey, room.apiSecret, { identity: 'x', ttl: -10 });
  expired.addGrant({ room: 'r', roomJoin: true });
  const cases = [
    ['no token', ''],
    ['garbage', 'not.a.jwt'],
    ['foreign secret', await foreign.toJwt()],
    ['no room grant', await noRoom.toJwt()],
    ['expired', await expired.toJwt()],
  ];
  for (const [name, token] of cases) {
    const refused = await openLink(room.ws, token);
    assert.equal(refused.status, 401, name);
    const validate = await fetch(`http://127.0.0.1:${room.port}/rtc/validate?access_token=${encodeURIComponent(token)}`);
    assert.equal(validate.status, 401, name);
    assert.equal(validate.headers.get('access-control-allow-origin'), '*');
    const text = await validate.text();
    assert.ok(text.length > 0 && !(token && text.includes(token)) && !refused.text.includes(token || '\0'), name);
  }
});

test('bad frames end that link with a close code and the room keeps serving', async () => {
  const token = await tokenFor(room, 'mallory', 'yard');
  const frames = [
    ['text frame', (ws) => ws.send('hello'), 1003],
    ['not protobuf', (ws) => ws.send(Buffer.from([0xff, 0xff, 0xff, 0xff, 0x0f])), 1002],
    ['truncated', (ws) => ws.send(new lk.SignalRequest({ message: { case: 'leave', value: new lk.LeaveRequest({ reason: 1 }) } }).toBinary().subarray(0, 1)), 1002],
    ['oversized', (ws) => ws.send(Buffer.alloc(2 * 1024 * 1024)), 1009],
    ['bad trickle', (ws) => ws.send(new lk.SignalRequest({ message: { case: 'trickle', value: new lk.TrickleRequest({ candidateInit: '{nope' }) } }).toBinary()), 1002],
    ['answer before any offer', (ws) => ws.send(new lk.SignalRequest({ message: { case: 'answer', value: new lk.SessionDescription({ type: 'answer', sdp: 'v=0' }) } }).toBinary()), 1002],
    ['video track', (ws) => ws.send(new lk.SignalRequest({ message: { case: 'addTrack', value: new lk.AddTrackRequest({ cid: 'c', type: lk.TrackType.VIDEO }) } }).toBinary()), 1002],
  ];
  for (const [name, send, code] of frames) {
    const { ws, first } = await openLink(room.ws, token);
    assert.equal((await first).message.case, 'join', name);
    const closed = closeCode(ws);
    send(ws);
    assert.equal(await closed, code, name);
  }
  const { ws, first } = await openLink(room.ws, await tokenFor(room, 'alice', 'yard'));
  assert.equal((await first).message.case, 'join');
  ws.close();
});

test('wss is served with a certificate that the room\'s CA vouches for', async () => {
  const token = await tokenFor(room, 'carol', 'vault');
  await assert.rejects(openLink(room.wss, token), /self-signed|unable to verify|issuer/i);
  const { ws, first } = await openLink(room.wss, token, { ca: readFileSync(room.caFile) });
  assert.equal((await first).message.case, 'join');
  ws.close();
});

test('the browser SDK\'s side doors: v1 falls back, regions need a token, CORS preflight', async () => {
  const base = `http://127.0.0.1:${room.port}`;
  assert.equal((await openLink(room.ws.replace(/$/, '/rtc/v1'), await tokenFor(room, 'd', 'r')).catch(() => ({ status: 404 }))).status, 404);
  const v1 = await fetch(`${base}/rtc/v1/validate`);
  assert.deepEqual([v1.status, await v1.text()], [404, 'v1 RTC path not found']);
  assert.equal((await fetch(`${base}/settings/regions`)).status, 401);
  const regions = await fetch(`${base}/settings/regions`, { headers: { authorization: `Bearer ${await tokenFor(room, 'd', 'r')}` } });
  assert.deepEqual((await regions.json()).regions.map((r) => r.url), [room.ws]);
  const preflight = await fetch(`${base}/rtc/validate`, { method: 'OPTIONS' });
  assert.equal(preflight.status, 204);
  assert.match(preflight.headers.get('access-control-allow-headers'), /authorization/);
});

test('the admin interface refuses what it cannot read', async () => {
  const cases = [
    ['mute', '{', 400],
    ['mute', '[]', 400],
    ['mute', JSON.stringify({ room: 'none', identity: 'x' }), 400],
    ['delays', JSON.stringify({ signalMs: -1 }), 400],
    ['faults', JSON.stringify({ dropEveryNth: 1 }), 400],
    ['faults', JSON.stringify({ dropEveryNth: 2.5 }), 400],
    ['virtual', JSON.stringify({ room: 'r', identity: 'v', toneHz: 'loud' }), 400],
    ['virtual', JSON.stringify({ room: 'r', identity: 'v', attributes: { legs: 1 } }), 400],
    ['virtual', JSON.stringify({ room: 'r', identity: 'v', attributes: ['legs'] }), 400],
    ['remove', JSON.stringify({ room: 'r', identity: 'v', reason: 'BECAUSE' }), 400],
    ['nothing-here', '{}', 404],
  ];
  for (const [path, body, status] of cases) {
    const res = await adminFetch(room, path, { method: 'POST', body });
    assert.equal(res.status, status, `${path} ${body}`);
  }
  assert.ok(Array.isArray((await admin(room, 'state')).rooms));
});

test('the admin interface answers only its token, and gives no page of another origin a way in', async () => {
  const token = JSON.stringify({ identity: 'intruder', room: 'r' });
  const cases = [
    ['no token', {}, 403],
    ['another token', { 'x-admin-token': 'guess' }, 403],
    ['a token one character short', { 'x-admin-token': room.adminToken.slice(1) }, 403],
    ['the room token header instead', { authorization: `Bearer ${room.adminToken}` }, 403],
  ];
  for (const [name, headers, status] of cases) {
    const res = await fetch(`${room.admin}/token`, { method: 'POST', headers: { origin: 'http://elsewhere.example', ...headers }, body: token });
    assert.deepEqual([res.status, res.headers.get('access-control-allow-origin')], [status, null], name);
  }
  const preflight = await fetch(`${room.admin}/token`, { method: 'OPTIONS', headers: { origin: 'http://elsewhere.example', 'access-control-request-headers': 'x-admin-token' } });
  assert.equal(preflight.headers.get('access-control-allow-origin'), null);
  const allowed = await adminFetch(room, 'state');
  assert.deepEqual([allowed.status, allowed.headers.get('access-control-allow-origin')], [200, null]);
});
