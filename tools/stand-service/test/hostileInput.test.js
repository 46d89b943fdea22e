import assert from 'node:assert/strict';
import { EventEmitter } from 'node:events';
import { after, before, describe, test } from 'node:test';
import { acceptWebSocket, MESSAGE_FRAMES_MAX, MESSAGE_MAX } from '../src/websocket.js';
import { ALICE, encodeFrame, openSocket, rawExchange, roundTrip, signIn, signedInSocket, startTestStand } from './client.js';

describe('hostile input', () => {
  let stand;
  let alice;
  before(async () => {
    stand = await startTestStand();
    alice = await signIn(stand.origin, ALICE);
  });
  after(() => stand.close());

  const healthy = async () => assert.equal((await fetch(`${stand.origin}/health`)).status, 200);

  test('a gateway message that is not a readable frame closes only its own link, with 1007', async () => {
    const bystander = await signedInSocket(stand.origin, alice);
    const texts = ['null', '42', '"ping"', '[]', '{}', '{"t":7}', '{"t":"ping"}', '{"t":"ping","d":{"at":"now"}}', '{"t":"msg:send","d":null}', '{"t":"msg:send","d":{"channelId":5}}', '{"t":"msg:send","d":{"channelId":"c","content":"x","profileShareId":"nobody"}}', '{"t":"typing","d":[]}', '{not json'];
    for (const text of texts) {
      const ws = await signedInSocket(stand.origin, alice);
      ws.send(text);
      assert.equal(await ws.closed, 1007, text);
    }
    await roundTrip(bystander);
    await healthy();
  });

  test('a cookie that is not valid percent-encoding is taken as it came, on routes and on the gateway', async () => {
    for (const [cookie, status] of [['quoval_session=%', 401], ['quoval_session=%E0%A4%A', 401], [`junk=%; ${alice}`, 200]]) {
      assert.equal((await fetch(`${stand.origin}/auth/me`, { headers: { cookie } })).status, status, cookie);
    }
    const refused = openSocket(stand.origin, { headers: { cookie: 'quoval_session=%' } });
    assert.equal(await refused.status, 101);
    assert.equal(await refused.closed, 4401);
    const admitted = openSocket(stand.origin, { headers: { cookie: `junk=%; ${alice}` } });
    assert.equal(await admitted.status, 101);
    await roundTrip(admitted);
    await healthy();
  });

  test('a request target that is no URL, or a path that is not valid percent-encoding, gets 400', async () => {
    const upgrade = 'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAA==\r\nSec-WebSocket-Version: 13\r\n';
    const requests = [
      'GET http://[ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n',
      'POST //[ HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n',
      `GET http://[ HTTP/1.1\r\nHost: x\r\n${upgrade}\r\n`,
      `GET /api/channels/%E0%A4%A/messages HTTP/1.1\r\nHost: x\r\nCookie: ${alice}\r\nConnection: close\r\n\r\n`,
    ];
    for (const request of requests) assert.match(await rawExchange(stand.origin, request), /^HTTP\/1\.1 400 /, request);
    await healthy();
  });

  test('frames that break the protocol close the link with the code it names', async () => {
    const half = Buffer.alloc(MESSAGE_MAX / 2 + 1, 0x20);
    const empties = (count, opcode = 0x0) => Array.from({ length: count }, () => encodeFrame(opcode, Buffer.alloc(0), { fin: opcode !== 0x0 }));
    const cases = [
      ['unmasked', encodeFrame(0x1, '{}', { mask: false }), 1002],
      ['reserved bit', encodeFrame(0x1, '{}', { reserved: 0x40 }), 1002],
      ['unknown opcode', encodeFrame(0x3, 'x'), 1002],
      ['ping above 125 bytes', encodeFrame(0x9, 'x'.repeat(126)), 1002],
      ['fragmented ping', encodeFrame(0x9, 'x', { fin: false }), 1002],
      ['continuation of nothing', encodeFrame(0x0, 'x'), 1002],
      ['new message amid fragments', Buffer.concat([encodeFrame(0x1, '{', { fin: false }), encodeFrame(0x1, '}')]), 1002],
      ['binary message', encodeFrame(0x2, '{}'), 1003],
      ['invalid UTF-8', encodeFrame(0x1, Buffer.from([0x7b, 0xff, 0x7d])), 1007],
      ['length above the cap', encodeFrame(0x1, Buffer.alloc(0), { declaredLength: MESSAGE_MAX + 1 }), 1009],
      ['length of 2^63', encodeFrame(0x1, Buffer.alloc(0), { declaredLength: 2 ** 63 }), 1009],
      ['fragments above the cap', Buffer.concat([encodeFrame(0x1, half, { fin: false }), encodeFrame(0x0, half)]), 1009],
      ['empty fragments above the frame count', Buffer.concat([encodeFrame(0x1, '{', { fin: false }), ...empties(MESSAGE_FRAMES_MAX)]), 1009],
      ['pings amid fragments above the frame count', Buffer.concat([encodeFrame(0x1, '{', { fin: false }), ...empties(MESSAGE_FRAMES_MAX, 0x9)]), 1009],
    ];
    for (const [name, bytes, code] of cases) {
      const ws = await signedInSocket(stand.origin, alice);
      ws.write(bytes);
      assert.equal(await ws.closed, code, name);
    }
    await healthy();
  });

  test('the log of received frames keeps a bounded amount of their text', async () => {
    const ws = await signedInSocket(stand.origin, alice);
    const big = JSON.stringify({ t: 'hello', d: { caps: [] }, pad: 'x'.repeat(MESSAGE_MAX - 64) });
    for (let n = 0; n < 12; n += 1) ws.send(big);
    await roundTrip(ws, 11);
    const response = await fetch(`${stand.origin}/__stand/gateway/log`, { headers: { 'x-stand-token': stand.controlToken } });
    const { received } = await response.json();
    assert.deepEqual(received.at(-1), { t: 'ping', d: { at: 11 }, at: received.at(-1).at, connection: received.at(-1).connection });
    const kept = received.reduce((sum, frame) => sum + JSON.stringify(frame).length, 0);
    assert.ok(kept <= 9 * MESSAGE_MAX, `the log holds ${kept} bytes`);
  });

  test('a message of the cap, whole or in fragments, and one of the most frames, is read', async () => {
    const ws = await signedInSocket(stand.origin, alice);
    const head = '{"t":"ping","d":{"at":7},"pad":"';
    const text = head + 'x'.repeat(MESSAGE_MAX - head.length - 2) + '"}';
    ws.send(text);
    assert.deepEqual(await ws.next(), { t: 'pong', d: { at: 7 } });
    const third = Math.floor(text.length / 3);
    ws.write(
      Buffer.concat([
        encodeFrame(0x1, text.slice(0, third), { fin: false }),
        encodeFrame(0x9, 'between'),
        encodeFrame(0x0, text.slice(third, 2 * third), { fin: false }),
        encodeFrame(0x0, text.slice(2 * third)),
      ]),
    );
    assert.deepEqual(await ws.next(), { t: 'pong', d: { at: 7 } });
    const pieces = ['{"t":"ping","d":{"at":8}', ...Array(MESSAGE_FRAMES_MAX - 2).fill(''), '}'];
    ws.write(Buffer.concat(pieces.map((piece, n) => encodeFrame(n === 0 ? 0x1 : 0x0, piece, { fin: n === pieces.length - 1 }))));
    assert.deepEqual(await ws.next((frame) => frame.t === 'pong'), { t: 'pong', d: { at: 8 } });
  });
});

test('a message arriving in many chunks is copied once, not once per chunk', () => {
  const socket = Object.assign(new EventEmitter(), { write() {}, end() {}, destroy() {}, setNoDelay() {} });
  const ws = acceptWebSocket({ headers: { upgrade: 'websocket', 'sec-websocket-key': 'AAAAAAAAAAAAAAAAAAAAAA==' } }, socket, Buffer.alloc(0));
  const received = [];
  ws.on('message', (text) => received.push(text));
  const wire = encodeFrame(0x1, 'x'.repeat(512 << 10));
  const concat = Buffer.concat;
  let copied = 0;
  Buffer.concat = (list, length) => {
    const joined = concat(list, length);
    copied += joined.length;
    return joined;
  };
  try {
    for (let at = 0; at < wire.length; at += 1024) socket.emit('data', wire.subarray(at, at + 1024));
  } finally {
    Buffer.concat = concat;
  }
  assert.equal(received.length, 1);
  assert.equal(received[0].length, 512 << 10);
  assert.ok(copied <= 2 * wire.length, `copied ${copied} bytes for a frame of ${wire.length}`);
});
