// CPU of the desktop program's whole process tree (the program and every engine process under it;
// the stand-ins it starts are left out) over a 2-minute call (VOICE_ENGINES_SAMPLE_S) after 10 s
// of flowing, with the native session carrying the sound beside the same call on the page's own
// engine ("quoval_native_voice" "0"). VOICE_ENGINES_RUNS runs of each (3 unless told), alternating
// which goes first. Goal: native <= 1.0x the page engine, the medians compared. Prints each run, the
// split over the processes and the program's busiest threads. Started by bench/voice-engines.sh.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { TICKS_PER_S, median } from './processTree.mjs';

const build = resolve(process.argv[2] ?? 'build-bench');
const RUNS = Number(process.env.VOICE_ENGINES_RUNS ?? 3);
const SAMPLE_S = Number(process.env.VOICE_ENGINES_SAMPLE_S ?? 120);
const SETTLE_MS = 10_000;
const GOAL_RATIO = 1.0;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function readStat(path) {
  try {
    const stat = readFileSync(path, 'utf8');
    const open = stat.indexOf('(');
    const close = stat.lastIndexOf(')');
    const fields = stat.slice(close + 2).split(' ');
    return {
      name: stat.slice(open + 1, close),
      parent: Number(fields[1]),
      ticks: Number(fields[11]) + Number(fields[12]),
      reaped: Number(fields[13]) + Number(fields[14]),
    };
  } catch {
    return null; // gone between the listing and the read
  }
}

// What an engine process does, from its command line: "renderer", "gpu-process", "utility audio" …
function kindOf(pid, root) {
  if (pid === root) return 'program';
  try {
    // The engine rewrites its processes' titles, so the arguments may be joined by spaces.
    const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
    const type = args.find((arg) => arg.startsWith('--type='))?.slice(7) ?? 'other';
    const sub = args.find((arg) => arg.startsWith('--utility-sub-type='))?.slice(19).split('.').at(-2);
    return sub ? `${type} ${sub}` : type;
  } catch {
    return 'other';
  }
}

/**
 * The tree's processes with their CPU ticks (own and reaped children's), and the root's threads by
 * name; a subtree under a node process (the stand-ins) is left out.
 */
function snapshot(root) {
  const stats = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = readStat(`/proc/${name}/stat`);
    if (stat) stats.set(Number(name), stat);
  }
  const processes = new Map();
  for (const [pid, stat] of stats) {
    let inside = false;
    for (let at = pid, depth = 0; at > 1 && depth < 64; at = stats.get(at)?.parent ?? 0, depth += 1) {
      if (stats.get(at)?.name === 'node') break;
      if (at === root) {
        inside = true;
        break;
      }
    }
    if (!inside) continue;
    processes.set(pid, { kind: kindOf(pid, root), ticks: stat.ticks + stat.reaped });
  }
  const threads = new Map();
  for (const task of readdirSync(`/proc/${root}/task`)) {
    const stat = readStat(`/proc/${root}/task/${task}/stat`);
    if (stat) threads.set(Number(task), stat);
  }
  return { processes, threads };
}

/** Percent of one core over the window: the whole tree, each kind of process, the root's thread groups. */
function between(before, after, seconds) {
  const percent = (ticks) => (ticks / TICKS_PER_S / seconds) * 100;
  const kinds = {};
  let total = 0;
  for (const [pid, end] of after.processes) {
    const spent = end.ticks - (before.processes.get(pid)?.ticks ?? 0);
    total += spent;
    kinds[end.kind] = (kinds[end.kind] ?? 0) + spent;
  }
  const threads = {};
  for (const [tid, end] of after.threads) {
    const group = end.name.replace(/[\d\s]+$/, '') || 'unnamed';
    threads[group] = (threads[group] ?? 0) + end.ticks - (before.threads.get(tid)?.ticks ?? 0);
  }
  const toPercent = (table) => Object.fromEntries(Object.entries(table).map(([name, ticks]) => [name, percent(ticks)]));
  return { percent: percent(total), kinds: toPercent(kinds), threads: toPercent(threads) };
}

/** One call in a fresh program: the tree's CPU over the sample once the call flows both ways. */
async function measure(engine) {
  const program = spawn(join(build, 'bench', 'voice_program'), [engine], { stdio: ['pipe', 'pipe', 'pipe'] });
  let errors = '';
  program.stderr.on('data', (chunk) => {
    errors = (errors + chunk).slice(-6000);
  });
  const lines = createInterface({ input: program.stdout });
  const exited = new Promise((done) => program.once('exit', done));
  const nextLine = () =>
    Promise.race([
      new Promise((done) => lines.once('line', done)),
      exited.then((code) => {
        throw new Error(`${engine}: the program ended (${code}) before the call flowed\n${errors}`);
      }),
    ]);
  try {
    const first = await nextLine();
    if (first !== 'flowing') throw new Error(`${engine}: ${first}\n${errors}`);
    await sleep(SETTLE_MS);
    const before = snapshot(program.pid);
    const started = process.hrtime.bigint();
    await sleep(SAMPLE_S * 1000);
    const after = snapshot(program.pid);
    const figures = between(before, after, Number(process.hrtime.bigint() - started) / 1e9);
    program.stdin.write('done\n');
    const last = await nextLine();
    if (last !== 'still flowing') throw new Error(`${engine}: after the sample the call ${last}\n${errors}`);
    return figures;
  } finally {
    const timer = setTimeout(() => program.kill('SIGKILL'), 60_000);
    program.stdin.end();
    await exited;
    clearTimeout(timer);
  }
}

/** The median of each name's figures over the runs, the largest first. */
function medianTable(tables, limit) {
  const names = new Set(tables.flatMap((table) => Object.keys(table)));
  return [...names]
    .map((name) => [name, median(tables.map((table) => table[name] ?? 0))])
    .sort((a, b) => b[1] - a[1])
    .slice(0, limit);
}

const runs = { native: [], page: [] };
for (let run = 0; run < RUNS; run += 1) {
  const order = run % 2 ? ['page', 'native'] : ['native', 'page'];
  for (const engine of order) {
    const figures = await measure(engine);
    runs[engine].push(figures);
    console.log(`  run ${run + 1} ${engine.padEnd(6)} ${figures.percent.toFixed(1).padStart(6)} %  load ${readFileSync('/proc/loadavg', 'utf8').split(' ')[0]}`);
  }
}

const native = median(runs.native.map((figures) => figures.percent));
const page = median(runs.page.map((figures) => figures.percent));
const ratio = native / page;
const met = ratio <= GOAL_RATIO;
console.log(
  `CPU of the program's process tree over a ${SAMPLE_S} s call, % of one core, median of ${RUNS} alternating runs (goal: native <= ${GOAL_RATIO}x the page engine)`,
);
console.log(`  native voice   ${native.toFixed(1).padStart(6)} %  (${runs.native.map((f) => f.percent.toFixed(1)).join(', ')})`);
console.log(`  page engine    ${page.toFixed(1).padStart(6)} %  (${runs.page.map((f) => f.percent.toFixed(1)).join(', ')})`);
console.log(`  ${ratio.toFixed(2)}x the page engine, ${met ? 'within goal' : 'OVER GOAL'}`);
for (const engine of ['native', 'page']) {
  console.log(`Where the time goes, ${engine}: by process, %`);
  for (const [name, value] of medianTable(runs[engine].map((figures) => figures.kinds), 12)) {
    console.log(`    ${name.padEnd(28)} ${value.toFixed(1).padStart(6)}`);
  }
  console.log(`  the program's busiest threads, %`);
  for (const [name, value] of medianTable(runs[engine].map((figures) => figures.threads), 10)) {
    console.log(`    ${name.padEnd(28)} ${value.toFixed(1).padStart(6)}`);
  }
}
