// Starts the program once the way `make run` does (tools/run-app.sh, under Xvfb, against the
// stand-in), waits until its main page has loaded, then quits it as a desktop session does
// (SIGTERM) and expects a clean exit. A throwaway home keeps it apart from the user's own data
// and from a copy already running. Run with `node --experimental-websocket`.
//   node --experimental-websocket tools/smoke-start.mjs BUILD
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { evaluate, pageWhere, until } from './engine-pages.mjs';

const build = process.argv[2] ?? 'build-release';
// A hang fails the run instead of holding the machine; the start itself takes seconds.
const LIMIT_MS = 120_000;

// The main window's page from the program's own store, drawn (signed out, it shows the sign-in
// panel beside the stand-in's sign-in window).
const MAIN_PAGE_LOADED = `document.readyState === 'complete' && document.getElementById('root')?.childElementCount > 0`;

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

const home = mkdtempSync(join(tmpdir(), 'quorin-smoke-'));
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
};
delete env.DISPLAY;

// Its own session, so that the program is found in it and a hang is ended with everything under it.
const app = spawn(resolve(import.meta.dirname, 'run-app.sh'), [build], { env, detached: true, stdio: ['ignore', 'inherit', 'pipe'] });
let errors = '';
app.stderr.on('data', (chunk) => {
  errors = (errors + chunk).slice(-8000);
});
const exited = new Promise((done) => app.once('exit', (code, signal) => done({ code, signal })));
function endAll() {
  try {
    process.kill(-app.pid, 'SIGKILL');
  } catch {
    // the session is gone already
  }
}
const hang = setTimeout(endAll, LIMIT_MS);

try {
  const started = Date.now();
  const main = await pageWhere(app, port, 'the main page', async (target) => target.url.startsWith('quorin://') && (await evaluate(target, MAIN_PAGE_LOADED)), LIMIT_MS);
  console.log(`Главная страница загружена за ${((Date.now() - started) / 1000).toFixed(1)} с: ${main.url}`);
  const program = await until('the program process', async () => programPid(app.pid), app);
  process.kill(program, 'SIGTERM');
  const { code, signal } = await exited;
  if (code !== 0) throw new Error(`the program ended with ${signal ?? `exit code ${code}`} after SIGTERM`);
  console.log('Программа завершилась чисто.');
} catch (error) {
  endAll();
  console.error(`${error.message}\n--- the program's last output ---\n${errors}`);
  process.exitCode = 1;
} finally {
  clearTimeout(hang);
  rmSync(home, { recursive: true, force: true });
}
