// GIF favourites against the stand-in: a star in the picker and on a GIF in a message, and the
// favourites category that lists what was starred.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, seededSignedIn, useHarness } from './harness';

const h = useHarness();

beforeEach(async () => {
  await seededSignedIn(h);
  await control(h.service, 'gateway/config', { sendMode: 'confirm' });
});

describe('GIF favourites', () => {
  const picker = () => h.page.getByRole('dialog', { name: 'Выбор GIF' });
  const sections = () => picker().getByRole('group', { name: 'Разделы GIF' });
  const openPicker = async () => {
    await h.page.getByRole('button', { name: 'Выбрать GIF' }).click();
    await sections().getByRole('button', { name: 'Популярные GIF' }).waitFor();
  };

  it('a star in the results fills the favourites; the sent GIF shows it starred, and unstarring it there empties them', async () => {
    await h.page.goto(`${h.service.origin}/channels/910000000000000001/912000000000000001`);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await openPicker();
    await sections().getByRole('button', { name: 'Популярные GIF' }).click();
    const tile = picker().locator('.gif-tile').filter({ has: h.page.getByRole('button', { name: 'Отправить GIF «кот 1»' }) });
    await tile.hover();
    await tile.getByRole('button', { name: 'В избранное' }).click();
    await picker().getByRole('status').filter({ hasText: 'Добавлено в избранное' }).waitFor();
    expect(await tile.getByRole('button', { name: 'Убрать из избранного' }).getAttribute('aria-pressed')).toBe('true');

    await picker().getByRole('button', { name: 'Назад к разделам GIF' }).click();
    await sections().getByRole('button', { name: /Избранное/ }).click();
    await picker().getByText('Избранное: 1 из', { exact: false }).waitFor();
    await picker().getByRole('button', { name: 'Отправить GIF «кот 1»' }).click();

    const sentGif = h.page.locator('.att-gif[aria-label="GIF «кот 1»"]');
    await sentGif.waitFor();
    await expect.poll(() => h.page.locator('.msg.pending').count()).toBe(0);
    await sentGif.hover();
    const star = sentGif.getByRole('button', { name: 'Убрать из избранного' });
    expect(await star.getAttribute('aria-pressed')).toBe('true');
    await star.click();
    await sentGif.getByRole('button', { name: 'В избранное' }).waitFor();

    await openPicker();
    await sections().getByRole('button', { name: /Избранное/ }).click();
    await picker().getByText('Здесь будут ваши GIF.', { exact: false }).waitFor();
  });
});
