// A member who may add expressions, on the server's emoji, sticker and soundboard pages against the
// stand-in: an emoji named from its file, a picture that only claims to be a PNG refused, two
// sticker drafts (one framed again in the sticker editor) added at once, a stored sticker framed
// again from its picture on the stand-in, and a sound clip uploaded from an Ogg file. Pictures go to
// build/shots/ in both themes and at 420 px.
import { readFileSync } from 'node:fs';
import { expect, it } from 'vitest';
import { PERM } from '../src/shared/permissionBits';
import { drawPng } from '../../tools/stand-service/src/pictures.js';
import { CINEMA, cinemaManager, openCinemaSettings } from './cinemaManager';
import { useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();
const GONG = readFileSync(new URL('../../tools/stand-service/sounds/gong.ogg', import.meta.url));
const picture = (name: string, rgb: [number, number, number]) => ({ name, mimeType: 'image/png', buffer: drawPng(64, 64, rgb) });
type Stored = { emoji?: { name: string; url: string }[] };

it('adds an emoji, two stickers and a sound clip, and refuses a page dressed as a picture', async () => {
  await cinemaManager(h, PERM.CREATE_EXPRESSIONS);
  await openCinemaSettings(h);
  const dialog = h.page.getByRole('dialog', { name: 'Настройки сервера' });

  await dialog.getByRole('tab', { name: 'Эмодзи' }).click();
  const emojiPage = dialog.getByRole('region', { name: 'Эмодзи' });
  await emojiPage.getByText('Эмодзи нет').waitFor();
  await emojiPage.locator('input[type=file]').setInputFiles({ name: 'fake.png', mimeType: 'image/png', buffer: Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" onload="alert(1)"/>') });
  await h.page.getByText('Это не картинка. Подойдут PNG, JPEG, GIF и WebP.').first().waitFor();
  await emojiPage.locator('input[type=file]').setInputFiles(picture('Party Parrot.png', [200, 80, 60]));
  const name = emojiPage.getByRole('textbox', { name: 'Имя эмодзи' });
  await expect.poll(() => name.inputValue()).toBe('party_parrot');
  await themeShots(h.page, 'guild-emoji-draft');
  await emojiPage.getByRole('button', { name: 'Добавить' }).click();
  await emojiPage.getByText('Эмодзи — 1 из 50').waitFor();
  expect((h.service.state.guilds.get(CINEMA) as unknown as Stored).emoji?.map((item) => item.name)).toEqual(['party_parrot']);
  await themeShots(h.page, 'guild-emoji-page');

  await dialog.getByRole('tab', { name: 'Стикеры' }).click();
  const stickerPage = dialog.getByRole('region', { name: 'Стикеры' });
  await stickerPage.getByText('Стикеров нет').waitFor();
  await stickerPage.locator('input[type=file]').setInputFiles([picture('cat_ninja-v2.png', [60, 140, 200]), picture('dog.png', [90, 180, 90])]);
  const names = stickerPage.getByRole('textbox', { name: 'Имя' });
  await expect.poll(() => names.first().inputValue()).toBe('cat ninja v2');
  await names.nth(1).fill('пёс');
  for (const index of [0, 1]) await stickerPage.getByRole('textbox', { name: 'Эмодзи' }).nth(index).fill(index === 0 ? '😺' : '🐶');
  await stickerPage.getByRole('button', { name: 'Добавить все (2)' }).waitFor();
  await stickerPage.getByRole('button', { name: 'Изменить изображение: dog.png' }).click();
  const stickerEditor = h.page.getByRole('dialog', { name: 'Изменить стикер' });
  await stickerEditor.getByRole('button', { name: 'Применить' }).waitFor();
  await themeShots(h.page, 'guild-sticker-editor');
  await stickerEditor.getByRole('button', { name: 'Применить' }).click();
  await stickerEditor.waitFor({ state: 'detached' });
  await stickerPage.getByRole('button', { name: 'Добавить все (2)' }).waitFor();
  await themeShots(h.page, 'guild-sticker-drafts');
  await h.page.setViewportSize({ width: 420, height: 860 });
  await themeShots(h.page, 'guild-sticker-drafts-narrow');
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await stickerPage.getByRole('button', { name: 'Добавить все (2)' }).click();
  await stickerPage.getByText('Стикеры — 2 из 5').waitFor();
  await stickerPage.getByRole('button', { name: 'Изменить стикер «пёс»' }).waitFor();
  await themeShots(h.page, 'guild-sticker-page');
  // A stored sticker is framed again from its picture on the stand-in, without its file at hand.
  const stored = () => stickerPage.getByRole('img', { name: 'Стикер «пёс»' }).getAttribute('src');
  const before = await stored();
  await stickerPage.getByRole('button', { name: 'Изменить стикер «пёс»' }).click();
  await stickerPage.getByRole('button', { name: 'Изменить изображение: пёс' }).click();
  await stickerEditor.getByRole('button', { name: 'Применить' }).click();
  await stickerEditor.waitFor({ state: 'detached' });
  await stickerPage.getByRole('button', { name: 'Сохранить' }).click();
  await stickerPage.getByRole('button', { name: 'Сохранить' }).waitFor({ state: 'detached' });
  await expect.poll(stored).not.toBe(before);
  expect(await stored()).toMatch(/\/uploads\/[0-9a-f]{32}\.webp$/);

  await dialog.getByRole('tab', { name: 'Звуковая панель' }).click();
  const soundPage = dialog.getByRole('region', { name: 'Звуковая панель' });
  await soundPage.getByRole('button', { name: 'Загрузить звук' }).first().click();
  const soundDialog = h.page.getByRole('dialog', { name: 'Загрузить звук' });
  await soundDialog.locator('input[type=file]').setInputFiles({ name: 'big_gong.ogg', mimeType: 'audio/ogg', buffer: GONG });
  await soundDialog.getByRole('img', { name: 'Волна звука с выбранным отрывком' }).waitFor();
  expect(await soundDialog.getByRole('textbox', { name: 'Имя звука' }).inputValue()).toBe('big gong');
  await soundDialog.getByRole('slider', { name: 'Начало' }).fill('300');
  await themeShots(h.page, 'guild-sound-dialog');
  await soundDialog.getByRole('button', { name: 'Загрузить', exact: true }).click();
  await soundDialog.waitFor({ state: 'detached' });
  await soundPage.getByRole('button', { name: 'Прослушать «big gong»' }).waitFor();
  await themeShots(h.page, 'guild-soundboard-page');
  await h.page.setViewportSize({ width: 420, height: 860 });
  await themeShots(h.page, 'guild-soundboard-page-narrow');
});
