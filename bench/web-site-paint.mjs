// The landing's first paint for a stranger against the first paint of its own static copy (the
// same document read without scripts), in alternating pairs in one Chromium. Goal: the live page
// paints its hero within 1.5 times the static copy's first paint. Figures go to
// build/bench/web-site-paint.json.
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import { startStandService } from '../tools/stand-service/src/server.js';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(resolve(ROOT, 'web/package.json'))('playwright-core');
const OUT = resolve(ROOT, 'build/bench/web-site-paint.json');
const WEB = resolve(ROOT, process.env.QUORIN_WEB_OUT ?? 'build/web');
const WARM = 3;
const PAIRS = 20;
const GOAL = 1.5;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const data = await mkdtemp(join(tmpdir(), 'quorin-site-paint-'));
const service = await startStandService({ webRoot: WEB, dataDir: data, pagePolicy: true });
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking'] });

/** The landing, live: from navigation start to the first frame that shows its hero. */
async function livePaint() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'ru-RU' });
  const page = await context.newPage();
  await page.addInitScript(() => {
    new MutationObserver((_, observer) => {
      if (!document.querySelector('main.lp .lp-hero')) return;
      observer.disconnect();
      requestAnimationFrame(() => setTimeout(() => (globalThis.heroPaintedAt = performance.now())));
    }).observe(document, { childList: true, subtree: true });
  });
  await page.goto(`${service.origin}/`);
  const ms = await page.waitForFunction(() => globalThis.heroPaintedAt).then((handle) => handle.jsonValue());
  await context.close();
  return ms;
}

/** The static copy: the same document without scripts, to its first contentful paint. */
async function staticPaint() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'ru-RU', javaScriptEnabled: false });
  const page = await context.newPage();
  await page.goto(`${service.origin}/`, { waitUntil: 'load' });
  const cdp = await context.newCDPSession(page);
  let ms = null;
  for (let tries = 0; ms === null && tries < 100; tries += 1) {
    const { result } = await cdp.send('Runtime.evaluate', { expression: "performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? null", returnByValue: true });
    ms = result.value;
    if (ms === null) await new Promise((done) => setTimeout(done, 20));
  }
  await context.close();
  return ms;
}

try {
  for (let i = 0; i < WARM; i += 1) {
    await livePaint();
    await staticPaint();
  }
  const live = [];
  const copy = [];
  const ratios = [];
  for (let i = 0; i < PAIRS; i += 1) {
    const pair = i % 2 ? { copy: await staticPaint(), live: await livePaint() } : { live: await livePaint(), copy: await staticPaint() };
    live.push(pair.live);
    copy.push(pair.copy);
    ratios.push(pair.live / pair.copy);
  }
  const figures = { pairs: PAIRS, liveMedianMs: +median(live).toFixed(1), staticMedianMs: +median(copy).toFixed(1), ratioMedian: +median(ratios).toFixed(2), goal: GOAL };
  await mkdir(dirname(OUT), { recursive: true });
  await writeFile(OUT, `${JSON.stringify({ ...figures, live, copy }, null, 2)}\n`);
  console.log(`живая главная: ${figures.liveMedianMs} мс, статическая копия: ${figures.staticMedianMs} мс, отношение ${figures.ratioMedian} (цель ≤ ${GOAL})`);
  if (figures.ratioMedian > GOAL) process.exitCode = 1;
} finally {
  await browser.close();
  await service.close();
  await rm(data, { recursive: true, force: true });
}
