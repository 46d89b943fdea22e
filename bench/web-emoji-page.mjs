// The server's emoji page's open-to-first-paint against the emoji picker's over the same 250
// emoji of the server, both in Chromium's real layout, in alternating pairs within one page.
// Figures go to build/bench/web-emoji-page.json.
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { onHarvestPage } from '../tools/settings-index/harvest.mjs';
import { median } from './processTree.mjs';

const OUT = resolve(dirname(fileURLToPath(import.meta.url)), '../build/bench/web-emoji-page.json');
const WARM = 5;
const PAIRS = 30;
const GOAL = 1.2;

const figures = await onHarvestPage('emojiPageOpen.html', async (browser, url) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'ru-RU' });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('html[data-bench-ready]', { state: 'attached' });
  const open = (kind) => page.evaluate((name) => globalThis.openView(name), kind);
  for (let i = 0; i < WARM; i += 1) for (const kind of ['page', 'picker']) await open(kind);
  const runs = { page: [], picker: [] };
  const ratios = [];
  for (let i = 0; i < PAIRS; i += 1) {
    const pair = {};
    for (const kind of i % 2 ? ['picker', 'page'] : ['page', 'picker']) pair[kind] = await open(kind);
    runs.page.push(pair.page);
    runs.picker.push(pair.picker);
    ratios.push(pair.page.paint / pair.picker.paint);
  }
  const summary = (list) => ({ paintMs: +median(list.map((run) => run.paint)).toFixed(2), elements: list[0].elements });
  return { page: summary(runs.page), picker: summary(runs.picker), ratio: median(ratios), goal: GOAL, pairs: PAIRS };
});

await mkdir(dirname(OUT), { recursive: true });
await writeFile(OUT, `${JSON.stringify(figures, null, 2)}\n`);
const line = (name, run) => `${name}: ${run.paintMs} ms to first paint, ${run.elements} elements`;
console.log(line('emoji page with 250 emoji', figures.page));
console.log(line('emoji picker with the same 250', figures.picker));
console.log(`ratio ${figures.ratio.toFixed(3)}, median of ${PAIRS} pairs (goal: at most ${GOAL}, ${figures.ratio <= GOAL ? 'met' : 'NOT met'})`);
process.exitCode = figures.ratio <= GOAL ? 0 : 1;
