// A burst of 10,000 messages into the open channel through the real gateway client, in real Chromium:
// the longest main-thread task while the burst is applied (a `longtask` observer reports tasks over
// 50 ms) and how often the feed's DOM changed within one animation frame; from a trace, each
// main-thread task's own CPU time beside its wall time, which on a loaded machine also holds its waits.
import { writeFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startStandService } from '../tools/stand-service/src/server.js';
import { seedChannel } from '../tools/stand-service/src/feedSeed.js';
import { LIVED_IN_PEOPLE } from '../tools/stand-service/src/livedIn.js';
import { launchBrowser, signIn } from './signedInPage.mjs';
import { traceMainThreadTasks } from './mainThreadTasks.mjs';

const webRoot = resolve(process.argv[2] ?? 'build/web');
const CHANNEL = '912000000000000001';
const ALICE = '76561198000000001';
const BURST = Number(process.env.BURST ?? 10_000);

const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-burst-'));
const service = await startStandService({ webRoot, dataDir: join(profile, 'stand'), livedIn: true });
const context = await launchBrowser(profile);
try {
  const seeded = seedChannel(service.state, { channelId: CHANNEL, count: 200 });
  const page = await signIn(context, service.origin);
  await page.getByRole('treeitem', { name: 'Северный клуб' }).click();
  await page.locator(`#msg-${seeded.at(-1).id}`).waitFor();
  await page.waitForTimeout(1000);

  await page.evaluate(() => {
    const seen = { long: [], perFrame: [], changes: 0 };
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) seen.long.push(entry.duration);
    }).observe({ type: 'longtask' });
    // One observer call per batch of DOM changes: a React commit of the feed shows as one.
    new MutationObserver(() => (seen.changes += 1)).observe(document.querySelector('.chat-scroll'), { childList: true, subtree: true, characterData: true, attributes: true });
    const tick = () => {
      seen.perFrame.push(seen.changes);
      seen.changes = 0;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    window.__burst = seen;
  });

  const author = LIVED_IN_PEOPLE[0];
  const first = BigInt(seeded.at(-1).id) + 1000n;
  const ids = Array.from({ length: BURST }, (_, n) => String(first + BigInt(n)).padStart(17, '0'));
  // PROFILE=file.cpuprofile keeps a sampling profile of the page during the burst.
  const profiler = process.env.PROFILE ? await context.newCDPSession(page) : null;
  if (profiler) {
    await profiler.send('Profiler.enable');
    await profiler.send('Profiler.setSamplingInterval', { interval: 200 });
    await profiler.send('Profiler.start');
  }
  const trace = await traceMainThreadTasks(context, page);
  const started = await page.evaluate(() => performance.now());
  for (const [n, id] of ids.entries()) {
    const message = { id, channelId: CHANNEL, authorId: author.steamId64, authorName: service.state.accounts.get(author.steamId64)?.name ?? 'Борис', content: `сообщение пачки номер ${n}`, createdAt: new Date().toISOString() };
    service.state.gatewayServer.push({ t: 'msg:new', d: { message } }, ALICE);
  }
  const lastId = ids.at(-1);
  await page.waitForFunction(({ channel, id }) => window.__quoval?.store?.useApp.getState().messages[channel]?.toArray().at(-1)?.id === id, { channel: CHANNEL, id: lastId }, { timeout: 120_000, polling: 100 }).catch(async (error) => {
    const held = await page.evaluate(({ channel }) => { const s = window.__quoval?.store?.useApp.getState(); const f = s?.messages[channel]; return { length: f?.length, last: f?.toArray().at(-1)?.id, detached: s?.оторвано, unread: s?.unread[channel] }; }, { channel: CHANNEL });
    console.log('not all arrived', lastId, held);
    throw error;
  });
  // The feed draws the last one after the store holds it.
  await page.locator(`#msg-${lastId}`).waitFor({ timeout: 60_000 });
  const result = await page.evaluate(
    ({ from, channel, expected }) => {
      const seen = window.__burst;
      const feed = window.__quoval?.store?.useApp.getState().messages[channel];
      const rows = feed ? feed.toArray().map((message) => message.id) : [];
      const inOrder = rows.every((id, at) => at === 0 || id.length > rows[at - 1].length || (id.length === rows[at - 1].length && id > rows[at - 1]));
      return { ms: performance.now() - from, long: seen.long, perFrame: seen.perFrame, held: rows.length, inOrder, last: rows.at(-1) === expected };
    },
    { from: started, channel: CHANNEL, expected: ids.at(-1) },
  );
  const tasks = await trace.stop();
  if (profiler) writeFileSync(process.env.PROFILE, JSON.stringify((await profiler.send('Profiler.stop')).profile));
  const busiest = Math.max(0, ...result.perFrame);
  const longest = result.long.length > 0 ? Math.max(...result.long) : 0;
  const verdict = (met) => (met ? 'met' : 'NOT met');
  console.log(`burst of ${BURST} messages applied in ${(result.ms / 1000).toFixed(1)} s; ${result.held} held, in order: ${result.inOrder && result.last ? 'yes' : 'NO'}`);
  console.log(`tasks over 50 ms: ${result.long.length}${result.long.length > 0 ? `, the longest ${longest.toFixed(0)} ms` : ''} (goal: none over 50 ms, ${verdict(longest <= 50)})`);
  // The same tasks by the page's own work: what is left of a long task once its waits for a processor
  // on a loaded machine are taken out.
  const busiestTask = tasks.reduce((most, task) => (task.cpuMs > most.cpuMs ? task : most), { wallMs: 0, cpuMs: 0 });
  const longestWall = tasks.reduce((most, task) => (task.wallMs > most.wallMs ? task : most), { wallMs: 0, cpuMs: 0 });
  console.log(`main-thread tasks in a trace: ${tasks.length}; the most work in one: ${busiestTask.cpuMs.toFixed(0)} ms of CPU (${busiestTask.wallMs.toFixed(0)} ms wall); the longest: ${longestWall.wallMs.toFixed(0)} ms wall, of it ${longestWall.cpuMs.toFixed(0)} ms of CPU`);
  console.log(`feed DOM changes in one animation frame: at most ${busiest} (goal: at most 1, ${verdict(busiest <= 1)})`);
} finally {
  await context.close();
  await service.close();
  await rm(profile, { recursive: true, force: true });
}
