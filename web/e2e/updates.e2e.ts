// Pictures of the update screens for a person to look at (build/shots/): the site's reload banner in
// a browser, and the desktop program's update workspace with a download under way.
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { signedInAgain, useHarness } from './harness';
import { appToken, openShellPage } from './shellPage';

const h = useHarness();
const SHOTS = resolve(__dirname, '../../build/shots');
// The title bar that hosts the update button is not drawn in the phone layout; "small" is the
// narrowest window that still has it.
const SIZES = [
  { name: 'wide', width: 1280, height: 800 },
  { name: 'small', width: 780, height: 600 },
];

async function inBothThemes(page: Page, file: string): Promise<void> {
  for (const theme of ['ash', 'light']) {
    await page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${SHOTS}/${file}-${theme}.png` });
  }
}

describe('the update screens', () => {
  it.each(SIZES)('a new site version in a browser, $name', async ({ name, ...size }) => {
    await mkdir(SHOTS, { recursive: true });
    await h.page.setViewportSize(size);
    await signedInAgain(h);
    await h.page.locator('main[data-app="quorin"]').waitFor();
    expect(await h.page.getByRole('button', { name: 'Обновление сайта' }).count()).toBe(0);
    await h.page.evaluate(() => window.dispatchEvent(new Event('quoval:sw-update')));
    await h.page.getByRole('button', { name: 'Обновление сайта' }).click();
    await h.page.getByRole('dialog', { name: 'Сайт обновился' }).waitFor();
    await inBothThemes(h.page, `update-site-${name}`);
  });

  it.each(SIZES)('the update workspace in the desktop program, $name', async ({ name, ...size }) => {
    await mkdir(SHOTS, { recursive: true });
    const status = { controlVersion: 1, generation: 3, version: '0.9.0', body: '- быстрее\n- тише', phase: 'downloading', downloadedBytes: 3_407_872, totalBytes: 10_485_760 };
    const page = await openShellPage(h, await appToken(h, 'alice', 'пароль-алисы'), { answers: { managed_update_check: status, managed_update_status: status, managed_update_background_supported: false } });
    await page.setViewportSize(size);
    await page.locator('main[data-app="quorin"]').waitFor();
    await page.getByRole('button', { name: 'Обновление QUORIN' }).click();
    await page.getByText('Загружаем обновление в фоне').waitFor();
    await inBothThemes(page, `update-banner-${name}`);
    await page.getByRole('button', { name: 'Состояние обновления' }).click();
    const workspace = page.getByRole('dialog', { name: 'Обновление QUORIN' });
    await workspace.getByText('3,3 МБ из 10 МБ').waitFor();
    expect(await workspace.getByText('Подпись обновления будет проверена').count()).toBe(1);
    await inBothThemes(page, `update-workspace-${name}`);
    await page.close();
  });
});
