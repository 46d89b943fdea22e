// The browser side of the interop test: serves a local signalling page, drives Chromium through
// it, and speaks JSON lines with the native test over stdin and stdout.
//   node browser_peer.mjs <web folder with node_modules>
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const require = createRequire(path.join(process.argv[2], 'package.json'));
const { chromium } = require('playwright-core');

const page = `<!doctype html><meta charset="utf-8"><title>rtc interop</title><script>
let pc;
window.start = () => {
  pc = new RTCPeerConnection();
  pc.onicecandidate = (e) => {
    if (e.candidate) {
      toNative({ type: 'candidate', candidate: e.candidate.candidate, mid: e.candidate.sdpMid,
                 index: e.candidate.sdpMLineIndex });
    }
  };
  pc.onconnectionstatechange = () => toNative({ type: 'state', state: pc.connectionState });
  pc.ontrack = (e) => toNative({ type: 'track', kind: e.track.kind });
  pc.ondatachannel = (e) => {
    const channel = e.channel;
    channel.binaryType = 'arraybuffer';
    channel.onopen = () => channel.send('hello from chromium');
    channel.onmessage = (m) => {
      const binary = typeof m.data !== 'string';
      toNative({ type: 'message', label: channel.label, binary,
                 text: binary ? null : m.data, bytes: binary ? Array.from(new Uint8Array(m.data)) : null });
      channel.send(m.data);
    };
  };
};
window.acceptOffer = async (sdp) => {
  await pc.setRemoteDescription({ type: 'offer', sdp });
  const context = new AudioContext();
  await context.resume().catch(() => {});
  const oscillator = context.createOscillator();
  const destination = context.createMediaStreamDestination();
  oscillator.connect(destination);
  oscillator.start();
  const [track] = destination.stream.getAudioTracks();
  const audio = pc.getTransceivers().find((t) => t.receiver.track.kind === 'audio');
  await audio.sender.replaceTrack(track);
  audio.sender.setStreams(destination.stream);
  audio.direction = 'sendrecv';
  await pc.setLocalDescription(await pc.createAnswer());
  return pc.localDescription.sdp;
};
window.addCandidate = (c) => pc.addIceCandidate({ candidate: c.candidate, sdpMid: c.mid, sdpMLineIndex: c.index });
window.audioPacketsReceived = async () => {
  let packets = 0;
  (await pc.getStats()).forEach((s) => {
    if (s.type === 'inbound-rtp' && s.kind === 'audio') packets += s.packetsReceived;
  });
  return packets;
};
</script>`;

const send = (message) => process.stdout.write(JSON.stringify(message) + '\n');

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
  response.end(page);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

const userDataDir = mkdtempSync(path.join(os.tmpdir(), 'rtc-interop-'));
const context = await chromium.launchPersistentContext(userDataDir, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
         '--disable-quic', '--no-first-run', '--disable-component-update', '--disable-sync'],
});
const tab = context.pages()[0] ?? (await context.newPage());
await tab.exposeFunction('toNative', send);
await tab.goto(`http://127.0.0.1:${server.address().port}/`);
await tab.evaluate(() => window.start());
send({ type: 'ready' });

const finish = async (code) => {
  await context.close().catch(() => {});
  server.close();
  rmSync(userDataDir, { recursive: true, force: true });
  process.exit(code);
};

for await (const line of readline.createInterface({ input: process.stdin })) {
  const command = JSON.parse(line);
  try {
    if (command.type === 'offer') {
      send({ type: 'answer', sdp: await tab.evaluate((sdp) => window.acceptOffer(sdp), command.sdp) });
    } else if (command.type === 'candidate') {
      await tab.evaluate((c) => window.addCandidate(c), command);
    } else if (command.type === 'stats') {
      send({ type: 'stats', audioPacketsReceived: await tab.evaluate(() => window.audioPacketsReceived()) });
    } else if (command.type === 'quit') {
      await finish(0);
    }
  } catch (error) {
    send({ type: 'error', message: String(error) });
  }
}
await finish(0);
