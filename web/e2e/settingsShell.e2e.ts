// The settings frame and the select laid out in real Chromium, on a test-only demo page built
// here and served from a private folder: rails, anchors, guards, the phone screens, the list's flip.
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { serveDemo, type DemoServer } from './demoServer';

const SHOTS = process.env.QUORIN_SHOTS ?? join(tmpdir(), 'quorin-settings-shots');
let demo: DemoServer;
let browser: Browser;
let origin = '';

beforeAll(async () => {
  demo = await serveDemo('settings.html');
  ({ origin, browser } = demo);
});

afterAll(async () => {
  await demo?.close();
});

async function open(size: { width: number; height: number }, query = ''): Promise<Page> {
  const page = await browser.newPage({ viewport: size });
  await page.goto(`${origin}/e2e/demo/settings.html${query}`);
  await page.getByRole('dialog', { name: 'Настройки' }).waitFor();
  return page;
}

/** Waits until no animation or transition of the page is running, so a picture shows the end state. */
const settled = (page: Page) => page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'));

const warning = (page: Page) => page.getByText('Аккуратнее, вы не сохранили изменения!');

describe('the settings frame on a wide window', () => {
  it('rail keys change page, anchors follow scrolling, and a dirty draft refuses close and page change with the warning each time', async () => {
    for (const theme of ['amber', 'light']) {
      const page = await open({ width: 1280, height: 800 }, `?theme=${theme}`);
      const rail = page.getByRole('tablist', { name: 'Настройки' });
      await expect.poll(() => rail.getByRole('tab', { selected: true }).textContent()).toContain('Голос и видео');
      const anchors = page.locator('.settings-anchor');
      await expect.poll(() => anchors.allTextContents()).toEqual(['Устройства', 'Режим ввода', 'Обработка голоса', 'Проверка']);
      await expect.poll(() => page.locator('.settings-anchor[aria-current]').textContent()).toBe('Устройства');
      await page.mouse.move(800, 500);
      await page.mouse.wheel(0, 4000);
      await expect.poll(() => page.locator('.settings-anchor[aria-current]').textContent()).toBe('Проверка');
      await anchors.nth(1).click();
      await expect.poll(() => page.locator('.settings-anchor[aria-current]').textContent()).toBe('Режим ввода');
      await page.screenshot({ path: join(SHOTS, `settings-wide-${theme}.png`) });

      await page.getByRole('tab', { name: /Голос и видео/ }).focus();
      await page.keyboard.press('ArrowDown');
      await expect.poll(() => rail.getByRole('tab', { selected: true }).textContent()).toContain('Внешний вид');
      await page.keyboard.press('Home');
      await expect.poll(() => rail.getByRole('tab', { selected: true }).textContent()).toContain('Моя учётная запись');
      await page.keyboard.press('End');
      await expect.poll(() => page.getByRole('heading', { level: 2 }).textContent()).toBe('Уведомления');
      await expect.poll(() => rail.getByRole('tab', { selected: true }).textContent()).toContain('99+');

      await page.getByRole('tab', { name: /Голос и видео/ }).click();
      await page.getByRole('switch', { name: 'Шумоподавление' }).click();
      await page.getByText('Не забудьте сохранить изменения!').waitFor();
      await settled(page);
      await page.screenshot({ path: join(SHOTS, `settings-wide-dirty-${theme}.png`) });
      for (let attempt = 0; attempt < 2; attempt += 1) {
        await page.keyboard.press('Escape');
        await warning(page).waitFor();
        await expect.poll(() => page.getByRole('dialog', { name: 'Настройки' }).count()).toBe(1);
        await warning(page).waitFor({ state: 'detached', timeout: 10_000 });
      }
      await page.getByRole('tab', { name: /Внешний вид/ }).click();
      await warning(page).waitFor();
      await expect.poll(() => page.getByRole('heading', { level: 2 }).textContent()).toBe('Голос и видео');
      await page.getByRole('button', { name: 'Сброс' }).click();
      await page.getByRole('button', { name: 'Закрыть' }).click();
      await page.locator('#closed').waitFor();
      await page.close();
    }
  });
});

describe('the settings frame on a phone', () => {
  it('starts on the list, opens a page, goes back to its row; a sub-page goes back to its parent', async () => {
    for (const theme of ['amber', 'light']) {
      const page = await open({ width: 375, height: 812 }, `?theme=${theme}`);
      const list = page.getByRole('tablist', { name: 'Настройки' });
      await list.waitFor();
      await expect.poll(() => page.locator('.settings-page').isHidden()).toBe(true);
      await page.screenshot({ path: join(SHOTS, `settings-phone-list-${theme}.png`) });
      await page.getByRole('tab', { name: /Конфиденциальность/ }).click();
      await page.getByRole('heading', { level: 2, name: 'Конфиденциальность' }).waitFor();
      await page.getByRole('button', { name: 'Открыть устройства' }).click();
      await page.getByRole('heading', { level: 2, name: 'Устройства' }).waitFor();
      await page.getByRole('button', { name: 'Назад: Конфиденциальность' }).click();
      await page.getByRole('heading', { level: 2, name: 'Конфиденциальность' }).waitFor();
      await page.getByRole('button', { name: 'Назад: Настройки' }).click();
      await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toContain('Конфиденциальность');
      await page.getByRole('tab', { name: /Голос и видео/ }).click();
      await page.getByRole('switch', { name: 'Эхоподавление' }).click();
      await settled(page);
      await page.screenshot({ path: join(SHOTS, `settings-phone-page-${theme}.png`) });
      await page.getByRole('button', { name: 'Назад: Настройки' }).click();
      await warning(page).waitFor();
      await expect.poll(() => page.getByRole('heading', { level: 2, name: 'Голос и видео' }).isVisible()).toBe(true);
      await page.close();
    }
  });

  it('one top-level item never shows the list screen', async () => {
    const page = await open({ width: 375, height: 812 }, '?one=1');
    await page.getByRole('heading', { level: 2, name: 'Голос и видео' }).waitFor();
    await expect.poll(() => page.locator('.settings-rail').isHidden()).toBe(true);
    await expect.poll(() => page.getByRole('button', { name: /^Назад/ }).count()).toBe(0);
    await page.close();
  });
});

describe('the select', () => {
  it('with 200 px below and 500 above the list opens upwards', async () => {
    const page = await browser.newPage({ viewport: { width: 800, height: 740 } });
    await page.goto(`${origin}/e2e/demo/settings.html?demo=flip`);
    const button = page.getByRole('combobox', { name: 'Устройство ввода' });
    await button.click();
    const list = page.getByRole('listbox');
    await list.waitFor();
    const [box, listBox] = await Promise.all([button.boundingBox(), list.boundingBox()]);
    expect(listBox!.y + listBox!.height).toBeLessThanOrEqual(box!.y);
    expect(listBox!.y).toBeGreaterThanOrEqual(0);
    await page.close();
  });

  it('the open list and the colour picker in both themes', async () => {
    for (const theme of ['amber', 'light']) {
      const page = await open({ width: 1280, height: 800 }, `?theme=${theme}`);
      await page.getByRole('combobox', { name: 'Устройство ввода' }).click();
      await page.getByRole('listbox').waitFor();
      await settled(page);
      await page.screenshot({ path: join(SHOTS, `select-open-${theme}.png`), clip: { x: 380, y: 140, width: 760, height: 360 } });
      await page.goto(`${origin}/e2e/demo/settings.html?demo=colour&theme=${theme}`);
      await page.getByRole('dialog', { name: 'Выбор цвета' }).waitFor();
      await page.getByRole('textbox', { name: 'Код цвета' }).fill('E8317F');
      await expect.poll(() => page.locator('#chosen').evaluate((element) => getComputedStyle(element).backgroundColor)).toBe('rgb(232, 49, 127)');
      await page.screenshot({ path: join(SHOTS, `colour-${theme}.png`), clip: { x: 0, y: 0, width: 320, height: 520 } });
      await page.close();
    }
  });
});
