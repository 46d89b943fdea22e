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
 * `browserArgs`; `close` ends it all and removes the folder.
 */
export async function startPageBench(webRoot, profile, browserArgs) {
  const { room, admin, stop } = await startBenchRoom();
  const barePage = await serveBarePage();
  const service = await startGrantingService(webRoot, join(profile, 'stand'), room);
  const context = await launchBrowser(profile, browserArgs);
  return {
    room,
    admin,
    service,
    context,
    bareOrigin: barePage.origin,
    async close() {
      await context.close();
      await service.close();
      barePage.close();
      stop();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
