// A manager's road to the server's tag against the stand-in: the tag page set at the first boost
// level, the public profile written, the tag worn from the chooser, and a message whose tag opens
// the server's card. Pictures go to build/shots/ in both themes and at 420 px.
import { expect, it } from 'vitest';
import { PERM } from '../src/shared/permissionBits';
import { CINEMA, cinemaManager, openCinemaSettings } from './cinemaManager';
import { control, useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();
const CINEMA_WATCH = '912000000000000012';

it('sets the tag, wears it, and opens the server card from a message', async () => {
  await cinemaManager(h, PERM.MANAGE_GUILD);
  await control(h.service, 'guild-banner', { guildId: CINEMA, level: 'буст 1', boosts: 2 });
  await openCinemaSettings(h);
  const dialog = h.page.getByRole('dialog', { name: 'Настройки сервера' });
  await dialog.getByRole('tab', { name: 'Тег сервера' }).click();
  const letters = dialog.getByRole('textbox', { name: 'Буквы тега' });
  await letters.fill('a-b');
  await dialog.getByText('Тег содержит от 1 до 4 букв или цифр.').waitFor();
  await letters.fill('кино');
  expect(await letters.inputValue()).toBe('КИНО');
  await dialog.getByRole('radio', { name: 'Огонь, набор «Основные»' }).click();
  await dialog.getByRole('radio', { name: 'Цвет «Голубой»' }).click();
  await dialog.getByRole('switch', { name: 'Показывать тег сервера' }).click();
  await expect.poll(() => dialog.getByRole('radio', { name: 'Моно' }).isDisabled()).toBe(true);
  await themeShots(h.page, 'guild-tag-page');
  await h.page.setViewportSize({ width: 420, height: 860 });
  await themeShots(h.page, 'guild-tag-page-narrow');
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await h.page.getByRole('button', { name: 'Сохранить изменения' }).click();
  await expect.poll(() => (h.service.state.guilds.get(CINEMA) as unknown as { tag?: { config?: { text: string } } }).tag?.config?.text).toBe('КИНО');

  // The public profile beside it: what a manager writes is drawn as text in the preview.
  await dialog.getByRole('tab', { name: 'Профиль сервера' }).click();
  await dialog.getByRole('textbox', { name: 'Описание сервера' }).fill('Смотрим кино <img src=x onerror=alert(1)>');
  await dialog.getByRole('textbox', { name: 'Черта 1 из 5' }).fill('Без спойлеров');
  await dialog.getByRole('radio', { name: 'Фон «Небо»' }).click();
  await dialog.getByText('Смотрим кино <img src=x onerror=alert(1)>', { exact: true }).last().waitFor();
  await themeShots(h.page, 'guild-profile-page');
  await h.page.setViewportSize({ width: 420, height: 860 });
  await themeShots(h.page, 'guild-profile-page-narrow');
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await h.page.getByRole('button', { name: 'Сохранить изменения' }).click();
  await expect.poll(() => (h.service.state.guilds.get(CINEMA) as unknown as { publicProfile?: { traits: string[] } }).publicProfile?.traits).toEqual(['Без спойлеров']);
  await dialog.getByRole('button', { name: 'Закрыть' }).first().click();
  await dialog.waitFor({ state: 'detached' });

  await h.page.getByRole('navigation', { name: 'Каналы сервера Кино по пятницам' }).locator('.guild-title').click();
  await h.page.getByRole('menu', { name: 'Кино по пятницам' }).getByRole('menuitem', { name: 'Тег рядом с именем' }).click();
  const chooser = h.page.getByRole('dialog', { name: 'Тег сервера' });
  await chooser.getByRole('option', { name: /Кино по пятницам/ }).click();
  await chooser.getByRole('button', { name: 'Снять тег КИНО' }).waitFor();
  await themeShots(h.page, 'guild-tag-chooser');
  await chooser.getByRole('button', { name: 'Готово' }).click();

  await h.page.goto(`${h.service.origin}/channels/${CINEMA}/${CINEMA_WATCH}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  const field = h.page.getByRole('textbox', { name: 'Написать в #что-смотрим' });
  await field.fill('Сегодня смотрим <img src=x onerror=alert(1)>');
  await field.press('Enter');
  await h.page.getByText('Сегодня смотрим <img src=x onerror=alert(1)>').waitFor();
  const tag = h.page.getByRole('log').getByRole('button', { name: 'Тег сервера КИНО', exact: true }).first();
  await tag.click();
  const card = h.page.getByRole('dialog', { name: 'Профиль сервера Кино по пятницам' });
  await card.getByRole('button', { name: 'Открыть сервер' }).waitFor();
  await card.getByText('Уровень 1', { exact: false }).waitFor();
  await card.getByRole('list', { name: 'Черты сервера' }).getByText('Без спойлеров').waitFor();
  await themeShots(h.page, 'guild-card');
  await h.page.keyboard.press('Escape');
  await card.waitFor({ state: 'detached' });
});
