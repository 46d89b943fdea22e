// The user settings window on a test-only page whose sections show a tall page: an opening on an
// anchor scrolls to its heading every time it is asked, and a search hit on another page is
// scrolled to, flashed and focused.
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { serveDemo, type DemoServer } from './demoServer';

let demo: DemoServer;
let browser: Browser;
let origin = '';

beforeAll(async () => {
  const root = resolve(__dirname, '..');
  const tall = join(root, 'e2e/demo/settingsTallPage.tsx');
  const pending = { find: /^\.\/PagePending$/, replacement: tall };
  const voicePage = { find: /^\.\/devices\/DevicesPage$/, replacement: tall };
  const index = { find: /^\.\/index\/user\.json$/, replacement: join(root, 'e2e/demo/settingsDemoIndex.json') };
  demo = await serveDemo('settingsWindow.html', [pending, voicePage, index]);
  ({ origin, browser } = demo);
});

afterAll(async () => {
  await demo?.close();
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
