// Writes the user settings window's search index: builds a page that renders the window on every
// section, opens it in Chromium as the desktop program (a Windows shell), a browser and a phone,
// harvests each page and merges the three harvests.
//   node tools/settings-index/harvest.mjs           rewrites the committed index
//   node tools/settings-index/harvest.mjs --check   exits 1 when a fresh harvest differs from it
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const web = resolve(here, '../../web');
export const INDEX_FILE = join(web, 'src/features/settings/index/user.json');
const require = createRequire(join(web, 'package.json'));
const { chromium } = require('playwright-core');

const DEVICES = [
  { device: 'компьютер', viewport: { width: 1280, height: 800 }, userAgent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36' },
  { device: 'браузер', viewport: { width: 1280, height: 800 } },
  { device: 'телефон', viewport: { width: 375, height: 812 } },
];

/** The index file's text as a fresh harvest makes it. */
export async function harvestIndex() {
  const { build, preview } = await import(require.resolve('vite'));
  const out = await mkdtemp(join(tmpdir(), 'quorin-settings-index-'));
  let server;
  let browser;
  try {
    await build({ root: web, configFile: join(web, 'vite.config.ts'), logLevel: 'warn', build: { outDir: out, emptyOutDir: true, rollupOptions: { input: { harvest: join(web, 'e2e/demo/settingsHarvest.html') } } } });
    server = await preview({ root: web, configFile: join(web, 'vite.config.ts'), logLevel: 'warn', build: { outDir: out }, preview: { port: 0, host: '127.0.0.1', strictPort: false } });
    const origin = server.resolvedUrls.local[0].replace(/\/$/, '');
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
    const harvests = [];
    let page;
    for (const { device, viewport, userAgent } of DEVICES) {
      const context = await browser.newContext({ viewport, userAgent, locale: 'ru-RU', timezoneId: 'Europe/Moscow' });
      page = await context.newPage();
      await page.goto(`${origin}/e2e/demo/settingsHarvest.html`);
      await page.waitForSelector('html[data-harvest-ready]', { state: 'attached' });
      harvests.push(await page.evaluate((name) => globalThis.harvestSettings(name), device));
      if (device !== DEVICES.at(-1).device) await context.close();
    }
    const file = await page.evaluate((all) => globalThis.mergeSettingsHarvests(all), harvests);
    return `${JSON.stringify(file, null, 2)}\n`;
  } finally {
    await browser?.close();
    await new Promise((done) => (server ? server.httpServer.close(() => done()) : done()));
    await rm(out, { recursive: true, force: true });
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const fresh = await harvestIndex();
  if (process.argv.includes('--check')) {
    const committed = await readFile(INDEX_FILE, 'utf8');
    if (committed !== fresh) {
      console.error(`${INDEX_FILE} differs from a fresh harvest: run node tools/settings-index/harvest.mjs`);
      process.exit(1);
    }
    console.log('the settings index equals a fresh harvest');
  } else {
    await writeFile(INDEX_FILE, fresh);
    const file = JSON.parse(fresh);
    console.log(`wrote ${INDEX_FILE}: ${file.записи.length} records`);
  }
}
