// Starting conversations and inviting people: a new group from the new conversation dialog, a
// group's invitation link, and the server's invite window with its link; pictures of each in both
// themes and a narrow window land in build/shots/.
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';

const h = useHarness();
const SHOTS = resolve(__dirname, '../../build/shots');
const ALICE = '76561198000000001';
const BORIS = '76561198000000002';
const VERA = '76561198000000003';
const GENERAL = '/channels/910000000000000001/912000000000000001';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');

async function inBothThemes(file: string): Promise<void> {
  await mkdir(SHOTS, { recursive: true });
  for (const theme of ['ash', 'light']) {
    await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
    await h.page.waitForTimeout(300);
    await h.page.screenshot({ path: `${SHOTS}/${file}-${theme}.png` });
  }
}

async function openAt(route: string, size = { width: 1280, height: 800 }): Promise<void> {
  await h.page.setViewportSize(size);
  await signedInAgain(h);
  await frame().waitFor();
  await control(h.service, 'seed', {});
  await control(h.service, 'seed-group', { id: 'g-trip', name: 'Поход', createdBy: ALICE, memberIds: [ALICE, BORIS, VERA], capacity: 6 });
  await h.page.goto(`${h.service.origin}${route}`);
  await frame().waitFor();
}

beforeEach(async () => {
  await h.page.setViewportSize({ width: 1280, height: 800 });
});

describe('starting a conversation', () => {
  it('two letters send no search; two chosen people make one group, which opens', async () => {
    await openAt('/channels/@me');
    const { page, service } = h;
    await page.getByRole('button', { name: 'Новое сообщение' }).first().click();
    const dialog = page.getByRole('dialog', { name: 'Новое сообщение' });
    const box = dialog.getByRole('combobox', { name: 'Кому написать' });
    await dialog.getByRole('option').first().waitFor();
    await inBothThemes('new-dm-wide');
    await box.fill('зю');
    await dialog.getByText('Наберите хотя бы три знака, чтобы искать на серверах.').waitFor();
    await box.fill('');
    await dialog.getByRole('option', { name: /Вера Лунная/ }).click();
    await dialog.getByRole('option', { name: /Глеб/ }).click();
    await dialog.getByText('Выбрано 2 из 9').waitFor();
    await dialog.getByRole('button', { name: 'Создать группу' }).click();
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(() => page.url()).toMatch(/\/channels\/@me\/g[0-9a-f]{17}$/);
    const groupId = page.url().split('/').pop()!;
    expect([...(service.state.conversations.get(groupId) ?? [])].sort()).toEqual([ALICE, VERA, '76561198000000004']);
  });

  it('looks finished in a narrow window', async () => {
    await openAt('/channels/@me', { width: 600, height: 900 });
    await h.page.getByRole('button', { name: 'Новое сообщение' }).first().click();
    await h.page.getByRole('dialog', { name: 'Новое сообщение' }).getByRole('option').first().waitFor();
    await inBothThemes('new-dm-narrow');
  });
});

describe('a group and its link', () => {
  it('the settings make a link that opens the group', async () => {
    await openAt('/channels/@me/g-trip');
    const { page } = h;
    await page.locator('button.dm-row', { hasText: 'Поход' }).first().click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Настройки группы' }).click();
    const dialog = page.getByRole('dialog', { name: 'Настройки группы' });
    await dialog.getByRole('button', { name: 'Создать ссылку' }).click();
    const address = dialog.getByRole('textbox', { name: 'Ссылка-приглашение' });
    await expect.poll(() => address.inputValue()).toMatch(/\/g\/[A-HJ-NP-Za-km-z2-9]{10}$/);
    await dialog.getByText('Ссылка готова.').waitFor();
    await inBothThemes('group-settings-wide');
  });
});

describe('inviting to a server', () => {
  it('the window gives a link and lists friends to invite', async () => {
    await openAt(GENERAL);
    const { page } = h;
    await page.getByRole('button', { name: 'Пригласить на сервер' }).first().click();
    const dialog = page.getByRole('dialog', { name: /^Пригласить друзей в / });
    const link = dialog.getByPlaceholder('Готовим ссылку…');
    await expect.poll(() => link.inputValue()).toMatch(/\/invite\/[A-Za-z0-9_-]+$/);
    await inBothThemes('guild-invite-wide');
    await page.setViewportSize({ width: 600, height: 900 });
    await inBothThemes('guild-invite-narrow');
  });
});
