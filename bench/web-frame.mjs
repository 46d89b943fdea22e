// Time from pressing "Войти" to the signed-in frame's first paint with the stand-in's lived-in
// account, over several runs, and the gzip size of the main chunk the frame needs.
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { createRequire } from 'node:module';
import { startStandService } from '../tools/stand-service/src/server.js';

// The browser driver is the web client's own development dependency.
const { chromium } = createRequire(resolve('web/package.json'))('playwright-core');
const RUNS = Number(process.env.RUNS ?? 7);
const webRoot = resolve(process.argv[2] ?? 'build/web');

async function chunkSizes() {
  const assets = join(webRoot, 'assets');
  const sizes = {};
  for (const name of await readdir(assets)) {
    const match = /^(appMain|AppShell|jsx-runtime)-.*\.js$/.exec(name);
    if (match) sizes[match[1]] = gzipSync(await readFile(join(assets, name)), { level: 9 }).length;
  }
  return sizes;
}

async function oneRun() {
  const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-'));
  const service = await startStandService({ webRoot, dataDir: join(profile, 'stand'), livedIn: true });
  const context = await chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(`${service.origin}/login`);
    await page.getByRole('button', { name: 'Войти по почте' }).click();
    await page.getByLabel('Логин или почта').fill('alice');
    await page.getByLabel('Пароль', { exact: true }).fill('пароль-алисы');
    const started = await page.evaluate(() => performance.now());
    await page.getByRole('button', { name: 'Войти', exact: true }).click();
    await page.locator('.app-frame .server-rail .rail-item[aria-label="Северный клуб"]').waitFor();
    const painted = await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())))));
    return painted - started;
  } finally {
    await context.close();
    await service.close();
    await rm(profile, { recursive: true, force: true });
  }
}

const times = [];
for (let run = 0; run < RUNS; run += 1) times.push(await oneRun());
times.sort((a, b) => a - b);
const sizes = await chunkSizes();
console.log(`sign-in to the frame's first paint: median ${times[Math.floor(times.length / 2)].toFixed(0)} ms, best ${times[0].toFixed(0)} ms, worst ${times.at(-1).toFixed(0)} ms over ${RUNS} runs`);
for (const [name, bytes] of Object.entries(sizes)) console.log(`${name} chunk: ${(bytes / 1024).toFixed(1)} KiB gzip`);
