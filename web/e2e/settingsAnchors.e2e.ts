// The user settings window on a test-only page whose sections show a tall page: an opening on an
// anchor scrolls to its heading every time it is asked, and a search hit on another page is
// scrolled to, flashed and focused.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { build, preview, type PreviewServer } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

let out = '';
let server: PreviewServer;
let browser: Browser;
let origin = '';

beforeAll(async () => {
  out = await mkdtemp(join(tmpdir(), 'quorin-settings-window-'));
  const root = resolve(__dirname, '..');
  const pending = { find: /^\.\/PagePending$/, replacement: join(root, 'e2e/demo/settingsTallPage.tsx') };
  const index = { find: /^\.\/index\/user\.json$/, replacement: join(root, 'e2e/demo/settingsDemoIndex.json') };
  const config = { root, configFile: join(root, 'vite.config.ts'), logLevel: 'warn' as const, resolve: { alias: [pending, index] } };
  await build({ ...config, build: { outDir: out, emptyOutDir: true, rollupOptions: { input: { demo: join(root, 'e2e/demo/settingsWindow.html') } } } });
  server = await preview({ ...config, build: { outDir: out }, preview: { port: 0, host: '127.0.0.1', strictPort: false } });
  origin = server.resolvedUrls?.local[0]?.replace(/\/$/, '') ?? '';
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
});

afterAll(async () => {
  await browser?.close();
  await new Promise<void>((done) => server?.httpServer.close(() => done()));
  if (out) await rm(out, { recursive: true, force: true });
});

async function open(): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(`${origin}/e2e/demo/settingsWindow.html`);
  await page.getByRole('dialog', { name: 'Настройки' }).waitFor();
  return page;
}

/** The heading's distance from the top of the page's scroller, in pixels (near 0 once scrolled to it). */
const fromTop = (page: Page, text: string) =>
  page.evaluate((wanted) => {
    const scroller = document.querySelector('.settings-page')!;
    const heading = [...scroller.querySelectorAll('h3.set-h')].find((element) => element.textContent === wanted)!;
    return Math.round(heading.getBoundingClientRect().top - scroller.getBoundingClientRect().top);
  }, text);

describe('openings on a voice page heading', () => {
  it('"camera" opens the voice page at "Камера", and again after the reader scrolled away', async () => {
    const page = await open();
    await page.evaluate(() => window.openAt('camera'));
    await expect.poll(() => page.getByRole('heading', { level: 2 }).textContent()).toBe('Голос и видео');
    await expect.poll(() => fromTop(page, 'Камера')).toBeLessThan(60);
    await page.evaluate(() => (document.querySelector('.settings-page')!.scrollTop = 0));
    await expect.poll(() => fromTop(page, 'Камера')).toBeGreaterThan(200);
    await page.evaluate(() => window.openAt('camera'));
    await expect.poll(() => fromTop(page, 'Камера')).toBeLessThan(60);
    await page.evaluate(() => window.openAt('audio'));
    await expect.poll(() => fromTop(page, 'Расширенные')).toBeLessThan(60);
    await page.close();
  });
});

describe('a search hit on another page', () => {
  it('opens that page, puts the setting in view, flashes it and focuses its control', async () => {
    const page = await open();
    // Every element that gets the found mark is noted, so the check does not race the flash's end.
    await page.evaluate(() => {
      const marked: string[] = [];
      (window as unknown as { marked: string[] }).marked = marked;
      new MutationObserver((changes) => {
        for (const change of changes) if ((change.target as Element).hasAttribute('data-найдено')) marked.push((change.target as Element).textContent ?? '');
      }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['data-найдено'] });
    });
    await page.getByRole('combobox', { name: 'Поиск по настройкам' }).fill('шумодав');
    await page.getByRole('option', { name: /Шумоподавление/ }).click();
    await expect.poll(() => page.getByRole('heading', { level: 2 }).textContent()).toBe('Голос и видео');
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('Изменить: Шумоподавление');
    expect(await page.evaluate(() => (window as unknown as { marked: string[] }).marked)).toContain('ШумоподавлениеИзменить: Шумоподавление');
    const place = await page.evaluate(() => {
      const scroller = document.querySelector('.settings-page')!.getBoundingClientRect();
      const row = document.activeElement!.closest('.set-row')!.getBoundingClientRect();
      return { top: row.top - scroller.top, bottom: scroller.bottom - row.bottom };
    });
    expect(place.top).toBeGreaterThan(0);
    expect(place.bottom).toBeGreaterThan(0);
    await expect.poll(() => page.locator('.settings-anchor[aria-current]').textContent()).toBe('Расширенные');
    await page.screenshot({ path: join(process.env.QUORIN_SHOTS ?? join(tmpdir(), 'quorin-settings-shots'), 'user-settings-found.png') });
    await page.close();
  });
});
