// The invite window's open-to-first-paint against the forward window's over the same 1,000 friends
// and 200 conversations, both in Chromium's real layout, in alternating pairs within one page.
// Figures go to build/bench/web-invite-open.json, with a CPU profile of the invite window's
// openings that says where its time goes.
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { onHarvestPage } from '../tools/settings-index/harvest.mjs';

const OUT = resolve(dirname(fileURLToPath(import.meta.url)), '../build/bench/web-invite-open.json');
const WARM = 5;
const PAIRS = 30;
const PROFILED = 10;
const GOAL = 1.2;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

/** Self time per function over the profile, the largest first. */
function selfTimes(profile, top = 12) {
  const byNode = new Map(profile.nodes.map((node) => [node.id, node]));
  const step = new Map();
  for (let i = 0; i < profile.samples.length; i += 1) step.set(profile.samples[i], (step.get(profile.samples[i]) ?? 0) + (profile.timeDeltas[i + 1] ?? 0));
  const total = new Map();
  for (const [id, us] of step) {
    if (byNode.get(id).callFrame.functionName === '(idle)') continue;
    const { functionName, url, lineNumber } = byNode.get(id).callFrame;
    const where = url ? `${url.replace(/^.*\/assets\//, '')}:${lineNumber + 1}` : '';
    const key = `${functionName || '(anonymous)'} ${where}`.trim();
    total.set(key, (total.get(key) ?? 0) + us);
  }
  const all = [...total.values()].reduce((a, b) => a + b, 0);
  return [...total].sort((a, b) => b[1] - a[1]).slice(0, top).map(([name, us]) => ({ name, ms: +(us / 1000 / PROFILED).toFixed(2), share: +((100 * us) / all).toFixed(1) }));
}

const figures = await onHarvestPage('inviteOpen.html', async (browser, url) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'ru-RU' });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('html[data-bench-ready]', { state: 'attached' });
  const open = (kind) => page.evaluate((name) => globalThis.openWindow(name), kind);
  for (let i = 0; i < WARM; i += 1) for (const kind of ['invite', 'forward']) await open(kind);
  const runs = { invite: [], forward: [] };
  const ratios = [];
  for (let i = 0; i < PAIRS; i += 1) {
    const order = i % 2 ? ['forward', 'invite'] : ['invite', 'forward'];
    const pair = {};
    for (const kind of order) pair[kind] = await open(kind);
    runs.invite.push(pair.invite);
    runs.forward.push(pair.forward);
    ratios.push(pair.invite.paint / pair.forward.paint);
  }
  const cdp = await context.newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  for (let i = 0; i < PROFILED; i += 1) await open('invite');
  const { profile } = await cdp.send('Profiler.stop');
  const summary = (list) => ({ paintMs: +median(list.map((run) => run.paint)).toFixed(2), renderMs: +median(list.map((run) => run.render)).toFixed(2), elements: list[0].elements });
  return { invite: summary(runs.invite), forward: summary(runs.forward), ratio: median(ratios), goal: GOAL, pairs: PAIRS, inviteProfile: selfTimes(profile) };
});

await mkdir(dirname(OUT), { recursive: true });
await writeFile(OUT, `${JSON.stringify(figures, null, 2)}\n`);
const line = (name, run) => `${name}: ${run.paintMs} ms to first paint (render and commit ${run.renderMs} ms), ${run.elements} elements`;
console.log(line('invite window', figures.invite));
console.log(line('forward window', figures.forward));
console.log(`ratio ${figures.ratio.toFixed(3)}, median of ${PAIRS} pairs (goal: at most ${GOAL}, ${figures.ratio <= GOAL ? 'met' : 'NOT met'})`);
console.log("where the invite window's time goes (self time per opening):");
for (const entry of figures.inviteProfile) console.log(`  ${entry.ms} ms  ${entry.share}%  ${entry.name}`);
