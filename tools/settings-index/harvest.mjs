// Writes the settings windows' search indexes: builds a page that renders the user window on every
// section, opens it in Chromium as the desktop program (a Windows shell), a browser and a phone,
// harvests each page and merges the three harvests; and the server window's twin, harvested once.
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
export const GUILD_INDEX_FILE = join(web, 'src/features/guildSettings/index/guild.json');
const require = createRequire(join(web, 'package.json'));
const { chromium } = require('playwright-core');

const DEVICES = [
  { device: 'компьютер', viewport: { width: 1280, height: 800 }, userAgent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36' },
  { device: 'браузер', viewport: { width: 1280, height: 800 } },
  { device: 'телефон', viewport: { width: 375, height: 812 } },
];

/** Builds `page` (under web/e2e/demo/), serves it and hands a Chromium on it to `visit`. */
export async function onHarvestPage(page, visit) {
  const { build, preview } = await import(require.resolve('vite'));
  const out = await mkdtemp(join(tmpdir(), 'quorin-settings-index-'));
  let server;
  let browser;
  try {
    await build({ root: web, configFile: join(web, 'vite.config.ts'), logLevel: 'warn', build: { outDir: out, emptyOutDir: true, rollupOptions: { input: { harvest: join(web, 'e2e/demo', page) } } } });
    server = await preview({ root: web, configFile: join(web, 'vite.config.ts'), logLevel: 'warn', build: { outDir: out }, preview: { port: 0, host: '127.0.0.1', strictPort: false } });
    const origin = server.resolvedUrls.local[0].replace(/\/$/, '');
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
    return await visit(browser, `${origin}/e2e/demo/${page}`);
  } finally {
    await browser?.close();
    await new Promise((done) => (server ? server.httpServer.close(() => done()) : done()));
    await rm(out, { recursive: true, force: true });
  }
}

/** The index file's text as a fresh harvest makes it. */
export function harvestIndex() {
  return onHarvestPage('settingsHarvest.html', async (browser, url) => {
    const harvests = [];
    let page;
    for (const { device, viewport, userAgent } of DEVICES) {
      const context = await browser.newContext({ viewport, userAgent, locale: 'ru-RU', timezoneId: 'Europe/Moscow' });
      page = await context.newPage();
      await page.goto(url);
      await page.waitForSelector('html[data-harvest-ready]', { state: 'attached' });
      harvests.push(await page.evaluate((name) => globalThis.harvestSettings(name), device));
      if (device !== DEVICES.at(-1).device) await context.close();
    }
    const file = await page.evaluate((all) => globalThis.mergeSettingsHarvests(all), harvests);
    return `${JSON.stringify(file, null, 2)}\n`;
  });
}

/** The server window's index: one harvest, the same on every device. */
export function harvestGuildIndex() {
  return onHarvestPage('guildSettingsHarvest.html', async (browser, url) => {
    const context = await browser.newContext({ viewport: DEVICES[1].viewport, locale: 'ru-RU', timezoneId: 'Europe/Moscow' });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForSelector('html[data-harvest-ready]', { state: 'attached' });
    const harvest = await page.evaluate(() => globalThis.harvestGuildSettings());
    const file = await page.evaluate((all) => globalThis.mergeGuildSettingsHarvests(all), DEVICES.map(({ device }) => ({ ...harvest, device })));
    return `${JSON.stringify(file, null, 2)}\n`;
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  for (const [file, harvest] of [
    [INDEX_FILE, harvestIndex],
    [GUILD_INDEX_FILE, harvestGuildIndex],
  ]) {
    const fresh = await harvest();
    if (process.argv.includes('--check')) {
      if ((await readFile(file, 'utf8')) !== fresh) {
        console.error(`${file} differs from a fresh harvest: run node tools/settings-index/harvest.mjs`);
        process.exit(1);
      }
      console.log(`${file} equals a fresh harvest`);
    } else {
      await writeFile(file, fresh);
      console.log(`wrote ${file}: ${JSON.parse(fresh).записи.length} records`);
    }
  }
}
