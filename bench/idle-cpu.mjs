// Idle CPU of the whole process tree (the program and every engine process under it) over 20 s,
// with each of its windows showing in turn, beside one plain engine view of the same web build.
// Started by bench/idle-cpu.sh; needs the WebSocket client of `node --experimental-websocket`.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { evaluate, pageWhere, sleep, targets, until } from '../tools/engine-pages.mjs';

const build = resolve(process.argv[2] ?? 'build-bench');
const SAMPLE_S = Number(process.env.IDLE_SAMPLE_S ?? 20);
const SETTLE_MS = 10_000;
const GOAL_PERCENT = 1;
const GOAL_RATIO = 2;
const TICKS_PER_S = 100;

/** CPU ticks (user + system, with reaped children) of `root` and all its descendants. */
function treeTicks(root) {
  const parent = new Map();
  const ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue; // gone between the listing and the read
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(name), Number(fields[1]));
    ticks.set(Number(name), Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]));
  }
  let total = 0;
  for (const [pid, spent] of ticks) {
    for (let at = pid, depth = 0; at > 1 && depth < 64; at = parent.get(at) ?? 0, depth += 1) {
      if (at === root) {
        total += spent;
        break;
      }
    }
  }
  return total;
}

/** Percent of one core that the tree spends over the sample. */
async function sampleTree(root) {
  const before = treeTicks(root);
  const started = process.hrtime.bigint();
  await sleep(SAMPLE_S * 1000);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  return ((treeTicks(root) - before) / TICKS_PER_S / seconds) * 100;
}

function start(command, args, env) {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => {
    errors = (errors + chunk).slice(-4000);
  });
  child.lastErrors = () => errors;
  return child;
}

async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((done) => child.once('exit', done));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
  await gone;
  clearTimeout(timer);
}

const SIGN_IN = `(async () => {
  const wait = async (find) => { for (let i = 0; i < 200; i += 1) { const found = find(); if (found) return found; await new Promise((r) => setTimeout(r, 50)); } throw new Error('not found'); };
  const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
  const field = (text) => [...document.querySelectorAll('label')].find((l) => l.textContent.includes(text))?.control;
  const type = (input, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  (await wait(() => button('Войти по почте'))).click();
  type(await wait(() => field('Логин или почта')), 'alice@example.test');
  type(await wait(() => field('Пароль')), 'пароль-алисы');
  (await wait(() => button('Войти'))).click();
  return true;
})()`;

async function measureProgram(origin, port) {
  const home = mkdtempSync(join(tmpdir(), 'quorin-idle-'));
  const program = start(join(build, 'quorin'), [], {
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CONFIG_HOME: join(home, 'config'),
    QUORIN_SERVICE_ORIGIN: origin,
    QUORIN_LOGIN_ORIGIN: origin,
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
  });
  const rows = [];
  try {
    const login = await pageWhere(program, port, 'the sign-in window', async (target) =>
      target.url.startsWith(origin) && (await evaluate(target, `document.visibilityState === 'visible' && !!document.querySelector('.login-panel')`)));
    await sleep(SETTLE_MS);
    rows.push({ name: 'sign-in window', percent: await sampleTree(program.pid) });

    await evaluate(login, SIGN_IN);
    const main = await pageWhere(program, port, 'the signed-in main window', async (target) =>
      target.url.startsWith('quorin:') && (await evaluate(target, `document.visibilityState === 'visible' && !!document.querySelector('.app-shell-bar')`)));
    await until('the sign-in window to close', async () => !(await targets(port)).some((target) => target.url.startsWith(origin)), program);
    await sleep(SETTLE_MS);
    rows.push({ name: 'main window, signed in', percent: await sampleTree(program.pid) });

    await evaluate(main, `window.__QUORIN_INTERNALS__.emit('ui-offline'), true`);
    await pageWhere(program, port, 'the offline window', async (target) =>
      target.url.includes('offline.html') && (await evaluate(target, `document.visibilityState === 'visible'`)));
    await sleep(SETTLE_MS);
    rows.push({ name: 'offline window', percent: await sampleTree(program.pid) });
  } catch (error) {
    throw new Error(`${error.message}\n${program.lastErrors()}`);
  } finally {
    await stop(program);
    rmSync(home, { recursive: true, force: true });
  }
  return rows;
}

async function measureBarePage(origin, port) {
  const page = start(join(build, 'bench', 'bare_page'), [`${origin}/login`], { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` });
  try {
    await pageWhere(page, port, 'the plain page', (target) => evaluate(target, `!!document.querySelector('.login-panel')`));
    await sleep(SETTLE_MS);
    return { name: 'plain engine page', percent: await sampleTree(page.pid) };
  } finally {
    await stop(page);
  }
}

async function startStandIn() {
  const stand = spawn('node', [join(import.meta.dirname, '../tools/stand-service/src/main.js'), '--port', '0', '--web', join(build, 'web')], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const origin = await new Promise((done, fail) => {
    stand.stdout.once('data', (line) => done(String(line).trim()));
    stand.once('exit', () => fail(new Error('the stand-in did not start')));
  });
  return { stand, origin };
}

const { stand, origin } = await startStandIn();
const debugPort = 20000 + (process.pid % 20000);
try {
  const bare = await measureBarePage(origin, debugPort);
  const rows = await measureProgram(origin, debugPort + 1);
  console.log(`Idle CPU of the process tree over ${SAMPLE_S} s, % of one core (goal: <= ${GOAL_PERCENT} % and <= ${GOAL_RATIO}x the plain page)`);
  console.log(`  ${bare.name.padEnd(30)} ${bare.percent.toFixed(2).padStart(7)} %`);
  let met = true;
  for (const row of rows) {
    // A plain page that spent nothing still allows the smallest step the clock can show.
    const ok = row.percent <= GOAL_PERCENT && row.percent <= GOAL_RATIO * Math.max(bare.percent, 100 / TICKS_PER_S / SAMPLE_S);
    met &&= ok;
    console.log(`  ${row.name.padEnd(30)} ${row.percent.toFixed(2).padStart(7)} %  ${ok ? 'within goal' : 'OVER GOAL'}`);
  }
  process.exitCode = met ? 0 : 1;
} finally {
  await stop(stand);
}
