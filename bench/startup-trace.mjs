// Where the program's start goes: one start with a saved session under the engine's tracing, read
// over its debugging endpoint from the moment it opens, and the page's main thread printed as its
// longest script, style and layout steps with the session's requests among them, in milliseconds
// from the first step of the page. Run by hand (after bench/startup-vs-bare.sh has shown the figure):
//   bench/on-display.sh node --experimental-websocket bench/startup-trace.mjs BUILD [MIN_MS]
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { evaluate, pageWhere, sleep } from '../tools/engine-pages.mjs';
import { start, startStandIn, stop } from './engineRuns.mjs';

const build = resolve(process.argv[2] ?? 'build-bench');
const shownFrom = Number(process.argv[3] ?? 8);
const port = 20000 + (process.pid % 20000);
const STEPS = new Set(['EvaluateScript', 'v8.compileModule', 'v8.evaluateModule', 'FunctionCall', 'ParseHTML', 'Layout', 'UpdateLayoutTree', 'Paint', 'MajorGC', 'MinorGC', 'FireAnimationFrame', 'TimerFire']);

const { stand, origin } = await startStandIn(join(build, 'web'));
const home = mkdtempSync(join(tmpdir(), 'quorin-trace-'));
const env = { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config'), QUORIN_SERVICE_ORIGIN: origin, QUORIN_LOGIN_ORIGIN: origin, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` };
const launch = () => start(join(build, 'quorin'), [], env);

try {
  // Signed in once, so that the traced start finds a saved session.
  const first = launch();
  const login = await pageWhere(first, port, 'the sign-in page', async (target) => target.url.startsWith(origin) && (await evaluate(target, `!!document.querySelector('.login-panel')`)));
  await evaluate(login, readFileSync(new URL('../tools/engine-sign-in.js', import.meta.url), 'utf8'));
  await pageWhere(first, port, 'the signed-in frame', async (target) => target.url.startsWith('quorin:') && (await evaluate(target, `!!document.querySelector('.app-frame .server-rail .rail-item')`)));
  await sleep(2000);
  await stop(first);

  const child = launch();
  let browser;
  while (!browser) browser = await fetch(`http://127.0.0.1:${port}/json/version`).then((answer) => answer.json(), () => sleep(5));
  const socket = new WebSocket(browser.webSocketDebuggerUrl);
  await new Promise((open) => socket.addEventListener('open', open));
  const events = [];
  const complete = new Promise((done) =>
    socket.addEventListener('message', (message) => {
      const { method, params } = JSON.parse(message.data);
      if (method === 'Tracing.dataCollected') events.push(...params.value);
      if (method === 'Tracing.tracingComplete') done();
    }),
  );
  const categories = ['devtools.timeline', 'v8', 'v8.execute', 'blink.user_timing', 'loading', 'toplevel', '__metadata'];
  socket.send(JSON.stringify({ id: 1, method: 'Tracing.start', params: { traceConfig: { includedCategories: categories }, transferMode: 'ReportEvents' } }));
  await sleep(Number(process.env.TRACE_S ?? 6) * 1000);
  socket.send(JSON.stringify({ id: 2, method: 'Tracing.end' }));
  await complete;
  await stop(child);

  const main = events.find((event) => event.ph === 'M' && event.name === 'thread_name' && event.args.name === 'CrRendererMain' && events.some((e) => e.pid === event.pid && e.args?.data?.url?.startsWith('quorin:')));
  const steps = events.filter((event) => main && event.pid === main.pid && event.tid === main.tid && event.ph === 'X');
  const start = Math.min(...steps.map((event) => event.ts));
  const at = (event) => ((event.ts - start) / 1000).toFixed(0).padStart(6);
  const totals = new Map();
  const lines = [];
  for (const event of steps) {
    if (!STEPS.has(event.name)) continue;
    totals.set(event.name, (totals.get(event.name) ?? 0) + event.dur / 1000);
    const url = event.args?.data?.url ?? '';
    if (event.dur >= shownFrom * 1000) lines.push([event.ts, `${at(event)} ${(event.dur / 1000).toFixed(1).padStart(7)}  ${event.name.padEnd(18)} ${url.replace(/^quorin:\/\/localhost/, '')}`]);
  }
  for (const event of events) {
    const url = event.name === 'ResourceSendRequest' ? event.args.data.url : '';
    if (url && !url.startsWith('quorin:')) lines.push([event.ts, `${at(event)}          request            ${url.replace(origin, '')}`]);
    if (event.cat?.includes('blink.user_timing') && event.pid === main?.pid) lines.push([event.ts, `${at(event)}          mark               ${event.name}`]);
  }
  console.log(`The page's main thread, ms from its first step (steps of ${shownFrom} ms and more):`);
  for (const [, line] of lines.sort((a, b) => a[0] - b[0])) console.log(line);
  console.log('Totals, ms:', Object.fromEntries([...totals].map(([name, ms]) => [name, Math.round(ms)])));
} finally {
  await stop(stand);
  rmSync(home, { recursive: true, force: true });
}
