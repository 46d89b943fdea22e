// The server profile's banner against the stand-in: a large picture framed to 16:9 and stored at
// 1920×1080 with the middle it was framed on; a moving WebP kept as a still below the level that
// animates, and as the animated banner with its frame at that level; a receipt whose check is
// older than a day is not sent again. Pictures go to build/shots/ in both themes and at 940×600.
import { expect, it } from 'vitest';
import { PERM } from '../src/shared/permissionBits';
import { CINEMA, cinemaManager, openCinemaSettings } from './cinemaManager';
import { control, useHarness } from './harness';
import { bandsPng, movingWebp } from './pictures';
import { themeShots } from './themeShots';

const h = useHarness();
const RED: [number, number, number] = [220, 40, 40];
const GREEN: [number, number, number] = [40, 200, 60];
const BLUE: [number, number, number] = [40, 60, 220];

type Profile = { banner: string | null; animatedBanner: string | null; pictures: Map<string, string> };
const profile = () => (h.service.state.guilds.get(CINEMA) as unknown as { publicProfile?: Profile }).publicProfile;
const kindsStored = () => [...(profile()?.pictures.values() ?? [])];

async function openProfilePage(level: string) {
  await control(h.service, 'guild-banner', { guildId: CINEMA, level, boosts: 14 });
  await openCinemaSettings(h);
  const dialog = h.page.getByRole('dialog', { name: 'Настройки сервера' });
  await dialog.getByRole('tab', { name: 'Профиль сервера' }).click();
  await dialog.getByText('Баннер сервера').first().waitFor();
  return dialog;
}

/** The stored picture's size and the colours of its rows at a tenth, a half and nine tenths of its height. */
async function storedPicture(url: string): Promise<{ width: number; height: number; rows: number[][] }> {
  return h.page.evaluate(async (path) => {
    const picture = await createImageBitmap(await (await fetch(path)).blob());
    const canvas = document.createElement('canvas');
    canvas.width = picture.width;
    canvas.height = picture.height;
    const context = canvas.getContext('2d')!;
    context.drawImage(picture, 0, 0);
    const rows = [0.1, 0.5, 0.9].map((share) => [...context.getImageData(picture.width / 2, Math.round(picture.height * share), 1, 1).data.slice(0, 3)]);
    return { width: picture.width, height: picture.height, rows };
  }, url);
}
const near = (got: number[], want: readonly number[]) => got.every((value, i) => Math.abs(value - want[i]) < 24);

async function chooseBanner(dialog: ReturnType<typeof h.page.getByRole>, name: string, mimeType: string, buffer: Buffer) {
  await dialog.locator('input[type=file][aria-label="Баннер сервера"]').setInputFiles({ name, mimeType, buffer });
  const cropper = h.page.getByRole('dialog', { name: 'Баннер сервера' });
  await cropper.getByRole('button', { name: 'Применить' }).waitFor();
  return cropper;
}

it('frames a large picture, keeps a moving WebP as the animated banner only at level 3, and lets a day-old receipt go', async () => {
  await cinemaManager(h, PERM.MANAGE_GUILD);
  let dialog = await openProfilePage('буст 2');
  await dialog.getByText('16:9, от 960×540. GIF с движением — анимацией с уровня 3, пока сохранится первый кадр.').waitFor();

  // A square picture of three bands: the 16:9 frame in its middle cuts into the red and the blue.
  let cropper = await chooseBanner(dialog, 'bands.png', 'image/png', bandsPng(3000, 3000, [[1 / 3, RED], [1 / 3, GREEN], [1 / 3, BLUE]]));
  await themeShots(h.page, 'guild-banner-crop');
  await cropper.getByRole('button', { name: 'Применить' }).click();
  await expect.poll(() => kindsStored()).toEqual(['banner']);
  const [still] = [...profile()!.pictures.keys()];
  const framed = await storedPicture(still);
  expect([framed.width, framed.height]).toEqual([1920, 1080]);
  expect([near(framed.rows[0], RED), near(framed.rows[1], GREEN), near(framed.rows[2], BLUE)]).toEqual([true, true, true]);

  // Below the level that animates, a moving WebP is framed as its first frame only.
  const moving = await movingWebp(h.page, 960, 540, ['#e07a22', '#1597e5']);
  cropper = await chooseBanner(dialog, 'moving.webp', 'image/webp', moving);
  expect(await cropper.getByText(/Показан неподвижный кадр/).count()).toBe(0);
  await cropper.getByRole('button', { name: 'Применить' }).click();
  await expect.poll(() => kindsStored()).toEqual(['banner', 'banner']);
  await dialog.getByText('Заменить', { exact: true }).waitFor();
  expect(await dialog.getByRole('button', { name: 'Убрать анимацию' }).count()).toBe(0);
  await h.page.getByRole('button', { name: 'Сохранить изменения' }).click();
  await expect.poll(() => profile()?.banner ?? null).toBe([...profile()!.pictures.keys()][1]);

  // A picture whose header names another type than its file is refused before it is read.
  await dialog.locator('input[type=file][aria-label="Баннер сервера"]').setInputFiles({ name: 'fake.webp', mimeType: 'image/webp', buffer: bandsPng(1920, 1080, [[1, RED]]) });
  await dialog.getByText('Не удалось прочитать картинку: файл повреждён или это не PNG, JPEG, WebP или GIF.').waitFor();
  expect(kindsStored()).toHaveLength(2);

  // At level 3 the same picture keeps moving: its still first, then the original cut by the frame.
  await dialog.getByRole('button', { name: 'Закрыть' }).first().click();
  await h.page.reload();
  dialog = await openProfilePage('буст 3');
  await dialog.getByText('16:9, от 960×540. GIF или WebP с движением станет анимированным баннером.').waitFor();
  const animation = h.page.waitForRequest((request) => request.method() === 'POST' && request.url().includes('/profile/images/animatedBanner'));
  cropper = await chooseBanner(dialog, 'moving.webp', 'image/webp', moving);
  await cropper.getByText(/Показан неподвижный кадр/).waitFor();
  await cropper.getByRole('button', { name: 'Применить' }).click();
  expect(new URL((await animation).url()).searchParams.get('frame')).toBe('0,0,1000000,1000000');
  await dialog.getByRole('button', { name: 'Убрать анимацию' }).waitFor();
  await dialog.getByText('Анимированный: играет пять секунд при появлении и при наведении. Кто выключил движение в системе, видит неподвижный кадр.').waitFor();
  expect(kindsStored()).toEqual(['banner', 'banner', 'banner', 'animatedBanner']);
  await dialog.locator('.profile-picture-box').first().scrollIntoViewIfNeeded();
  await themeShots(h.page, 'guild-banner-animated');
  await h.page.setViewportSize({ width: 940, height: 600 });
  await dialog.locator('.profile-picture-box').first().scrollIntoViewIfNeeded();
  await themeShots(h.page, 'guild-banner-animated-narrow');
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await h.page.getByRole('button', { name: 'Сохранить изменения' }).click();
  await expect.poll(() => profile()?.animatedBanner ?? null).not.toBeNull();
  expect(profile()!.pictures.get(profile()!.animatedBanner!)).toBe('animatedBanner');

  // The invite background shows where the invite card will cover it.
  await dialog.locator('input[type=file][aria-label="Фон приглашения"]').setInputFiles({ name: 'splash.png', mimeType: 'image/png', buffer: bandsPng(1920, 1080, [[0.5, BLUE], [0.5, GREEN]]) });
  await h.page.getByRole('dialog', { name: 'Фон приглашения' }).getByRole('button', { name: 'Применить' }).click();
  const scheme = dialog.getByText('Схема размещения: размер карточки зависит от экрана.');
  await scheme.waitFor();
  expect(kindsStored().at(-1)).toBe('inviteSplash');
  await scheme.scrollIntoViewIfNeeded();
  await themeShots(h.page, 'guild-invite-splash');

  // A still whose answer is lost waits for its check; a day later the check is not sent.
  await h.page.route('**/profile/images/banner**', (route) => route.abort());
  await chooseBanner(dialog, 'bands.png', 'image/png', bandsPng(1920, 1080, [[1, GREEN]])).then((opened) => opened.getByRole('button', { name: 'Применить' }).click());
  await dialog.getByRole('button', { name: 'Проверить загрузку' }).waitFor();
  await h.page.unroute('**/profile/images/banner**');
  const sent: string[] = [];
  h.page.on('request', (request) => request.url().includes('/profile/images/') && sent.push(request.url()));
  // Last in the file: the page's clock stays fixed for the rest of its life.
  await h.page.clock.setFixedTime(Date.now() + 24 * 60 * 60 * 1000 + 60_000);
  await dialog.getByRole('button', { name: 'Проверить загрузку' }).click();
  await dialog.getByText('Срок проверки квитанции истёк. Отложите проверку и выберите изображение заново.').waitFor();
  expect(sent).toEqual([]);
  await dialog.getByRole('button', { name: 'Отложить проверку' }).scrollIntoViewIfNeeded();
  await themeShots(h.page, 'guild-banner-expired');
  await dialog.getByRole('button', { name: 'Отложить проверку' }).click();
  await dialog.getByText('Проверка отложена. Изображение пока не применено к профилю.').waitFor();
});
