// A server's settings window against the stand-in's rights: pages shown exactly for their bits, the
// routes behind them refusing a member without the bit, the overview saved against its snapshot, a
// goal that does not read sending nothing, and the save appearing in the audit log as its sentence.
// Pictures of the window go to build/shots/ in both themes and a narrow window.
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { PERM } from '../src/shared/permissionBits';
import { control, signedInAgain, useHarness } from './harness';

const h = useHarness();
const SHOTS = resolve(__dirname, '../../build/shots');
const ALICE = '76561198000000001';
const CINEMA = '910000000000000002';
const TALK = '912000000000000011';
const CLUB = '910000000000000001';
const CLUB_GENERAL = '912000000000000001';

const rights = (permissions: number) =>
  control(h.service, 'guild-rights', { guildId: CINEMA, roles: [{ id: 'r-test', guildId: CINEMA, name: 'Проверка', color: '#6f9bf0', position: 1, permissions }], memberRoles: { [ALICE]: ['r-test'] } });
const dialog = () => h.page.getByRole('dialog', { name: 'Настройки сервера' });
const cinema = () => h.service.state.guilds.get(CINEMA) as unknown as { roles: { id: string; color: string | null; permissions: number }[]; automod?: { words: string[] }; channels: { id: string; name: string }[]; audit?: { action: string }[] };
const saveButton = () => dialog().getByRole('button', { name: 'Сохранить изменения' });
const railLabels = () => dialog().locator('.settings-rail-tabs .settings-rail-label').allTextContents();

async function openSettings(): Promise<void> {
  await h.page.goto(`${h.service.origin}/channels/${CINEMA}/${TALK}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await h.page.getByRole('button', { name: /^Настройки сервера/ }).first().click();
  await dialog().waitFor();
}

async function shots(file: string, narrow = false): Promise<void> {
  await mkdir(SHOTS, { recursive: true });
  if (narrow) await shots(file);
  if (narrow) await h.page.setViewportSize({ width: 600, height: 900 });
  const name = narrow ? `${file}-narrow` : file;
  for (const theme of ['ash', 'light']) {
    await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
    await h.page.waitForTimeout(300);
    await h.page.screenshot({ path: `${SHOTS}/${name}-${theme}.png` });
  }
  if (narrow) await h.page.setViewportSize({ width: 1280, height: 800 });
}

beforeEach(async () => {
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await signedInAgain(h);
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
    await dialog().getByRole('button', { name: 'Действия с ролью «Проверка»' }).click();
    await h.page.getByRole('menuitem', { name: 'Кто в роли «Проверка»' }).click();
    const wearers = h.page.getByRole('dialog', { name: 'Участники роли' });
    await wearers.getByText('Проверка · 1 участник').waitFor();
    await wearers.getByRole('button', { name: /Алиса/ }).waitFor();
    await shots('guild-role-members', true);
    await wearers.getByRole('button', { name: 'Закрыть' }).click();
    await wearers.waitFor({ state: 'detached' });
    await h.page.setViewportSize({ width: 600, height: 900 });
    await h.page.waitForTimeout(300);
    await shots('guild-settings-roles-narrow');
  });

  it('keeps an unsaved overview through the browser going back to another server, and asks a reload to wait', async () => {
    await rights(PERM.MANAGE_GUILD);
    await h.page.goto(`${h.service.origin}/channels/${CLUB}/${CLUB_GENERAL}`);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await h.page.getByRole('tree', { name: 'Список серверов' }).getByRole('treeitem', { name: 'Кино по пятницам', exact: false }).first().click();
    await expect.poll(() => new URL(h.page.url()).pathname).toContain(`/channels/${CINEMA}/`);
    await h.page.getByRole('button', { name: /^Настройки сервера/ }).first().click();
    const name = dialog().getByLabel('Название сервера');
    await expect.poll(() => name.isEnabled()).toBe(true);
    await name.fill('Кино без сохранения');
    const place = new URL(h.page.url()).pathname;
    await h.page.goBack();
    await dialog().getByText('Аккуратнее, вы не сохранили изменения!').waitFor();
    await expect.poll(() => new URL(h.page.url()).pathname).toBe(place);
    await h.page.waitForTimeout(500);
    expect(await name.inputValue()).toBe('Кино без сохранения');
    expect(await h.page.getByRole('tree', { name: 'Список серверов' }).getByRole('treeitem', { selected: true }).getAttribute('data-tip')).toBe('Кино по пятницам');
    const unloadWaits = () =>
      h.page.evaluate(() => {
        const event = new Event('beforeunload', { cancelable: true });
        window.dispatchEvent(event);
        return event.defaultPrevented;
      });
    expect(await unloadWaits()).toBe(true);
    await dialog().getByRole('button', { name: 'Сброс' }).click();
    // The reset reaches the guard with the next render, not with the click.
    await expect.poll(unloadWaits).toBe(false);
  });

  it('lets two managers edit one role: the other’s new colour comes back as a conflict and the rebase keeps this one’s switch', async () => {
    await control(h.service, 'guild-rights', {
      guildId: CINEMA,
      roles: [
        { id: 'r-test', guildId: CINEMA, name: 'Проверка', color: '#6f9bf0', position: 2, permissions: PERM.MANAGE_ROLES + PERM.KICK_MEMBERS },
        { id: 'r-guest', guildId: CINEMA, name: 'Гости', color: '#5ac57f', position: 1, permissions: 0 },
      ],
      memberRoles: { [ALICE]: ['r-test'] },
    });
    await openSettings();
    await dialog().getByRole('button', { name: 'Гости', exact: true }).click();
    await dialog().getByLabel('Название', { exact: true }).waitFor();
    await shots('guild-settings-role-look', true);
    await dialog().getByRole('tab', { name: /^Права/ }).click();
    const ban = dialog().getByRole('switch', { name: 'Банить' });
    await expect.poll(() => ban.isDisabled()).toBe(true);
    await dialog().getByRole('switch', { name: 'Кикать' }).click();
    // The other manager recolours the role while this one's draft is open.
    const guest = () => cinema().roles.find((role) => role.id === 'r-guest')!;
    guest().color = '#e07cb8';
    await saveButton().click();
    await dialog().getByText(/Роль изменил другой управляющий: «Гости».*Ваши правки перенесены на эту версию/).waitFor();
    expect(await dialog().getByRole('switch', { name: 'Кикать' }).getAttribute('aria-checked')).toBe('true');
    await shots('guild-settings-role-conflict', true);
    await saveButton().click();
    await expect.poll(() => ({ color: guest().color, permissions: guest().permissions })).toEqual({ color: '#e07cb8', permissions: PERM.KICK_MEMBERS });
  });

  it('saves the word filter as its parsed lines, refusing a timeout that is not a whole number of seconds in range', async () => {
    await rights(PERM.MANAGE_GUILD + PERM.VIEW_AUDIT_LOG);
    await openSettings();
    await dialog().getByRole('tab', { name: 'Автомодерация' }).click();
    const words = dialog().getByLabel('Запрещённые слова');
    await expect.poll(() => words.isEnabled()).toBe(true);
    await words.fill('Кот\nкот\n пёс');
    const timeout = dialog().getByLabel('Тайм-аут за запрещённое слово, в секундах');
    for (const typed of ['59', '1e3']) {
      await timeout.fill(typed);
      await dialog().getByText('Введите целое число от 60 до 604800.').waitFor();
      expect(await saveButton().isDisabled()).toBe(true);
    }
    await shots('guild-settings-automod', true);
    await timeout.fill('600');
    await saveButton().click();
    await expect.poll(() => cinema().automod?.words).toEqual(['Кот', 'пёс']);
    await dialog().getByText('Правила сохранены.').waitFor();
    await dialog().getByRole('tab', { name: 'Бусты' }).click();
    await dialog().getByLabel('Цель по бустам').waitFor();
    await shots('guild-settings-boosts', true);
    await dialog().getByRole('tab', { name: 'Журнал аудита' }).click();
    await dialog().getByText('изменил(а) правила автомодерации').waitFor();
  });

  it('gives a member the server’s own notification rule per channel, and takes it back with “Как на сервере”', async () => {
    await rights(0);
    await h.page.goto(`${h.service.origin}/channels/${CINEMA}/${TALK}`);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await h.page.locator('.guild-title').click();
    await h.page.getByRole('menuitem', { name: 'Уведомления по каналам…' }).click();
    const notify = h.page.getByRole('dialog', { name: /^Уведомления · / });
    const row = notify.locator('.notify-row').filter({ hasText: cinema().channels.find((channel) => channel.id === TALK)!.name });
    const levels = async () => ((await h.page.evaluate(async () => (await (await fetch('/api/me/mutes')).json()) as { levels?: Record<string, string> })).levels ?? {})[TALK];
    await row.getByRole('radio', { name: /Все сообщения/ }).click();
    await expect.poll(levels).toBe('all');
    await expect.poll(() => row.getByRole('button', { name: 'Как на сервере' }).isEnabled()).toBe(true);
    await shots('guild-notify', true);
    await row.getByRole('button', { name: 'Как на сервере' }).click();
    await expect.poll(levels).toBeUndefined();
    await notify.getByRole('button', { name: /Закрыть/ }).first().click();
    await h.page.locator('.guild-title').click();
    await h.page.getByRole('menuitem', { name: 'Приватность на сервере…' }).click();
    await h.page.getByRole('dialog', { name: /^Приватность · / }).getByRole('switch').waitFor();
    await shots('guild-privacy', true);
  });
});
