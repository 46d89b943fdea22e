// A chat card of the sibling music service plays its track through the linked account: the
// second-origin stand-in gives the playback address and the generated sound, and the dock shows
// the track with its controls; screenshots in both themes and narrow.
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';

const SHOTS = process.env.QUORIN_SHOTS ?? join(tmpdir(), 'quorin-settings-shots');
const h = useHarness([], { vorla: true });
const GENERAL = '912000000000000001';
const TRACK = 'stand1track';
const dialog = (page: Page) => page.getByRole('dialog', { name: 'Настройки' });
const open = (page: Page, section: string) => page.evaluate((name) => (window as unknown as { __quoval: { store: { openSettings(section: string): void } } }).__quoval.store.openSettings(name), section);

async function shots(page: Page, file: string) {
  for (const theme of ['ash', 'light']) {
    await page.evaluate((name) => document.documentElement.setAttribute('data-тема', name), theme);
    await page.screenshot({ path: join(SHOTS, `${file}-${theme}.png`) });
  }
}

async function linkVorla(page: Page) {
  await open(page, 'music');
  const connect = dialog(page).getByRole('link', { name: 'Подключить' });
  await expect.poll(() => connect.getAttribute('href')).toMatch(/\/connect\/quorin\?/);
  const [consent] = await Promise.all([h.context.waitForEvent('page'), connect.click()]);
  await consent.getByRole('link', { name: 'Разрешить' }).click();
  await dialog(page).getByText('Vorla подключён').waitFor();
  await consent.close();
  await page.keyboard.press('Escape');
  await dialog(page).waitFor({ state: 'detached' });
}

function postCard() {
  const list = h.service.state.chat.channels.get(GENERAL) ?? [];
  const last = list[list.length - 1];
  const at = Date.parse(last.createdAt) + 1000;
  list.push({
    id: String(BigInt(last.id) + 1n),
    channelId: GENERAL,
    authorId: last.authorId,
    authorName: last.authorName,
    createdAt: new Date(at).toISOString(),
    content: `Послушайте: https://vorla.ru/track/${TRACK}`,
    preview: { url: `https://vorla.ru/track/${TRACK}`, title: 'Ночной город', description: 'Стенд', music: { via: 'vorla', kind: 'track', id: TRACK, tone: { h: 210, s: 60, l: 40 } } },
  } as (typeof list)[number]);
}

describe('the sibling service player', () => {
  it('a chat card plays the generated track in the dock, and closing it stops the player', async () => {
    await h.page.setViewportSize({ width: 1280, height: 800 });
    await signedInAgain(h);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await control(h.service, 'seed-channel', { channelId: GENERAL, count: 3 });
    postCard();
    await h.page.goto(`${h.service.origin}/channels/@me`);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await linkVorla(h.page);
    await h.page.getByRole('treeitem', { name: 'Северный клуб' }).click();
    const card = h.page.getByRole('article', { name: 'Трек: Ночной город — Стенд. Музыка через Vorla' });
    await card.getByRole('button', { name: 'Слушать' }).click();
    const dock = h.page.getByRole('region', { name: 'Плеер: Ночной город — Стенд. Музыка через Vorla' });
    await expect.poll(() => dock.getAttribute('data-status'), { timeout: 15_000 }).toBe('playing');
    // The generated sound runs: the time moves past the start and the length is known.
    await expect.poll(() => dock.locator('.vorla-time').textContent(), { timeout: 15_000 }).toMatch(/^0:0[1-9] \/ 0:30$/);
    await card.getByRole('button', { name: 'Пауза' }).click();
    await expect.poll(() => dock.getAttribute('data-status')).toBe('paused');
    await shots(h.page, 'vorla-dock-wide');
    await dock.getByRole('button', { name: /^Громкость музыки/ }).click();
    await dock.getByRole('group', { name: 'Громкость музыки' }).waitFor();
    await shots(h.page, 'vorla-dock-volume');
    await h.page.setViewportSize({ width: 420, height: 860 });
    await shots(h.page, 'vorla-dock-narrow');
    await dock.getByRole('button', { name: 'Закрыть плеер' }).click();
    await dock.waitFor({ state: 'detached' });
    await card.getByRole('button', { name: 'Слушать' }).waitFor();
  });
});
