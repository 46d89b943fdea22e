// A server's settings window against the stand-in's rights: pages shown exactly for their bits, the
// routes behind them refusing a member without the bit, the overview saved against its snapshot, a
// goal that does not read sending nothing, and the save appearing in the audit log as its sentence.
// Pictures of the window go to build/shots/ in both themes and a narrow window.
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { PERM } from '../src/shared/permissionBits';
import { control, freshSignedIn, useHarness } from './harness';

const h = useHarness();
const SHOTS = resolve(__dirname, '../../build/shots');
const ALICE = '76561198000000001';
const CINEMA = '910000000000000002';
const TALK = '912000000000000011';

const rights = (permissions: number) =>
  control(h.service, 'guild-rights', { guildId: CINEMA, roles: [{ id: 'r-test', guildId: CINEMA, name: 'Проверка', color: '#6f9bf0', position: 1, permissions }], memberRoles: { [ALICE]: ['r-test'] } });
const dialog = () => h.page.getByRole('dialog', { name: 'Настройки сервера' });
const railLabels = () => dialog().locator('.settings-rail-tabs .settings-rail-label').allTextContents();

async function openSettings(): Promise<void> {
  await h.page.goto(`${h.service.origin}/channels/${CINEMA}/${TALK}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await h.page.getByRole('button', { name: /^Настройки сервера/ }).first().click();
  await dialog().waitFor();
}

async function shots(file: string): Promise<void> {
  await mkdir(SHOTS, { recursive: true });
  for (const theme of ['ash', 'light']) {
    await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
    await h.page.waitForTimeout(300);
    await h.page.screenshot({ path: `${SHOTS}/${file}-${theme}.png` });
  }
}

beforeEach(async () => {
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await freshSignedIn(h);
  await h.page.locator('main[data-app="quorin"]').waitFor();
  await control(h.service, 'seed', {});
});

describe('the server settings window', () => {
  it('opens a member holding only the audit bit on the log alone, and the other pages’ routes refuse them', async () => {
    await rights(PERM.VIEW_AUDIT_LOG);
    await openSettings();
    await expect.poll(railLabels).toEqual(['Журнал аудита']);
    await dialog().getByRole('heading', { name: 'Журнал аудита' }).waitFor();
    const statuses = await h.page.evaluate(async (guild) => {
      const call = async (method: string, path: string, body?: unknown) =>
        (await fetch(path, { method, headers: { 'content-type': 'application/json' }, ...(body ? { body: JSON.stringify(body) } : {}) })).status;
      return [
        await call('GET', `/api/guilds/${guild}/audit`),
        await call('GET', `/api/guilds/${guild}/settings/overview`),
        await call('GET', `/api/guilds/${guild}/roles`),
        await call('GET', `/api/guilds/${guild}/automod`),
        await call('PATCH', `/api/guilds/${guild}`, { overviewEdit: {} }),
      ];
    }, CINEMA);
    expect(statuses).toEqual([200, 403, 403, 403, 403]);
  });

  it.each([
    ['BAN_MEMBERS', PERM.BAN_MEMBERS, ['Участники', 'Баны']],
    ['MANAGE_ROLES', PERM.MANAGE_ROLES, ['Участники', 'Роли']],
    ['KICK_MEMBERS', PERM.KICK_MEMBERS, ['Заявки']],
  ])('shows each page exactly for its bits: %s', async (_name, mask, labels) => {
    await rights(mask);
    await openSettings();
    await expect.poll(railLabels).toEqual(labels);
  });

  it('saves the overview against its snapshot, refuses a goal that does not read, and logs the save as a sentence', async () => {
    await rights(PERM.MANAGE_GUILD + PERM.VIEW_AUDIT_LOG + PERM.MANAGE_ROLES);
    await openSettings();
    const name = dialog().getByLabel('Название сервера');
    await name.waitFor();
    await expect.poll(() => name.isEnabled()).toBe(true);
    await shots('guild-settings-overview');
    await name.fill('Кино по субботам');
    await dialog().getByRole('button', { name: 'Сохранить изменения' }).click();
    await expect.poll(() => (h.service.state.guilds.get(CINEMA) as unknown as { name: string }).name).toBe('Кино по субботам');

    await dialog().getByRole('tab', { name: 'Бусты' }).click();
    const goal = dialog().getByLabel('Цель по бустам');
    const patches = () => h.service.state.log.filter((entry) => entry.method === 'PATCH' && entry.path === `/api/guilds/${CINEMA}`).length;
    const before = patches();
    for (const typed of ['abc', '1500']) {
      await goal.fill(typed);
      await dialog().getByText('Введите целое число от 0 до 1000.').waitFor();
      expect(await dialog().getByRole('button', { name: 'Сохранить изменения' }).isDisabled()).toBe(true);
    }
    expect(patches()).toBe(before);
    await goal.fill('0');

    await dialog().getByRole('tab', { name: 'Журнал аудита' }).click();
    await dialog().getByText('изменил(а) настройки сервера: название').waitFor();
    await shots('guild-settings-audit');

    await dialog().getByRole('tab', { name: 'Роли' }).click();
    await dialog().getByRole('button', { name: 'Проверка', exact: true }).waitFor();
    await shots('guild-settings-roles');
    await h.page.setViewportSize({ width: 600, height: 900 });
    await h.page.waitForTimeout(300);
    await shots('guild-settings-roles-narrow');
  });
});
