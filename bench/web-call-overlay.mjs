// The expanded call's click-to-first-paint with nine people against an empty dialog of the kit,
// both in Chromium's real layout, in alternating pairs within one page. Figures go to
// build/bench/web-call-overlay.json.
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { onHarvestPage } from '../tools/settings-index/harvest.mjs';

const OUT = resolve(dirname(fileURLToPath(import.meta.url)), '../build/bench/web-call-overlay.json');
const WARM = 5;
const PAIRS = 30;
const GOAL = 1.3;
const middle = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

const figures = await onHarvestPage('callOverlayOpen.html', async (browser, url) => {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'ru-RU' })).newPage();
  await page.goto(url);
  await page.waitForSelector('html[data-bench-ready]', { state: 'attached' });
  const open = (kind) => page.evaluate((name) => globalThis.openByClick(name), kind);
  for (let i = 0; i < WARM; i += 1) for (const kind of ['overlay', 'dialog']) await open(kind);
  const runs = { overlay: [], dialog: [] };
  for (let i = 0; i < PAIRS; i += 1) for (const kind of i % 2 ? ['dialog', 'overlay'] : ['overlay', 'dialog']) runs[kind].push(await open(kind));
  const ratios = runs.overlay.map((run, i) => run.paint / runs.dialog[i].paint);
  const summary = (list) => ({ paintMs: +middle(list.map((run) => run.paint)).toFixed(2), elements: list[0].elements });
  return { overlay: summary(runs.overlay), dialog: summary(runs.dialog), ratio: middle(ratios), goal: GOAL, pairs: PAIRS };
});

await mkdir(dirname(OUT), { recursive: true });
await writeFile(OUT, `${JSON.stringify(figures, null, 2)}\n`);
console.log(`expanded call, 9 people: ${figures.overlay.paintMs} ms from the click to its first paint, ${figures.overlay.elements} elements`);
console.log(`empty dialog: ${figures.dialog.paintMs} ms, ${figures.dialog.elements} elements`);
console.log(`ratio ${figures.ratio.toFixed(3)}, median of ${PAIRS} pairs (goal: at most ${GOAL}, ${figures.ratio <= GOAL ? 'met' : 'NOT met'})`);
