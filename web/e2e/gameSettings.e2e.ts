// The overlay, games and music pages of the user settings as the desktop program shows them (a
// scripted shell bridge installed after sign-in), and linking the sibling music service through its
// second-origin stand-in; screenshots in both themes and narrow.
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShellOptions } from '../src/services/bridge/fakeShellForTests';
import { signedInAgain, useHarness } from './harness';

const SHOTS = process.env.QUORIN_SHOTS ?? join(tmpdir(), 'quorin-settings-shots');
const h = useHarness([], { vorla: true });
const dialog = (page: Page) => page.getByRole('dialog', { name: 'Настройки' });
const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36';

async function inTheShell(size: { width: number; height: number }): Promise<Page> {
  await h.page.setViewportSize(size);
  // Games this computer saw before, as the page keeps them.
  const seen = { enabled: true, hidden: ['notepad.exe'], custom: [{ exe: 'notepad.exe', name: 'Блокнот', custom: true }], seen: [{ exe: 'cs2.exe', name: 'Counter-Strike 2', appId: '730' }, { exe: 'factorio.exe', name: 'Factorio' }] };
  await signedInAgain(h);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await h.page.evaluate((value) => localStorage.setItem('quoval_game_activity', value), JSON.stringify(seen));
  await h.page.reload();
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await h.page.evaluate((agent) => Object.defineProperty(navigator, 'userAgent', { get: () => agent }), WINDOWS);
  const shell: FakeShellOptions = {
    replies: {
      music_native_status: { value: { windows: true, rollout_enabled: false, control_version: 1 } },
      music_preview_begin: { value: { generation: 5 } },
      music_preview_sources: { value: [{ key: 'desk', label: 'Медиаплеер на столе' }] },
      music_preview_start: { value: null },
      music_native_stop: { value: null },
    },
    answers: { 'games-list-running': ['games-running', [{ exe: 'cs2.exe', title: 'Counter-Strike 2' }, { exe: 'notepad.exe', title: 'Блокнот' }]] },
  };
  // The bridge object itself stays in the page: only its installation is sent there.
  await h.page.evaluate(`(${installFakeShell.toString()})(${JSON.stringify(shell)}); undefined`);
  return h.page;
}

const open = (page: Page, section: string) => page.evaluate((name) => (window as unknown as { __quoval: { store: { openSettings(section: string): void } } }).__quoval.store.openSettings(name), section);

async function shots(page: Page, file: string) {
  for (const theme of ['ash', 'light']) {
    await page.evaluate((name) => document.documentElement.setAttribute('data-тема', name), theme);
    await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'));
    await page.screenshot({ path: join(SHOTS, `${file}-${theme}.png`) });
  }
}

describe('the game and music pages in the desktop program', () => {
  it.each([
    { name: 'wide', width: 1280, height: 800 },
    { name: 'narrow', width: 420, height: 860 },
  ])('overlay, games and music, $name', async ({ name, ...size }) => {
    const page = await inTheShell(size);
    await open(page, 'overlay');
    await dialog(page).getByRole('heading', { name: 'Расположение на экране' }).waitFor();
    await dialog(page).getByRole('group', { name: 'Пример' }).getByRole('button', { name: 'Сообщения' }).click();
    await shots(page, `overlay-${name}`);

    await open(page, 'games');
    await dialog(page).getByRole('heading', { name: 'Игры на этом компьютере' }).waitFor();
    await dialog(page).getByText('сейчас', { exact: true }).waitFor();
    await dialog(page).getByRole('switch', { name: 'Показывать Блокнот' }).waitFor();
    await shots(page, `games-${name}`);

    await open(page, 'music');
    await dialog(page).getByRole('button', { name: 'Подключить плеер' }).click();
    await dialog(page).getByText('Выберите свой плеер').waitFor();
    await shots(page, `music-${name}-choosing`);
    if (name === 'narrow') return;
    await dialog(page).getByRole('combobox', { name: 'Медиаплеер' }).selectOption('desk');
    await dialog(page).getByRole('button', { name: 'Подключить плеер' }).click();
    await page.evaluate(() =>
      window.__fakeShell?.fire('music-preview', { generation: 5, sourceKey: 'desk', state: 'playing', revision: 2, track: { title: 'Ночной город', artist: 'Стенд', durationMs: 215_000, positionMs: 64_000, rate: 1 }, controls: { play: true, pause: true, previous: true, next: true, seek: true } }),
    );
    await dialog(page).getByText('Ночной город').waitFor();
    await shots(page, 'music-wide-playing');
  });

  it('links the sibling music service through its own origin, and a second tab follows', async () => {
    await h.page.setViewportSize({ width: 1280, height: 800 });
    await signedInAgain(h);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    const second = await h.context.newPage();
    await second.goto(h.page.url());
    await second.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await open(second, 'music');
    await open(h.page, 'music');
    const connect = dialog(h.page).getByRole('link', { name: 'Подключить' });
    await expect.poll(() => connect.getAttribute('href')).toMatch(/\/connect\/quorin\?link=quorin&challenge=/);
    await shots(h.page, 'music-vorla-unlinked');
    const [consent] = await Promise.all([h.context.waitForEvent('page'), connect.click()]);
    await dialog(h.page).getByText('Подтвердите в окне Vorla — оно открылось в браузере.').waitFor();
    await consent.getByRole('link', { name: 'Разрешить' }).click();
    await consent.waitForURL(/\/vorla\/link\.html$/);
    expect(new URL(consent.url()).hash).toBe('');
    await dialog(h.page).getByText('Vorla подключён').waitFor();
    await dialog(second).getByText('Vorla подключён').waitFor();
    await dialog(h.page).getByText('Аккаунт Алиса в Vorla').waitFor();
    await shots(h.page, 'music-vorla-linked');
    await second.close();
  });
});
