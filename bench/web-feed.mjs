// The message feed over a channel of 10,000 messages: opening it at the latest page, scrolling
// 2,000 rows up while older pages arrive (frame times, median and 95th percentile), and what the page
// holds afterwards (DOM nodes, JS heap after a collection).
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startStandService } from '../tools/stand-service/src/server.js';
import { launchBrowser, signIn } from './signedInPage.mjs';
import { seedChannel } from '../tools/stand-service/src/feedSeed.js';

const webRoot = resolve(process.argv[2] ?? 'build/web');
const CHANNEL = '912000000000000001';
const MESSAGES = Number(process.env.MESSAGES ?? 10_000);
const ROWS = Number(process.env.ROWS ?? 2_000);
const STEP_PX = 40;

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];

const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-feed-'));
const service = await startStandService({ webRoot, dataDir: join(profile, 'stand'), livedIn: true });
const context = await launchBrowser(profile);
try {
  const list = seedChannel(service.state, { channelId: CHANNEL, count: MESSAGES });
  const target = list[list.length - 1 - ROWS].id;
  const page = await signIn(context, service.origin);
  // The chat's code is warm, as it is after the first visit of any channel.
  await page.getByRole('treeitem', { name: 'Кино по пятницам' }).click();
  await page.locator('.chat-scroll').waitFor();

  const started = await page.evaluate(() => performance.now());
  await page.getByRole('treeitem', { name: 'Северный клуб' }).click();
  await page.locator(`#msg-${list.at(-1).id}`).waitFor();
  const opened = await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())))));
  await page.waitForTimeout(1000);

  // Scroll up a step per frame; older pages arrive at the top as the feed asks for them.
  const frames = await page.evaluate(
    ({ targetId, step }) =>
      new Promise((done) => {
        const scroller = document.querySelector('.chat-scroll');
        const deltas = [];
        let last = performance.now();
        const startedAt = last;
        const tick = (now) => {
          deltas.push(now - last);
          last = now;
          const row = scroller.querySelector(`.chat-vrow[data-anchor-id="${targetId}"]`);
          const reached = row && row.getBoundingClientRect().top >= scroller.getBoundingClientRect().top;
          if (reached || now - startedAt > 300_000) return done({ deltas, reached: !!reached, ms: now - startedAt });
          scroller.dispatchEvent(new WheelEvent('wheel', { deltaY: -step, bubbles: true }));
          scroller.scrollTop -= step;
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
    { targetId: target, step: STEP_PX },
  );
  const cdp = await context.newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');
  const state = await page.evaluate(() => ({
    nodes: document.getElementsByTagName('*').length,
    rows: document.querySelectorAll('.chat-vrow').length,
    held: window.__quoval?.store?.useApp.getState().messages['912000000000000001']?.length ?? null,
  }));
  const sorted = [...frames.deltas.slice(1)].sort((a, b) => a - b);
  console.log(`channel of ${MESSAGES} messages`);
  console.log(`open at the latest page: ${(opened - started).toFixed(0)} ms`);
  console.log(`scroll ${ROWS} rows up: ${frames.reached ? 'reached' : 'NOT reached'} in ${(frames.ms / 1000).toFixed(1)} s, ${sorted.length} frames, median ${percentile(sorted, 0.5).toFixed(1)} ms, p95 ${percentile(sorted, 0.95).toFixed(1)} ms, worst ${sorted.at(-1).toFixed(1)} ms`);
  console.log(`after the scroll: ${state.nodes} DOM elements (${state.rows} rows rendered, ${state.held} messages held), JS heap ${(heap.usedSize / 1048576).toFixed(1)} MiB used of ${(heap.totalSize / 1048576).toFixed(1)} MiB`);
} finally {
  await context.close();
  await service.close();
  await rm(profile, { recursive: true, force: true });
}
