// The page benchmarks' local media room with its admin calls, the stand-in service granting it,
// and the bare page beside them: livekit-client's own bundle on an otherwise empty local origin.
import { spawn } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { rm } from 'node:fs/promises';
import { startStandService } from '../tools/stand-service/src/server.js';
import { launchBrowser } from './signedInPage.mjs';

// Where the benchmarks call: alice, the seeded server's general channel and its lounge's room.
export const ALICE = '76561198000000001';
export const GUILD = '910000000000000001';
export const GENERAL = '912000000000000001';
export const ROOM = 'ch_912000000000000004';

async function startBenchRoom() {
  const child = spawn(process.execPath, ['tools/stand-room/src/main.js'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const room = JSON.parse(await new Promise((done) => createInterface({ input: child.stdout }).once('line', done)));
  const admin = async (path, body) => {
    const response = await fetch(`${room.admin}${path}`, { method: body ? 'POST' : 'GET', headers: { 'x-admin-token': room.adminToken, 'content-type': 'application/json' }, ...(body ? { body: JSON.stringify(body) } : {}) });
    if (!response.ok) throw new Error(`stand-room ${path}: ${response.status}`);
    return response.json();
  };
  return { room, admin, stop: () => child.kill() };
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** Resolves once the room reports `identity`'s microphone arriving in the benchmarks' room. */
export async function micArrives(admin, identity) {
  for (;;) {
    const state = await admin('/state');
    const person = state.rooms.find((entry) => entry.name === ROOM)?.participants.find((participant) => participant.identity === identity);
    if (person?.tracks.some((track) => track.source === 'microphone' && track.receiving)) return;
    await sleep(10);
  }
}

/**
 * Starts the bare page's call on `bare` (livekit-client's own bundle loaded) as `identity`, playing
 * what it hears as the page does; does not wait for it. Answers when it started, after the token.
 */
export async function startBareCall(bare, admin, room, identity) {
  const { token } = await admin('/token', { identity, room: ROOM, canPublish: true });
  const started = performance.now();
  void bare.evaluate(
    async ({ url, token }) => {
      const { Room, createLocalAudioTrack, Track } = window.LivekitClient;
      window.benchRoom = new Room();
      window.benchRoom.on('trackSubscribed', (track) => track.kind === 'audio' && document.body.append(track.attach()));
      await window.benchRoom.connect(url, token);
      await window.benchRoom.localParticipant.publishTrack(await createLocalAudioTrack(), { source: Track.Source.Microphone });
    },
    { url: room.ws, token },
  );
  return started;
}

/** The stand-in service on `webRoot` whose voice grants name the room. */
async function startGrantingService(webRoot, dataDir, room) {
  const service = await startStandService({ webRoot, dataDir, livedIn: true });
  service.state.config.voiceRoom = { url: room.ws, apiKey: room.apiKey, apiSecret: room.apiSecret };
  return service;
}

/** livekit-client's own bundle on an otherwise empty local origin. */
export async function serveBarePage() {
  const sdk = await readFile(join(dirname(createRequire(resolve('web/package.json')).resolve('livekit-client')), 'livekit-client.umd.js'), 'utf8');
  const server = createServer((req, res) => {
    if (req.url === '/sdk.js') return res.writeHead(200, { 'content-type': 'text/javascript' }).end(sdk);
    res.writeHead(200, { 'content-type': 'text/html' }).end('<!doctype html><script src="/sdk.js"></script>');
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { origin: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

/**
 * Everything a page benchmark runs on, on the browser profile folder `profile` with Chromium's
 * `browserArgs`; `close` ends it all and removes the folder. `serveAlso(root)` starts one more
 * stand-in on the same room for another build of the page (an earlier one, measured beside).
 */
export async function startPageBench(webRoot, profile, browserArgs) {
  const { room, admin, stop } = await startBenchRoom();
  const barePage = await serveBarePage();
  const service = await startGrantingService(webRoot, join(profile, 'stand'), room);
  const context = await launchBrowser(profile, browserArgs);
  const others = [];
  return {
    room,
    admin,
    service,
    context,
    bareOrigin: barePage.origin,
    async serveAlso(root) {
      const other = await startGrantingService(resolve(root), join(profile, `stand-${others.length + 1}`), room);
      others.push(other);
      return other;
    },
    async close() {
      await context.close();
      for (const other of others) await other.close();
      await service.close();
      barePage.close();
      stop();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
