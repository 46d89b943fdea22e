// Idle CPU of the whole process tree (the program and every engine process under it) over 60 s
// after 40 s at rest (IDLE_SAMPLE_S and IDLE_SETTLE_S change them),
// with each of its windows showing in turn, beside one plain engine view of the same web build,
// before and after it signs in to the same stand-in. IDLE_RUNS alternating runs of each (3 unless
// told), the median of each row. Started by bench/idle-cpu.sh; needs the WebSocket client of
// `node --experimental-websocket`.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { evaluate, pageWhere, sleep, targets, until } from '../tools/engine-pages.mjs';
import { median, TICKS_PER_S, treeTicks } from './processTree.mjs';
import { start, startStandIn, stop } from './engineRuns.mjs';

const build = resolve(process.argv[2] ?? 'build-bench');
// Ticks come in hundredths of a second: a minute at rest is some sixty of them at the goal's 1 %.
const SAMPLE_S = Number(process.env.IDLE_SAMPLE_S ?? 60);
// Long enough for a freshly loaded page's tail (chunks preloaded in idle time, the engine's
// background compiling and collection) to end, so that the sample is of the page at rest.
const SETTLE_MS = Number(process.env.IDLE_SETTLE_S ?? 40) * 1000;
const RUNS = Number(process.env.IDLE_RUNS ?? 3);
const GOAL_PERCENT = 1;
const GOAL_RATIO = 2;
// The signed-in main window runs the same web client as the plain page signed in; the shell may add little.
const SIGNED_IN_GOAL_RATIO = 1.2;

/**
 * Percent of one core that the tree spends over the sample, counted in ticks with the reaped
 * children's, so that a thread or process ending meanwhile takes nothing away.
 */
async function sampleTree(root) {
  const before = treeTicks(root);
  const started = process.hrtime.bigint();
  await sleep(SAMPLE_S * 1000);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const percent = ((treeTicks(root) - before) / TICKS_PER_S / seconds) * 100;
  // A tree cannot run backwards: such a figure is a miscount, never a result within the goal.
  if (percent < 0) throw new Error(`отрицательная загрузка процессора (${percent.toFixed(2)} %): подсчёт неверен`);
  return percent;
}

const SIGN_IN = readFileSync(new URL('../tools/engine-sign-in.js', import.meta.url), 'utf8');

// Whether a page is in front: without the focus it counts as in the background and pauses work.
const FOCUSED = `document.hasFocus()`;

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
    rows.push({ name: 'main window, signed in', percent: await sampleTree(program.pid), focused: await evaluate(main, FOCUSED) });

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
  const rows = [];
  try {
    const login = await pageWhere(page, port, 'the plain page', (target) => evaluate(target, `!!document.querySelector('.login-panel')`));
    await sleep(SETTLE_MS);
    rows.push({ name: 'plain engine page', percent: await sampleTree(page.pid) });

    await evaluate(login, SIGN_IN);
    const signedIn = await pageWhere(page, port, 'the plain page signed in', (target) => evaluate(target, `!!document.querySelector('.app-shell-bar')`));
    await sleep(SETTLE_MS);
    rows.push({ name: 'plain page, signed in', percent: await sampleTree(page.pid), focused: await evaluate(signedIn, FOCUSED) });
  } catch (error) {
    throw new Error(`${error.message}\n${page.lastErrors()}`);
  } finally {
    await stop(page);
  }
  return rows;
}

// Each row's percent is the median over the runs; `runs` keeps every run's figure to print.
function medianRows(runs) {
  return runs[0].map((row, n) => {
    const figures = runs.map((run) => run[n].percent);
    const unfocused = runs.filter((run) => run[n].focused === false).length;
    return { name: row.name, percent: median(figures), runs: figures, unfocused };
  });
}

// A yardstick that spent next to nothing still allows a millisecond a second.
const floorOf = (percent) => Math.max(percent, 0.1);

const show = (row, verdict = '') =>
  console.log(
    `  ${row.name.padEnd(30)} ${row.percent.toFixed(2).padStart(7)} %  (${row.runs.map((p) => p.toFixed(2)).join(', ')})${verdict}${row.unfocused ? `  WITHOUT FOCUS in ${row.unfocused} run(s)` : ''}`,
  );

const { stand, origin } = await startStandIn(join(build, 'web'));
const debugPort = 20000 + (process.pid % 20000);
try {
  const bareRuns = [];
  const programRuns = [];
  for (let run = 0; run < RUNS; run += 1) {
    bareRuns.push(await measureBarePage(origin, debugPort));
    programRuns.push(await measureProgram(origin, debugPort + 1));
  }
  const [plain, plainSignedIn] = medianRows(bareRuns);
  const rows = medianRows(programRuns);
  console.log(
    `Idle CPU of the process tree over ${SAMPLE_S} s, % of one core, median of ${RUNS} alternating runs (goal: <= ${GOAL_PERCENT} % and <= ${GOAL_RATIO}x the plain page; the signed-in main window <= ${SIGNED_IN_GOAL_RATIO}x the plain page signed in)`,
  );
  show(plain);
  show(plainSignedIn);
  let met = true;
  for (const row of rows) {
    const signedIn = row.name === 'main window, signed in';
    const ratio = row.percent / floorOf(signedIn ? plainSignedIn.percent : plain.percent);
    const ok = signedIn ? ratio <= SIGNED_IN_GOAL_RATIO : row.percent <= GOAL_PERCENT && ratio <= GOAL_RATIO;
    met &&= ok;
    show(row, `  ${ratio.toFixed(2)}x ${signedIn ? 'the plain page signed in' : 'the plain page'}, ${ok ? 'within goal' : 'OVER GOAL'}`);
  }
  process.exitCode = met ? 0 : 1;
} finally {
  await stop(stand);
}
