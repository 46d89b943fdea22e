// Golden vectors of end-to-end encryption, made by the media room's browser SDK itself: its E2EE
// worker runs here in Node on fixed frames and packets under a fixed key, and the results go to
// stdout as one JSON line. The native tests check that our cryptors write and read the same bytes.
//
//   node tools/e2ee-vectors.mjs
import { webcrypto } from 'node:crypto';

const workerPath = new URL('./stand-room/node_modules/livekit-client/dist/livekit-client.e2ee.worker.mjs',
  import.meta.url);

const sdkPath = new URL('./stand-room/node_modules/livekit-client/dist/livekit-client.esm.mjs', import.meta.url);

const hex = (bytes) => Buffer.from(bytes).toString('hex');
const fromHex = (text) => new Uint8Array(Buffer.from(text, 'hex'));

// The worker's globals: its message port, and the encoded-frame classes it tests against.
const replies = [];
const waiters = [];
globalThis.self = globalThis;
globalThis.onmessage = null;
globalThis.postMessage = (message) => {
  replies.push(message);
  for (const waiter of waiters.splice(0)) waiter();
};
globalThis.RTCEncodedAudioFrame = class {};
globalThis.RTCEncodedVideoFrame = class {};
if (!globalThis.crypto) globalThis.crypto = webcrypto;
// Send counters start at a random offset; pin it so the first IV of a stream is predictable.
Math.random = () => 0;

await import(workerPath.href);

const send = (kind, data) => globalThis.onmessage({ data: { kind, data } });
const reply = async (kind) => {
  for (;;) {
    const found = replies.findIndex((m) => m.kind === kind);
    if (found >= 0) return replies.splice(found, 1)[0];
    await new Promise((resolve) => waiters.push(resolve));
  }
};

const material = fromHex('000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f');
const keyIndex = 3;
send('init', {
  loglevel: 'silent',
  keyProviderOptions: {
    sharedKey: true,
    ratchetSalt: 'LKFrameEncryptionKey',
    ratchetWindowSize: 8,
    failureTolerance: 10,
    keyringSize: 16,
    keySize: 128,
  },
});
await reply('initAck');
const setKey = async (bytes) => {
  const key = await crypto.subtle.importKey('raw', bytes, 'HKDF', false, ['deriveBits', 'deriveKey']);
  send('setKey', { key, keyIndex, participantIdentity: 'alice', updateCurrentKeyIndex: true });
};
await setKey(material);
send('enable', { enabled: true, participantIdentity: 'alice', local: true });
await reply('enable');

// One encode pipeline per track: frames in, encrypted frames out, in order.
const pipelines = new Map();
const pipeline = (trackId, codec) => {
  if (!pipelines.has(trackId)) {
    const input = new TransformStream();
    const output = new TransformStream();
    send('encode', {
      readableStream: input.readable,
      writableStream: output.writable,
      trackId,
      codec,
      participantIdentity: 'alice',
      isReuse: false,
    });
    pipelines.set(trackId, { writer: input.writable.getWriter(), reader: output.readable.getReader() });
  }
  return pipelines.get(trackId);
};

const encrypt = async ({ trackId, codec, ssrc, timestamp, type, mimeType, bytes }) => {
  const frame = {
    data: new Uint8Array(bytes).buffer,
    timestamp,
    getMetadata: () => ({ synchronizationSource: ssrc, payloadType: 96, mimeType }),
  };
  if (type) frame.type = type;
  const { writer, reader } = pipeline(trackId, codec);
  await writer.write(frame);
  const { value } = await reader.read();
  return hex(new Uint8Array(value.data));
};

// Bytes that need emulation prevention once encrypted are likely; these also hold start-code
// look-alikes in the clear header.
const pattern = (length, seed) => Array.from({ length }, (_, i) => (i * 37 + seed) & 0xff);
const frames = [
  { kind: 'audio', trackId: 'mic', ssrc: 0x11223344, timestamp: 48000, bytes: [0x78, ...pattern(60, 1)] },
  { kind: 'audio', trackId: 'mic', ssrc: 0x11223344, timestamp: 48960, bytes: [0x78, ...pattern(33, 9)] },
  {
    kind: 'video', codec: 'h264', trackId: 'screen', ssrc: 0x55667788, timestamp: 90000, type: 'key',
    mimeType: 'video/H264',
    bytes: [0, 0, 0, 1, 0x67, 0x42, 0xc0, 0x1f, 0xda, 0, 0, 1, 0x68, 0xce, 0x3c, 0x80, 0, 0, 1, 0x65, 0x88, 0x84,
      0, 0, 0, 0, 0, 1, 0, 0, 2, ...pattern(200, 3)],
  },
  {
    kind: 'video', codec: 'h264', trackId: 'screen', ssrc: 0x55667788, timestamp: 93000, type: 'delta',
    mimeType: 'video/H264', bytes: [0, 0, 0, 1, 0x41, 0x9a, ...pattern(120, 7), 0, 0, 0],
  },
  {
    kind: 'video', codec: 'vp8', trackId: 'camera', ssrc: 0x01020304, timestamp: 3000, type: 'key',
    mimeType: 'video/VP8', bytes: pattern(80, 11),
  },
];
for (const frame of frames) frame.encrypted = await encrypt(frame);

const packets = [];
for (const [uuid, text] of [['p1', 'привет, комната'], ['p2', '']]) {
  const payload = new TextEncoder().encode(text);
  send('encryptDataRequest', { payload, participantIdentity: 'alice', uuid });
  const { data } = await reply('encryptDataResponse');
  packets.push({ plain: hex(payload), data: hex(data.payload), iv: hex(data.iv), keyIndex: data.keyIndex });
}

// After a ratchet the sender writes under the next key; a receiver that still has the first one
// must ratchet to read it.
// The SDK's own ratchet, set as the key; the worker's messages run in order, so the echo of the
// next one means the key is in place.
const { ratchet, importKey } = await import(sdkPath.href);
const first = await crypto.subtle.importKey('raw', material, 'HKDF', false, ['deriveBits', 'deriveKey']);
const next = await importKey(await ratchet(first, 'LKFrameEncryptionKey'), 'HKDF', 'derive');
send('setKey', { key: next, keyIndex, participantIdentity: 'alice', updateCurrentKeyIndex: true });
send('enable', { enabled: true, participantIdentity: 'alice', local: true });
await reply('enable');
const ratcheted = { kind: 'audio', trackId: 'mic', ssrc: 0x11223344, timestamp: 49920, bytes: [0x78, ...pattern(20, 5)] };
ratcheted.encrypted = await encrypt(ratcheted);

const plainOf = (frame) => ({ ...frame, bytes: hex(frame.bytes) });
process.stdout.write(`${JSON.stringify({
  material: hex(material),
  keyIndex,
  frames: frames.map(plainOf),
  packets,
  ratcheted: plainOf(ratcheted),
})}\n`);
process.exit(0);
