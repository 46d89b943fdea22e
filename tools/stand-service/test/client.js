// What the tests talk to the stand-in with: a raw WebSocket client that can also send frames no
// browser would, raw request bytes, and a sign-in.
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { createHmac, randomBytes } from 'node:crypto';
import { mkdtemp, rm } from 'node:fs/promises';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startStandService } from '../src/server.js';
import * as OTPAuth from 'otpauth';
import { BORIS_MFA_SECRET, DEFAULT_ACCOUNTS } from '../src/state.js';

// A guard against a hang, not a speed goal: a loaded CI machine may take seconds over a 1 MiB frame.
const WAIT_MS = 30000;

export function encodeFrame(opcode, payload, { fin = true, mask = true, reserved = 0, declaredLength } = {}) {
  const body = Buffer.isBuffer(payload) ? payload : Buffer.from(String(payload), 'utf8');
  const length = declaredLength ?? body.length;
  const head = Buffer.alloc(length < 126 ? 2 : length < 65536 ? 4 : 10);
  head[0] = (fin ? 0x80 : 0) | reserved | opcode;
  if (length < 126) head[1] = length;
  else if (length < 65536) {
    head[1] = 126;
    head.writeUInt16BE(length, 2);
  } else {
    head[1] = 127;
    head.writeBigUInt64BE(BigInt(length), 2);
  }
  if (!mask) return Buffer.concat([head, body]);
  head[1] |= 0x80;
  const key = randomBytes(4);
  const masked = Buffer.from(body);
  for (let i = 0; i < masked.length; i += 1) masked[i] ^= key[i & 3];
  return Buffer.concat([head, key, masked]);
}

function within(promise, what) {
  let timer;
  const late = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(`no ${what} within ${WAIT_MS} ms`)), WAIT_MS);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/** Opens a WebSocket on the stand-in; `status` is the handshake's HTTP status. */
export function openSocket(origin, { path = '/ws', headers = {} } = {}) {
  const { hostname, port } = new URL(origin);
  const socket = connect(Number(port), hostname);
  socket.setNoDelay(true);
  const lines = [
    `GET ${path} HTTP/1.1`,
    `Host: ${hostname}:${port}`,
    'Upgrade: websocket',
    'Connection: Upgrade',
    `Sec-WebSocket-Key: ${randomBytes(16).toString('base64')}`,
    'Sec-WebSocket-Version: 13',
    ...Object.entries(headers).map(([name, value]) => `${name}: ${value}`),
  ];
  socket.write(`${lines.join('\r\n')}\r\n\r\n`);

  const frames = [];
  const waiters = [];
  let pending = Buffer.alloc(0);
  let handshake = null;
  let closeCode = null;
  let onClosed;
  const closed = new Promise((done) => {
    onClosed = done;
  });
  const settle = (code) => {
    if (closeCode !== null) return;
    closeCode = code;
    onClosed(code);
    for (const waiter of waiters.splice(0)) waiter.fail(new Error(`socket closed with ${code}`));
  };
  let onStatus;
  const status = new Promise((done) => {
    onStatus = done;
  });

  function deliver(text) {
    const value = JSON.parse(text);
    frames.push(value);
    const at = waiters.findIndex((waiter) => waiter.wanted(value));
    if (at >= 0) waiters.splice(at, 1)[0].done(value);
  }

  socket.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    if (handshake === null) {
      const end = pending.indexOf('\r\n\r\n');
      if (end < 0) return;
      handshake = Number(/^HTTP\/1\.1 (\d{3})/.exec(pending.subarray(0, end).toString('latin1'))?.[1] ?? 0);
      pending = pending.subarray(end + 4);
      onStatus(handshake);
    }
    while (pending.length >= 2) {
      let length = pending[1] & 0x7f;
      let at = 2;
      if (length === 126) [length, at] = [pending.readUInt16BE(2), 4];
      else if (length === 127) [length, at] = [Number(pending.readBigUInt64BE(2)), 10];
      if (pending.length < at + length) return;
      const opcode = pending[0] & 0x0f;
      const payload = pending.subarray(at, at + length);
      pending = pending.subarray(at + length);
      if (opcode === 0x1) deliver(payload.toString('utf8'));
      else if (opcode === 0x8) settle(payload.length >= 2 ? payload.readUInt16BE(0) : 1005);
    }
  });
  socket.on('close', () => {
    onStatus(handshake ?? 0);
    settle(1006);
  });
  socket.on('error', () => {});

  return {
    status: within(status, 'handshake'),
    /** The close code, once the link closes (1006 when it just ends). */
    get closed() {
      return within(closed, 'close');
    },
    frames,
    send: (value) => socket.write(encodeFrame(0x1, typeof value === 'string' ? value : JSON.stringify(value))),
    write: (bytes) => socket.write(bytes),
    /** The next frame (already received or still to come) that `wanted` accepts. */
    next(wanted = () => true) {
      const seen = frames.find(wanted);
      if (seen) {
        frames.splice(frames.indexOf(seen), 1);
        return Promise.resolve(seen);
      }
      if (closeCode !== null) return Promise.reject(new Error(`socket closed with ${closeCode}`));
      return within(
        new Promise((done, fail) => {
          waiters.push({
            wanted,
            fail,
            done: (value) => {
              frames.splice(frames.indexOf(value), 1);
              done(value);
            },
          });
        }),
        'frame',
      );
    },
    end: () => socket.destroy(),
  };
}

/** Sends raw bytes to the stand-in and returns what it answered before hanging up. */
export function rawExchange(origin, bytes, { waitMs = 500 } = {}) {
  const { hostname, port } = new URL(origin);
  return new Promise((done) => {
    const socket = connect(Number(port), hostname);
    const chunks = [];
    const finish = () => {
      socket.destroy();
      done(Buffer.concat(chunks).toString('latin1'));
    };
    const timer = setTimeout(finish, waitMs);
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('close', () => {
      clearTimeout(timer);
      finish();
    });
    socket.on('error', () => {});
    socket.write(bytes);
  });
}

/** The six digits an authenticator shows now for a base32 secret. */
export const totpNow = (secret, timestamp = Date.now()) => new OTPAuth.TOTP({ secret: OTPAuth.Secret.fromBase32(secret) }).generate({ timestamp });

const post = (url, body) => fetch(url, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });

/** Signs in by password (and the second factor when asked, with the code of the moment `mfaAt`) and returns the session cookie. */
export async function signIn(origin, { identifier, password, mfaSecret, mfaAt = Date.now() }) {
  let response = await post(`${origin}/auth/local/login`, { identifier, password });
  if (response.status === 200 && mfaSecret) {
    const { ticket } = await response.json();
    response = await post(`${origin}/auth/local/login/mfa`, { ticket, code: totpNow(mfaSecret, mfaAt) });
  }
  const cookie = response.headers.get('set-cookie')?.split(';')[0];
  if (response.status !== 200 || !cookie) throw new Error(`sign-in of ${identifier}: ${response.status}`);
  return cookie;
}

// The media room the voice tests set in the config, and the claims of a token it would accept.
export const VOICE_ROOM = { url: 'ws://127.0.0.1:7880', apiKey: 'stand-key', apiSecret: 'stand-secret-of-at-least-32-chars' };
export function roomClaimsOf(token) {
  const [head, body, signature] = token.split('.');
  assert.equal(createHmac('sha256', VOICE_ROOM.apiSecret).update(`${head}.${body}`).digest('base64url'), signature);
  return JSON.parse(Buffer.from(body, 'base64url').toString('utf8'));
}

export const ALICE = { identifier: 'alice', password: 'пароль-алисы', steamId64: '76561198000000001' };
export const BORIS = { identifier: 'boris', password: 'пароль-бориса', mfaSecret: BORIS_MFA_SECRET, steamId64: '76561198000000002' };

/** A stand-in on a fresh data folder of its own, removed again at close. */
export async function startTestStand(options = {}) {
  const dataDir = await mkdtemp(join(tmpdir(), 'quorin-stand-test-'));
  const service = await startStandService({ dataDir, checkAnswers: true, ...options });
  return {
    ...service,
    dataDir,
    async close() {
      try {
        await service.close();
      } finally {
        await rm(dataDir, { recursive: true, force: true });
      }
    },
  };
}

export const KIRA = { identifier: 'kira', password: 'пароль-киры', steamId64: '76561198000000003' };
export const GUILD_CHANNEL = 'c-guild';

/** A stand whose server g1 holds Alice (its owner) and Boris but not Kira, with all three signed in. */
export async function standWithGuild() {
  const kira = { steamId64: KIRA.steamId64, username: 'kira', email: 'kira@example.test', password: KIRA.password, name: 'Кира', verified: true };
  const stand = await startTestStand({ accounts: [...DEFAULT_ACCOUNTS, kira] });
  stand.state.guilds.set('g1', {
    id: 'g1',
    name: 'Курилка',
    ownerId: ALICE.steamId64,
    members: new Set([ALICE.steamId64, BORIS.steamId64]),
    channels: [{ id: GUILD_CHANNEL, guildId: 'g1', name: 'общий', type: 'text', position: 0, topic: null }],
  });
  const cookies = { alice: await signIn(stand.origin, ALICE), boris: await signIn(stand.origin, BORIS), kira: await signIn(stand.origin, KIRA) };
  return { stand, cookies };
}

/** The linked stand with its server for one test file, started before its tests and closed after them; `PERM` holds the permission bits. */
export function linkedGuildSuite() {
  const suite = {};
  before(async () => {
    Object.assign(suite, await linkedStandWithGuild(), { PERM: (await import('../src/guildRights.js')).PERM });
  });
  after(() => suite.stand.close());
  return suite;
}

/** A control request of the stand-in ("/__stand/{path}") with a JSON body. */
export const standControl = (stand, path, body) =>
  fetch(`${stand.origin}/__stand/${path}`, { method: 'POST', headers: { 'content-type': 'application/json', 'x-stand-token': stand.controlToken }, body: JSON.stringify(body) });

/** A request of the session in `cookie`, with a JSON body when one is given. */
export const callAs = (stand, cookie, method, path, body) =>
  fetch(`${stand.origin}${path}`, {
    method,
    headers: { cookie, ...(body ? { 'content-type': 'application/json' } : {}) },
    ...(body ? { body: JSON.stringify(body) } : {}),
  });

/** The same stand with a gateway link for each of the three and a direct conversation of Alice and Boris. */
export async function linkedStandWithGuild() {
  const { stand, cookies } = await standWithGuild();
  const links = {};
  for (const [name, cookie] of Object.entries(cookies)) links[name] = await signedInSocket(stand.origin, cookie);
  const opened = await fetch(`${stand.origin}/api/dms`, {
    method: 'POST',
    headers: { cookie: cookies.alice, 'content-type': 'application/json' },
    body: JSON.stringify({ steamId64: BORIS.steamId64 }),
  });
  return { stand, cookies, links, direct: (await opened.json()).id };
}

/** An open gateway link of the session in `cookie`. */
export async function signedInSocket(origin, cookie) {
  const ws = openSocket(origin, { headers: { cookie } });
  if ((await ws.status) !== 101) throw new Error(`gateway refused ${cookie}`);
  return ws;
}

/** Whether the link has carried everything sent to it so far: a ping's pong comes after all of it. */
export async function roundTrip(ws, at = Date.now()) {
  ws.send({ t: 'ping', d: { at } });
  await ws.next((frame) => frame.t === 'pong' && frame.d.at === at);
}
