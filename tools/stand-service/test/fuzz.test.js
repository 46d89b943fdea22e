// A small seeded fuzz run: random gateway frames, cookies and request lines, after which the
// stand-in must still answer and serve a signed-in link.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { ALICE, encodeFrame, openSocket, rawExchange, roundTrip, signIn, signedInSocket, startTestStand } from './client.js';

const SEED = 0x5eed_1234;
const FRAMES = 3000;
const COOKIES = 1000;
const REQUEST_LINES = 1000;
const PARALLEL = 25;

/** mulberry32: small, fast and the same on every machine. */
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const random = generator(SEED);
const below = (n) => Math.floor(random() * n);
const pick = (list) => list[below(list.length)];
const bytes = (n) => Buffer.from(Array.from({ length: n }, () => below(256)));
const SYMBOLS = ['%', '%E0', '%zz', '=', ';', ' ', '"', '\\', '[', ']', ':', '/', '?', '#', '@', '..', 'ё', '\u0000', '\u00ff', 'quoval_session', 't.', 'a'];
const text = (n) => Array.from({ length: n }, () => pick(SYMBOLS)).join('');
const TYPES = ['ping', 'msg:send', 'typing', 'hello', 'read', 'react:set', 'voice:join', '', 'x'.repeat(80)];

function value(depth = 0) {
  switch (below(depth > 2 ? 5 : 8)) {
    case 0: return null;
    case 1: return pick([0, -1, 1.5, 2 ** 53, Number.MAX_VALUE, 1e-300]);
    case 2: return text(below(12));
    case 3: return pick([true, false]);
    case 4: return pick(['c1', 'c-unknown', 'x'.repeat(65), '']);
    case 5: return Array.from({ length: below(4) }, () => value(depth + 1));
    default: return Object.fromEntries(Array.from({ length: below(4) }, () => [pick(['t', 'd', 'at', 'channelId', 'content', 'nonce', 'attachments', 'retry', '__proto__']), value(depth + 1)]));
  }
}

/** One random frame: [bytes, whether it may leave a frame unfinished]. */
function randomFrame() {
  switch (below(6)) {
    case 0: return [encodeFrame(0x1, JSON.stringify(value())), false];
    case 1: return [encodeFrame(0x1, JSON.stringify({ t: pick(TYPES), d: value() })), false];
    case 2: return [encodeFrame(0x1, bytes(below(40))), false];
    case 3: return [encodeFrame(below(16), bytes(below(140)), { fin: random() < 0.7, reserved: pick([0, 0, 0x40]), mask: random() < 0.9 }), false];
    case 4: return [encodeFrame(0x1, Buffer.alloc(0), { declaredLength: pick([126, 70_000, 2 ** 21, 2 ** 40]) }), true];
    default: return [bytes(1 + below(12)), true];
  }
}

let stand;
let cookie;
before(async () => {
  stand = await startTestStand();
  cookie = await signIn(stand.origin, ALICE);
});
after(() => stand.close());

async function inBatches(count, run) {
  for (let at = 0; at < count; at += PARALLEL) await Promise.all(Array.from({ length: Math.min(PARALLEL, count - at) }, (_, i) => run(at + i)));
}

test(`the stand-in survives ${FRAMES} random frames, ${COOKIES} cookies and ${REQUEST_LINES} request lines`, async () => {
  // Rounds of a few frames, each on a link of its own, drawn before any is sent so that the run
  // stays the same whatever order the links answer in.
  const rounds = [];
  for (let sent = 0; sent < FRAMES; ) {
    const round = { frames: [], unfinished: false };
    for (let n = 1 + below(8); n > 0 && sent < FRAMES; n -= 1, sent += 1) {
      const [frame, unfinished] = randomFrame();
      round.frames.push(frame);
      round.unfinished ||= unfinished;
    }
    rounds.push(round);
  }
  await inBatches(rounds.length, async (n) => {
    const ws = await signedInSocket(stand.origin, cookie);
    for (const frame of rounds[n].frames) ws.write(frame);
    if (!rounds[n].unfinished) await Promise.race([ws.closed, roundTrip(ws)]);
    ws.end();
  });

  const statuses = [];
  await inBatches(COOKIES, async (n) => {
    const jar = text(1 + below(30));
    if (n % 2 === 0) {
      const answer = await rawExchange(stand.origin, Buffer.from(`GET /auth/me HTTP/1.1\r\nHost: x\r\nCookie: ${jar}\r\nConnection: close\r\n\r\n`, 'utf8'));
      statuses.push(answer.slice(9, 12));
    } else {
      const ws = openSocket(stand.origin, { headers: { cookie: Buffer.from(jar, 'utf8').toString('latin1') } });
      await ws.status;
      ws.end();
    }
  });
  await inBatches(REQUEST_LINES, async () => {
    const line = `${pick(['GET', 'POST', 'OPTIONS', 'PATCH', 'DELETE', 'BREW', ''])} ${pick(['', '/', 'http://', '//', '/api/', '/__stand/', '/ws'])}${text(below(20))} ${pick(['HTTP/1.1', 'HTTP/1.0', 'HTTP/9', ''])}`;
    const upgrade = random() < 0.3 ? 'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAA==\r\n' : 'Connection: close\r\n';
    const answer = await rawExchange(stand.origin, Buffer.from(`${line}\r\nHost: x\r\n${upgrade}\r\n`, 'utf8'), { waitMs: 200 });
    statuses.push(answer.slice(9, 12));
  });
  assert.ok(!statuses.includes('500'), 'a random cookie or request line got a 500');

  assert.equal((await fetch(`${stand.origin}/health`)).status, 200);
  await roundTrip(await signedInSocket(stand.origin, cookie));
});
