// Where a call on the page's own engine spends the renderer's time, beside a bare livekit-client
// page in the same local media room: the CPU of every browser thread over the call by process kind
// and thread name, then the page's main thread by task kind and by JavaScript function (sampling
// profiler), and its workers' functions. Run by hand after a web build:
// node bench/web-voice-profile.mjs [WEB_ROOT]   (SAMPLE_SECONDS tunes the windows)
import { readdirSync, readFileSync } from 'node:fs';
import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pcmWav } from '../tools/sfx/pcmWav.mjs';
import { ALICE, GENERAL, GUILD, ROOM, micArrives as micArrivesIn, startBareCall, startPageBench } from './benchRoom.mjs';
import { browserProcesses } from './processTree.mjs';
import { signIn } from './signedInPage.mjs';

const webRoot = resolve(process.argv[2] ?? 'build/web');
const SAMPLE_SECONDS = Number(process.env.SAMPLE_SECONDS ?? 30);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** Run time in seconds of every thread of the browser on `profile`, keyed "kind/thread". */
function threadSeconds(profile) {
  const seconds = new Map();
  for (const [pid, { kind }] of browserProcesses(profile)) {
    try {
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        const name = readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim().replace(/\d+$/, '#');
        const ns = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
        const key = `${kind}/${name}`;
        seconds.set(`${key}@${pid}:${tid}`, { key, s: ns / 1e9 });
      }
    } catch {
      // ended meanwhile
    }
  }
  return seconds;
}

async function threadsOver(profile, seconds) {
  const before = threadSeconds(profile);
  await sleep(seconds * 1000);
  const after = threadSeconds(profile);
  const sums = new Map();
  for (const [id, { key, s }] of after) sums.set(key, (sums.get(key) ?? 0) + s - (before.get(id)?.s ?? 0));
  return sums;
}

function printThreads(label, sums, seconds) {
  const total = [...sums.values()].reduce((a, b) => a + b, 0);
  console.log(`${label}: ${(total / seconds).toFixed(3)} CPU-s/s`);
  for (const [key, s] of [...sums].sort((a, b) => b[1] - a[1]).slice(0, 18)) console.log(`  ${key.padEnd(44)} ${(s / seconds).toFixed(4)}`);
}

/**
 * The V8 sampling profiler's chunks in a trace, per thread: self time by function and inclusive
 * time by function (each function once per sample).
 */
function printSamples(events, threads) {
  const profiles = new Map();
  for (const e of events) {
    if (e.name === 'Profile') profiles.set(`${e.pid}:${e.id}`, { thread: threads.get(`${e.pid}:${e.tid}`) ?? `tid ${e.tid}`, nodes: new Map(), samples: [], deltas: [] });
    if (e.name !== 'ProfileChunk') continue;
    const profile = profiles.get(`${e.pid}:${e.id}`);
    if (!profile) continue;
    const { cpuProfile, timeDeltas } = e.args.data;
    for (const node of cpuProfile?.nodes ?? []) profile.nodes.set(node.id, node);
    profile.samples.push(...(cpuProfile?.samples ?? []));
    profile.deltas.push(...(timeDeltas ?? []));
  }
  for (const profile of profiles.values()) {
    const self = new Map();
    const total = new Map();
    let busy = 0;
    profile.samples.forEach((id, index) => {
      const ms = (profile.deltas[index + 1] ?? profile.deltas[index] ?? 0) / 1000;
      const frameKey = (node) => {
        const { functionName, url, lineNumber } = node.callFrame;
        return `${functionName || '(anonymous)'} ${(url ?? '').split('/').at(-1)}:${(lineNumber ?? -1) + 1}`;
      };
      const node = profile.nodes.get(id);
      if (!node) return;
      const key = frameKey(node);
      if (key.startsWith('(idle)') || key.startsWith('(program)')) return;
      busy += ms;
      self.set(key, (self.get(key) ?? 0) + ms);
      const seen = new Set();
      for (let at = node; at; at = profile.nodes.get(at.parent)) {
        const k = frameKey(at);
        if (seen.has(k)) continue;
        seen.add(k);
        total.set(k, (total.get(k) ?? 0) + ms);
      }
    });
    if (busy < 5) continue;
    console.log(`samples of ${profile.thread}: ${busy.toFixed(0)} ms busy; self ms:`);
    for (const [key, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(`  ${key.slice(0, 90).padEnd(90)} ${ms.toFixed(0).padStart(6)}`);
    console.log('  inclusive ms:');
    for (const [key, ms] of [...total].sort((a, b) => b[1] - a[1]).slice(0, 30)) console.log(`  ${key.slice(0, 90).padEnd(90)} ${ms.toFixed(0).padStart(6)}`);
  }
}

/** Main-thread trace events over `seconds`: time by event name and the busiest timers and frames. */
async function traceMain(context, page, seconds) {
  const session = await context.newCDPSession(page);
  const events = [];
  session.on('Tracing.dataCollected', ({ value }) => events.push(...value));
  await session.send('Tracing.start', { categories: 'devtools.timeline,disabled-by-default-devtools.timeline,disabled-by-default-v8.cpu_profiler', transferMode: 'ReportEvents' });
  await sleep(seconds * 1000);
  const complete = new Promise((done) => session.once('Tracing.tracingComplete', done));
  await session.send('Tracing.end');
  await complete;
  await session.detach();
  if (process.env.TRACE_OUT) await writeFile(process.env.TRACE_OUT, JSON.stringify(events));
  const threads = new Map(events.filter((e) => e.name === 'thread_name').map((e) => [`${e.pid}:${e.tid}`, e.args?.name]));
  const byName = new Map();
  const count = new Map();
  const byCallback = new Map();
  for (const e of events) {
    if (e.ph !== 'X' || !e.dur) continue;
    const thread = threads.get(`${e.pid}:${e.tid}`) ?? '?';
    const key = `${thread} ${e.name}`;
    const cpu = (e.tdur ?? e.dur) / 1000;
    byName.set(key, (byName.get(key) ?? 0) + cpu);
    count.set(key, (count.get(key) ?? 0) + 1);
    const data = e.args?.data;
    if (thread === 'CrRendererMain' && data && (e.name === 'FunctionCall' || e.name === 'TimerFire' || e.name === 'FireAnimationFrame' || e.name === 'EventDispatch')) {
      const where = data.functionName || data.type || data.timerId || data.id || '';
      const k = `${e.name} ${where} ${(data.url ?? '').split('/').at(-1)}:${data.lineNumber ?? ''}`;
      const entry = byCallback.get(k) ?? { ms: 0, n: 0 };
      entry.ms += cpu;
      entry.n += 1;
      byCallback.set(k, entry);
    }
  }
  console.log(`trace over ${seconds} s, thread-CPU ms by event (X events, nested ones counted inside their parents too):`);
  for (const [key, ms] of [...byName].sort((a, b) => b[1] - a[1]).slice(0, 30)) console.log(`  ${key.padEnd(56)} ${ms.toFixed(0).padStart(7)} ms  ×${count.get(key)}`);
  printSamples(events, threads);
  console.log('main-thread callbacks:');
  for (const [key, { ms, n }] of [...byCallback].sort((a, b) => b[1].ms - a[1].ms).slice(0, 25)) console.log(`  ${key.slice(0, 80).padEnd(80)} ${ms.toFixed(0).padStart(6)} ms ×${n}`);
}

const profileDir = await mkdtemp(join(tmpdir(), 'quorin-bench-voice-profile-'));
const tone = join(profileDir, 'a440.wav');
await writeFile(tone, pcmWav(48000, 480000, (i) => Math.sin((2 * Math.PI * 440 * i) / 48000) * 0.4 * 32767));
const { room, admin, service, context, bareOrigin, close } = await startPageBench(webRoot, profileDir, ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${tone}`, '--autoplay-policy=no-user-gesture-required']);

const micArrives = (identity) => micArrivesIn(admin, identity);

try {
  await admin('/virtual', { room: ROOM, identity: 'tone-player', toneHz: 1000 });
  const page = await signIn(context, service.origin);
  // What the page logs during the call, counted by line (digits blanked): heals and restarts show here.
  const logged = new Map();
  page.on('console', (message) => {
    const line = `${message.type()} ${message.text().slice(0, 110).replace(/\d+/g, '#')}`;
    logged.set(line, (logged.get(line) ?? 0) + 1);
  });
  await page.goto(`${service.origin}/channels/${GUILD}/${GENERAL}`);
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await page.locator('.channel-row .channel-name', { hasText: 'Гостиная' }).waitFor();

  await page.evaluate(() => {
    const row = [...document.querySelectorAll('.channel-row')].find((item) => item.querySelector('.channel-name')?.textContent?.trim() === 'Гостиная');
    row?.querySelector('.channel')?.click();
  });
  await micArrives(ALICE);
  await sleep(5000);
  printThreads('page in a call, threads', await threadsOver(profileDir, SAMPLE_SECONDS), SAMPLE_SECONDS);

  await traceMain(context, page, Math.min(SAMPLE_SECONDS, 15));

  console.log('the page logged meanwhile:');
  for (const [line, count] of [...logged].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(`  ×${count} ${line}`);
  await page.evaluate(() => window.__quoval.voice.useVoice.getState().leave({ by: 'button' }));
  await page.goto('about:blank');
  const bare = await context.newPage();
  await bare.goto(bareOrigin);
  await bare.waitForFunction(() => typeof window.LivekitClient === 'object');
  await startBareCall(bare, admin, room, 'bare-1');
  await micArrives('bare-1');
  await sleep(5000);
  printThreads('bare livekit-client in a call, threads', await threadsOver(profileDir, SAMPLE_SECONDS), SAMPLE_SECONDS);
} finally {
  await close();
}
