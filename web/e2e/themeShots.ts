// Pictures of the page in both themes, for looking at a screen the way people will see it.
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';

const SHOTS = resolve(__dirname, '../../build/shots');

export async function themeShots(page: Page, file: string): Promise<void> {
  await mkdir(SHOTS, { recursive: true });
  for (const theme of ['ash', 'light']) {
    await page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${SHOTS}/${file}-${theme}.png` });
  }
}
