// CI's start check: `make run` as a user has it (tools/run-app.sh with its stand-ins and settings,
// nothing set up behind its back), under Xvfb with a window manager, walked the way a user clicks
// (tools/walk/roads.mjs): first in the program itself, then in a plain Chromium against the same
// stand-ins; then the program is quit as a desktop session does (SIGTERM) and must end cleanly. The
// room's test peer joins the lounge's room beside the user. A throwaway home keeps it apart from
// the user's own data and from a copy already running. Run with `node --experimental-websocket`.
//   node --experimental-websocket tools/smoke-start.mjs BUILD
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { evaluate, pageWhere, until } from './engine-pages.mjs';
import { pcmWav } from './sfx/pcmWav.mjs';
import { writeCameraFile, writeOwnBackground } from './walk/cameraPicture.mjs';
import { joinPeer, PAGE_ATTRIBUTES } from './walk/peer.mjs';
import { ALICE, LOUNGE_ROOM, StepFailure, walkRoads } from './walk/roads.mjs';

const build = process.argv[2] ?? 'build-release';
// Pictures of a page whose step failed, kept after the run.
const shots = resolve(build, 'smoke-shots');
// A hang fails the run instead of holding the machine; the walks take a few minutes.
const LIMIT_MS = 15 * 60_000;
const START_MS = 180_000;
const MIC_HZ = 440;
const PEER_HZ = 1000;
const PEER = 'walk-peer';

async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

/** The program's own process in the session of `leader` (the engine's helpers have other names). */
function programPid(leader) {
  return Number(execFileSync('pgrep', ['-x', '-s', String(leader), 'quorin'], { encoding: 'utf8' }).trim().split('\n')[0]);
}

function tail(child, limit = 3000) {
  let text = '';
  child.stderr?.on('data', (chunk) => {
    text = (text + chunk).slice(-limit);
  });
  return () => text;
}

// A display of its own with a window manager, as a desktop has: windows get placed and focused.
async function startDisplay(env) {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  const number = await new Promise((done, fail) => {
    xvfb.stdio[3].once('data', (chunk) => done(String(chunk).trim()));
    xvfb.once('exit', (code) => fail(new Error(`Xvfb ended with ${code} before it had a display`)));
  });
  const display = `:${number}`;
  const wm = spawn('openbox', [], { env: { ...env, DISPLAY: display }, stdio: 'ignore' });
  return { display, stop: () => [wm, xvfb].forEach((child) => child.kill('SIGTERM')) };
}

/** Calls on the media room's admin interface, with the token of its first line. */
function roomAdmin(line) {
  const call = async (path, body) => {
    const answer = await fetch(`${line.admin}/${path}`, { method: body ? 'POST' : 'GET', headers: { 'x-admin-token': line.adminToken }, ...(body ? { body: JSON.stringify(body) } : {}) });
    if (!answer.ok) throw new Error(`the room's ${path}: ${answer.status} ${await answer.text()}`);
    return answer.json();
  };
  return { state: () => call('state'), token: async (body) => (await call('token', body)).token };
}

const home = mkdtempSync(join(tmpdir(), 'quorin-smoke-'));
mkdirSync(shots, { recursive: true });
const wav = join(home, 'a440.wav');
// Ten seconds of the microphone's tone; the engine's fake capture loops it.
writeFileSync(wav, pcmWav(48_000, 480_000, (i) => Math.sin((2 * Math.PI * MIC_HZ * i) / 48_000) * 0.4 * 32767));
// The camera shows the walk's person; an own background for it to choose.
const cameraFile = join(home, 'camera.y4m');
writeCameraFile(cameraFile);
const ownBackground = join(home, 'own-background.png');
writeOwnBackground(ownBackground);
const fakeMedia = ['--use-fake-ui-for-media-stream', `--use-file-for-fake-audio-capture=${wav}`, `--use-file-for-fake-video-capture=${cameraFile}`, '--autoplay-policy=no-user-gesture-required'];
const port = await freePort();
const env = {
  ...process.env,
  HOME: home,
  XDG_DATA_HOME: join(home, 'data'),
  XDG_CONFIG_HOME: join(home, 'config'),
  XDG_CACHE_HOME: join(home, 'cache'),
  TMPDIR: home,
  QUORIN_STAND_PORT: '0',
  QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
  QTWEBENGINE_CHROMIUM_FLAGS: [process.env.QTWEBENGINE_CHROMIUM_FLAGS, '--use-fake-device-for-media-stream', ...fakeMedia].filter(Boolean).join(' '),
  // A desktop without a session bus, as run-app.sh sets under its own virtual display.
  DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/quorin-bus',
};
const screen = await startDisplay(env);
env.DISPLAY = screen.display;

// Its own session, so that the program is found in it and a hang is ended with everything under it.
const app = spawn(resolve(import.meta.dirname, 'run-app.sh'), [build], { env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
const appErrors = tail(app);
let origin = null;
app.stdout.on('data', (chunk) => {
  process.stdout.write(chunk);
  origin ??= /Сервис-заглушка: (\S+)/.exec(String(chunk))?.[1] ?? null;
});
const exited = new Promise((done) => app.once('exit', (code, signal) => done({ code, signal })));
let browser = null;
let peer = null;
function endAll() {
  try {
    process.kill(-app.pid, 'SIGKILL');
  } catch {
    // the session is gone already
  }
  browser?.kill('SIGKILL');
}
const hang = setTimeout(endAll, LIMIT_MS);
const failures = [];
const log = (line) => console.log(line);

try {
  await until('the stand-in of the service (run-app.sh\'s line «Сервис-заглушка»)', async () => origin, app, START_MS);
  const line = await until('the media room\'s first line (run-app.sh\'s «Медиакомната-заглушка»)', async () => JSON.parse(readFileSync(join(home, `quorin-run-room.${app.pid}.json`), 'utf8').split('\n')[0]), app, START_MS);
  const room = roomAdmin(line);
  peer = await joinPeer(line.ws, await room.token({ identity: PEER, room: LOUNGE_ROOM, attributes: PAGE_ATTRIBUTES }), PEER, PEER_HZ);
  const walk = async (engine, pages, share) => {
    peer.forget();
    try {
      await walkRoads({ engine, pages, room, peer, toneHz: MIC_HZ, peerHz: PEER_HZ, share, camera: { ownBackground }, shots, log });
    } catch (error) {
      if (!(error instanceof StepFailure)) throw error;
      // Said at once as well: what comes after a failed step may hang until the run's limit.
      console.error(error.message);
      failures.push(error.message);
    }
  };

  const onPage = (what, test) => pageWhere(app, port, what, test, START_MS);
  await walk(
    'the program',
    {
      login: () => onPage('the login window', async (t) => t.url.startsWith(origin) && (await evaluate(t, `!!document.querySelector('.login-panel')`))),
      main: () => onPage('the main page, signed in', async (t) => t.url.startsWith('quorin://') && (await evaluate(t, `!!document.querySelector('.app-shell-bar')`))),
    },
    { picker: true, identity: `${ALICE}~v`, codec: 'H264' },
  );

  const browserPort = await freePort();
  browser = spawn(
    '/usr/bin/chromium',
    [
      `--remote-debugging-port=${browserPort}`,
      `--user-data-dir=${join(home, 'chromium')}`,
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-background-networking',
      '--window-size=1200,820',
      '--use-fake-device-for-media-stream=display-media-type=monitor',
      ...fakeMedia,
      // Chromium refuses Mesa's software GL, the only GL of a machine without a graphics card, and
      // with it WebGL2: the camera's backgrounds need it.
      '--ignore-gpu-blocklist',
      // The room's certificate is its own; the room cannot resolve the browser's mDNS host names.
      '--ignore-certificate-errors',
      '--disable-features=WebRtcHideLocalIpsWithMdns',
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      `${origin}/login`,
    ],
    { env, stdio: ['ignore', 'ignore', 'pipe'] },
  );
  const browserErrors = tail(browser);
  const inBrowser = (what, test) =>
    pageWhere(browser, browserPort, what, test, START_MS).catch((error) => {
      throw new Error(`${error.message}\n--- Chromium's last output ---\n${browserErrors()}`);
    });
  await walk(
    'Chromium',
    {
      login: () => inBrowser('the sign-in page', async (t) => t.url.startsWith(origin) && (await evaluate(t, `!!document.querySelector('.login-panel')`))),
      main: () => inBrowser('the client, signed in', async (t) => t.url.startsWith(origin) && (await evaluate(t, `!!document.querySelector('.app-shell-bar')`))),
    },
    { picker: false, identity: ALICE, codec: null },
  );
  browser.kill('SIGTERM');

  const program = await until('the program process', async () => programPid(app.pid), app);
  process.kill(program, 'SIGTERM');
  const { code, signal } = await exited;
  if (code !== 0) failures.push(`quit: the program ended with ${signal ?? `exit code ${code}`} after SIGTERM`);
  else console.log('Программа завершилась чисто.');
} catch (error) {
  failures.push(error.message);
} finally {
  endAll();
  await peer?.close().catch(() => undefined);
  screen.stop();
  clearTimeout(hang);
  rmSync(home, { recursive: true, force: true });
}
if (failures.length > 0) {
  console.error(`${failures.join('\n')}\n--- the program's last output ---\n${appErrors()}`);
  process.exitCode = 1;
} else {
  console.log('Дороги пройдены: в программе и в Chromium.');
}
// The native SDK's runtime may hold the loop open after its room is gone.
process.exit();
