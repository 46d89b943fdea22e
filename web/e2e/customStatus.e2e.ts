// One's own status from the panel's card: a custom status with its clear-after time, and the
// presence menu, where going invisible clears a manual "do not disturb", also on the phone's own
// sheet; pictures in both themes.
import { beforeEach, describe, expect, it } from 'vitest';
import { signedInAgain, standRecord, useHarness } from './harness';
import { themeShots } from './themeShots';

const ALICE = '76561198000000001';
const h = useHarness();
const saves = () => standRecord<Record<string, unknown>[]>(h.service, 'settings-saves');
const popover = () => h.page.getByRole('dialog', { name: 'Мой профиль' });

beforeEach(async () => {
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await signedInAgain(h);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await h.page.getByRole('button', { name: /^Мой профиль и статус/ }).click();
  await popover().waitFor();
});

describe('own status', () => {
  it('sets a custom status that clears today and shows it on the panel card', async () => {
    await themeShots(h.page, 'own-status-menu');
    await popover().getByRole('button', { name: /^Установить свой статус/ }).click();
    const dialog = h.page.getByRole('dialog', { name: 'Настроить статус' });
    await dialog.waitFor();
    await dialog.getByRole('textbox').fill('  <b>Пишу</b> код  ');
    await dialog.getByRole('combobox', { name: 'Убрать через' }).click();
    await h.page.getByRole('option', { name: 'Сегодня' }).click();
    await themeShots(h.page, 'custom-status-dialog');
    await dialog.getByRole('button', { name: 'Сохранить' }).click();
    await dialog.waitFor({ state: 'detached' });
    const end = new Date();
    end.setHours(23, 59, 59, 999);
    await expect.poll(async () => (await saves()).at(-1)?.customStatus).toEqual({ text: '<b>Пишу</b> код', until: expect.any(Number) });
    const until = ((await saves()).at(-1)?.customStatus as { until: number }).until;
    expect([end.getTime(), end.getTime() + 86_400_000]).toContain(until);
    await h.page.getByRole('button', { name: /^Мой профиль и статус/ }).click();
    await popover().getByText('<b>Пишу</b> код').waitFor();
  });

  it('going invisible clears a manual do-not-disturb, and picking it again returns to automatic', async () => {
    await popover().getByRole('button', { name: 'Статус: В сети' }).click();
    await popover().getByRole('button', { name: /^Не беспокоить/ }).click();
    await expect.poll(async () => (await saves()).at(-1)).toMatchObject({ manualStatus: 'dnd', invisible: false });
    await popover().locator('.mp-card .presence-dot.presence-dnd').waitFor();
    await popover().getByRole('button', { name: /^Невидимый/ }).click();
    await expect.poll(async () => (await saves()).at(-1)).toMatchObject({ invisible: true, manualStatus: null, manualUntil: null });
    await expect.poll(() => popover().getByRole('button', { name: /^Невидимый/ }).getAttribute('aria-pressed')).toBe('true');
    await popover().getByRole('button', { name: 'На время' }).nth(0).click();
    await popover().getByRole('menuitem', { name: 'На 1 час' }).click();
    await expect.poll(async () => (await saves()).at(-1)).toMatchObject({ manualStatus: 'idle', manualUntil: expect.any(Number), invisible: false });
  });

  it('the phone\'s own sheet carries the same presence menu, timer and all', async () => {
    await h.page.keyboard.press('Escape');
    await popover().waitFor({ state: 'detached' });
    await h.page.setViewportSize({ width: 420, height: 860 });
    // The navigation drawer holds the own identity at its foot.
    await h.page.getByRole('button', { name: 'К сообщениям' }).click();
    await h.page.getByRole('button', { name: /^Мой профиль и статус/ }).click();
    const sheet = h.page.getByRole('dialog', { name: 'Ваш профиль' });
    await sheet.getByRole('button', { name: /^Не беспокоить/ }).click();
    await expect.poll(async () => (await saves()).at(-1)).toMatchObject({ manualStatus: 'dnd', manualUntil: null, invisible: false });
    await expect.poll(() => sheet.getByRole('button', { name: /^Не беспокоить/ }).getAttribute('aria-pressed')).toBe('true');
    await sheet.locator('.own-sheet-face .presence-dot.presence-dnd').waitFor();
    await sheet.getByRole('button', { name: 'На время' }).nth(1).click();
    await sheet.getByRole('menu', { name: 'На сколько' }).getByText('Выбрано').waitFor();
    await themeShots(h.page, 'own-sheet-presence-narrow');
    await sheet.getByRole('menuitem', { name: 'На 8 часов' }).click();
    await expect.poll(async () => (await saves()).at(-1)).toMatchObject({ manualStatus: 'dnd', manualUntil: expect.any(Number) });
  });

  it('the own popover grows up from the panel as wide as it; the presence menu opens beside it and Escape closes that first', async () => {
    const alice = h.service.state.accounts.get(ALICE) as unknown as { settings: Record<string, unknown> };
    alice.settings = { ...alice.settings, pronouns: 'она/её', bio: 'Собираю пати по вечерам: https://example.org/party', bannerColor: '#3b6fd4' };
    await h.page.setViewportSize({ width: 800, height: 720 });
    await h.page.reload();
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await h.page.getByRole('button', { name: /^Мой профиль и статус/ }).click();
    await popover().getByText('alice • она/её').waitFor();
    const panel = (await h.page.locator('.user-panel').boundingBox())!;
    const card = (await popover().boundingBox())!;
    expect([Math.round(card.x), Math.round(card.width), Math.round(card.y + card.height)]).toEqual([Math.round(panel.x), Math.round(panel.width), Math.round(panel.y - 8)]);
    expect(await popover().getByRole('link', { name: 'https://example.org/party' }).getAttribute('href')).toBe('https://example.org/party');
    await popover().getByRole('button', { name: 'Статус: В сети' }).click();
    const menu = popover().getByRole('region', { name: 'Статус' });
    await menu.waitFor();
    expect((await menu.boundingBox())!.x).toBeGreaterThanOrEqual(card.x + card.width + 8);
    await themeShots(h.page, 'own-profile-presence-800');
    await h.page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });
    await popover().getByRole('button', { name: 'Редактировать профиль' }).click();
    await popover().waitFor({ state: 'detached' });
    await h.page.getByRole('dialog', { name: 'Основной профиль' }).waitFor();
  });

  // Last in the file: the page's clock stays fixed for the rest of its life.
  it('"Сегодня" chosen half a minute before midnight lasts to the end of the next day', async () => {
    const late = new Date();
    late.setHours(23, 59, 30, 0);
    const end = new Date(late);
    end.setDate(end.getDate() + 1);
    end.setHours(23, 59, 59, 999);
    await h.page.clock.setFixedTime(late);
    await popover().getByRole('button', { name: /^Установить свой статус/ }).click();
    const dialog = h.page.getByRole('dialog', { name: 'Настроить статус' });
    await dialog.getByRole('textbox').fill('До завтра');
    await dialog.getByRole('combobox', { name: 'Убрать через' }).click();
    await h.page.getByRole('option', { name: 'Сегодня' }).click();
    await dialog.getByRole('button', { name: 'Сохранить' }).click();
    await expect.poll(async () => (await saves()).at(-1)?.customStatus).toEqual({ text: 'До завтра', until: end.getTime() });
  });
});
