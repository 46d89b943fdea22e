// The user settings window in the signed-in client, on a wide window and at 375×812: the sections a
// browser and a phone list, the version line, openings that belong to the profile editor, and the
// search over the harvested index, with its retry when the index does not arrive.
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { signedInAgain, useHarness } from './harness';

const SHOTS = process.env.QUORIN_SHOTS ?? join(tmpdir(), 'quorin-settings-shots');
const h = useHarness();

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Настройки' });
const store = (page: Page, code: string) => page.evaluate(`(() => { const store = window.__quoval.store; ${code} })()`);

async function signedIn(size: { width: number; height: number }): Promise<Page> {
  await h.page.setViewportSize(size);
  await signedInAgain(h);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  return h.page;
}

const railLabels = (page: Page) => dialog(page).locator('.settings-rail-tabs .settings-rail-label').allTextContents();
const settled = (page: Page) => page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'));

describe('the settings window in a browser', () => {
  it('lists no overlay and no developer section, shows the browser version line, and "frames" opens the profile editor instead', async () => {
    const page = await signedIn({ width: 1280, height: 800 });
    await page.getByRole('button', { name: 'Настройки пользователя' }).click();
    await dialog(page).waitFor();
    const labels = await railLabels(page);
    expect(labels).toContain('Горячие клавиши');
    expect(labels).toContain('Учётная запись');
    expect(labels).not.toContain('Оверлей в играх');
    expect(labels).not.toContain('Разработчикам');
    expect(labels).not.toContain('Активные сеансы');
    await expect.poll(() => dialog(page).locator('.settings-version').textContent()).toMatch(/^Версия 0\.8\.52 · 1 декабря в \d\d:\d\d$/);
    await dialog(page).getByRole('button', { name: /Редактировать профиль/ }).waitFor();
    await dialog(page).getByRole('button', { name: 'Выйти из аккаунта' }).waitFor();
    expect(await dialog(page).getByRole('button', { name: 'Показать журнал' }).count()).toBe(0);

    // The account flag that lets a person make bots brings the developer section.
    await page.evaluate(() => {
      const session = (window as unknown as { __quoval: { session: { getState(): { user: object }; setState(change: object): void } } }).__quoval.session;
      session.setState({ user: { ...session.getState().user, bots: true } });
    });
    await expect.poll(() => railLabels(page)).toContain('Разработчикам');

    for (const theme of ['ash', 'light']) {
      await page.evaluate((name) => document.documentElement.setAttribute('data-тема', name), theme);
      await settled(page);
      await page.screenshot({ path: join(SHOTS, `user-settings-wide-${theme}.png`) });
    }

    await store(page, 'store.closeSettings();');
    await dialog(page).waitFor({ state: 'detached' });
    await store(page, "store.openSettings('frames');");
    await expect.poll(() => store(page, 'return store.useApp.getState().profileEditorOpen;')).toBe(true);
    expect(await store(page, 'return store.useApp.getState().settingsSection;')).toBeNull();
    expect(await dialog(page).count()).toBe(0);
  });

  it('searches in the wrong layout, and a failed index load offers a retry that loads it', async () => {
    const page = await signedIn({ width: 1280, height: 800 });
    let refused = true;
    // The index is its own chunk, fetched on the first query.
    await page.route(/\/assets\/user-[^/]*\.js$/, (route) => (refused ? route.abort() : route.continue()));
    await store(page, "store.openSettings('look');");
    await dialog(page).waitFor();
    const field = dialog(page).getByRole('combobox', { name: 'Поиск по настройкам' });
    expect(await field.getAttribute('placeholder')).toBe('Поиск');
    await field.fill('vbrhjajy');
    const status = dialog(page).locator('.settings-results-status');
    await expect.poll(() => status.textContent()).toMatch(/ · показано по «микрофон» — запрос в другой раскладке$/);
    await dialog(page).getByText('Поиск по отдельным настройкам не загрузился — показаны только страницы.').waitFor();
    await page.screenshot({ path: join(SHOTS, 'user-settings-search-failed.png') });
    refused = false;
    await dialog(page).getByRole('button', { name: 'Повторить' }).click();
    await expect.poll(() => dialog(page).getByText('Поиск по отдельным настройкам не загрузился — показаны только страницы.').count()).toBe(0);

    await field.fill('!!! ...');
    await expect.poll(() => dialog(page).getByRole('listbox', { name: 'Найденные настройки' }).count()).toBe(0);
    await field.fill('голос');
    await dialog(page).getByRole('option', { name: /Голос и видео/ }).first().click();
    await expect.poll(() => dialog(page).getByRole('heading', { level: 2 }).textContent()).toBe('Голос и видео');
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('Голос и видео');
  });
});

describe('the settings window at 375×812', () => {
  it('lists no hotkeys, and opening without a section starts on the list', async () => {
    const page = await signedIn({ width: 375, height: 812 });
    await store(page, 'store.openSettings();');
    await dialog(page).waitFor();
    const labels = await railLabels(page);
    expect(labels).not.toContain('Горячие клавиши');
    expect(labels).toContain('Голос и видео');
    for (const theme of ['ash', 'light']) {
      await page.evaluate((name) => document.documentElement.setAttribute('data-тема', name), theme);
      await settled(page);
      await page.screenshot({ path: join(SHOTS, `user-settings-phone-${theme}.png`) });
    }
    await dialog(page).getByRole('tab', { name: /Внешний вид/ }).click();
    await expect.poll(() => dialog(page).getByRole('heading', { level: 2 }).textContent()).toBe('Внешний вид');
    await settled(page);
    await page.screenshot({ path: join(SHOTS, 'user-settings-phone-page.png') });
  });
});
