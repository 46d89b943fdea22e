// Processor seconds of one signed-in page load in headless Chromium, loaded as a journey loads it:
// the browser's switches and save-data of the journeys' harness, the tab's storage put back as the
// first sign-in left it, then the landing opened until the gateway is up. Each load is sampled from
// /proc by process kind, and again after an idle spell. With two web roots the loads alternate
// between them, each in its own browser beside its own stand-in, so that both see the same machine.
//
//   node bench/signed-in-load.mjs [--loads N] [--idle-ms MS] [BEFORE-WEB-ROOT] AFTER-WEB-ROOT
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { createRequire } from 'node:module';
import { startStandService } from '../tools/stand-service/src/server.js';
import { browserCpuByKind, median } from './processTree.mjs';

const { chromium } = createRequire(resolve('web/package.json'))('playwright-core');

const { values, positionals } = parseArgs({ allowPositionals: true, options: { loads: { type: 'string', default: '9' }, 'idle-ms': { type: 'string', default: '3000' } } });
const LOADS = Number(values.loads);
const IDLE_MS = Number(values['idle-ms']);
if (positionals.length < 1 || positionals.length > 2) throw new Error('usage: signed-in-load.mjs [--loads N] [--idle-ms MS] [BEFORE-WEB-ROOT] AFTER-WEB-ROOT');
const roots = positionals.map((root) => resolve(root));
const labels = roots.length === 2 ? ['before', 'after'] : ['this'];

// The journeys' Chromium switches (web/e2e/harness.ts).
const ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-quic', '--no-first-run', '--disable-component-update', '--disable-sync'];
const OFF_CLIENT = '/__off-client';

const sum = (record) => Object.values(record).reduce((total, value) => total + value, 0);
const minus = (after, before) => Object.fromEntries(Object.keys(after).map((kind) => [kind, after[kind] - (before[kind] ?? 0)]));
const gatewayUp = (page) => page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
const twoFrames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));

async function openSide(webRoot) {
  const profile = await mkdtemp(join(tmpdir(), 'quorin-signed-in-load-'));
  const service = await startStandService({ webRoot, dataDir: join(profile, 'stand') });
  const context = await chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', headless: true, args: ARGS });
  await context.addInitScript(() => Object.defineProperty(window.NetworkInformation.prototype, 'saveData', { get: () => true, configurable: true }));
  const page = context.pages()[0] ?? (await context.newPage());
  await page.goto(`${service.origin}/login`);
  await page.getByRole('button', { name: 'Войти по почте' }).click();
  await page.getByLabel('Логин или почта').fill('alice');
  await page.getByLabel('Пароль', { exact: true }).fill('пароль-алисы');
  await page.getByRole('button', { name: 'Войти', exact: true }).click();
  await gatewayUp(page);
  const landing = new URL(page.url());
  const kept = {
    sessions: [...service.state.sessions].map(([hash, session]) => [hash, { ...session }]),
    cookies: await context.cookies(),
    storage: await page.evaluate(() => ({ local: { ...localStorage }, session: { ...sessionStorage } })),
    landing: `${landing.pathname}${landing.search}`,
  };
  let requests = 0;
  page.on('request', () => (requests += 1));
  const offClient = `${service.origin}${OFF_CLIENT}`;
  const offClientPage = (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title></title>' });

  /** One load as `signedInAgain` does it: storage and stand-in back to the sign-in's, then the landing. */
  async function load() {
    // Routed only for this page, as the harness does: a route left in place would hold up every request.
    await page.route(offClient, offClientPage);
    try {
      await page.goto(offClient);
    } finally {
      await page.unroute(offClient, offClientPage);
    }
    service.state.reset();
    for (const [hash, session] of kept.sessions) service.state.sessions.set(hash, { ...session });
    await context.clearCookies();
    await context.addCookies(kept.cookies);
    await page.evaluate((storage) => {
      for (const [area, entries] of [[localStorage, storage.local], [sessionStorage, storage.session]]) {
        area.clear();
        for (const [key, value] of Object.entries(entries)) area.setItem(key, value);
      }
    }, kept.storage);
    await new Promise((done) => setTimeout(done, 300));
    const start = browserCpuByKind(profile);
    const wallStart = performance.now();
    requests = 0;
    await page.goto(`${service.origin}${kept.landing}`);
    await gatewayUp(page);
    await twoFrames(page);
    const wall = performance.now() - wallStart;
    const loaded = browserCpuByKind(profile);
    const loadRequests = requests;
    await new Promise((done) => setTimeout(done, IDLE_MS));
    const idle = browserCpuByKind(profile);
    return { wall, requests: loadRequests, idleRequests: requests - loadRequests, load: minus(loaded, start), idle: minus(idle, loaded) };
  }

  return {
    load,
    async close() {
      await context.close();
      await service.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

const sides = [];
for (const root of roots) sides.push(await openSide(root));
const runs = sides.map(() => []);
try {
  // One load each to warm the cache, as a journey file's first load does; not counted.
  for (const side of sides) await side.load();
  for (let round = 0; round < LOADS; round += 1) {
    const order = round % 2 ? [...sides.keys()].reverse() : [...sides.keys()];
    for (const index of order) runs[index].push(await sides[index].load());
  }
} finally {
  for (const side of sides) await side.close();
}

const kinds = (list, part) => [...new Set(list.flatMap((run) => Object.keys(run[part])))].sort();
console.log(`${LOADS} loads per side, idle spell ${IDLE_MS} ms after each; processor seconds, medians`);
for (const [index, list] of runs.entries()) {
  const line = (part) =>
    `${part}: total ${median(list.map((run) => sum(run[part]))).toFixed(2)} s (` +
    kinds(list, part)
      .map((kind) => `${kind} ${median(list.map((run) => run[part][kind] ?? 0)).toFixed(2)}`)
      .filter((text) => !text.endsWith(' 0.00'))
      .join(', ') +
    ')';
  console.log(`${labels[index]} (${roots[index]}):`);
  console.log(`  ${line('load')}; wall ${median(list.map((run) => run.wall)).toFixed(0)} ms; ${median(list.map((run) => run.requests))} requests`);
  console.log(`  ${line('idle')}; ${median(list.map((run) => run.idleRequests))} requests`);
}
if (runs.length === 2) {
  const ratio = (part) => median(runs[1].map((run) => sum(run[part]))) / median(runs[0].map((run) => sum(run[part])));
  console.log(`after / before: load ${ratio('load').toFixed(2)}, idle ${ratio('idle').toFixed(2)}`);
}
