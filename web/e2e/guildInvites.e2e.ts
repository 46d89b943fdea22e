// A server's invites page against the stand-in: a link granted shorter than asked says so, a link
// closed elsewhere leaves quietly, another manager's pause is refused with its text, a creation whose
// answer was lost holds back creating and closing until the list is read again, and invite pages that
// break their rules fail the load. Pictures go to build/shots/ in both themes and a narrow window.
import { beforeEach, describe, expect, it, onTestFinished } from 'vitest';
import { PERM } from '../src/shared/permissionBits';
import { BORIS, CINEMA, cinemaManager, openCinemaSettings } from './cinemaManager';
import { control, useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();
const INVITES = `/api/guilds/${CINEMA}/invites`;
const HOUR = 3_600_000;

const dialog = () => h.page.getByRole('dialog', { name: 'Настройки сервера' });
const row = (code: string) => dialog().locator(`[data-invite="${code}"]`);
const seedInvite = (code: string, extra: Record<string, unknown> = {}) => control(h.service, 'seed-invite', { guildId: CINEMA, createdBy: BORIS, code, ...extra });
const cinema = () => h.service.state.guilds.get(CINEMA)!;

async function openInvites(): Promise<void> {
  await openCinemaSettings(h);
  await dialog().getByRole('tab', { name: 'Приглашения' }).click();
}

const shots = (file: string) => themeShots(h.page, file);

beforeEach(async () => {
  await cinemaManager(h, PERM.MANAGE_GUILD + PERM.CREATE_INVITE);
});

describe('the invites page', () => {
  it('says what the service cut, drops a link closed elsewhere, refuses a stale pause and holds back after a lost answer', async () => {
    const created = new Date(Date.now() - HOUR).toISOString();
    await seedInvite('Nine0fTe', { createdAt: created, expiresAt: new Date(Date.now() + 29 * 24 * HOUR).toISOString(), maxUses: 10, uses: 9 });
    await seedInvite('Gone0001', { createdAt: created });
    await openInvites();
    await row('Nine0fTe').getByText('остался 1 вход').waitFor();
    expect(await row('Nine0fTe').getByText('9 / 10').count()).toBe(1);
    await shots('guild-invites');

    await control(h.service, 'script', {
      method: 'POST',
      path: INVITES,
      status: 201,
      body: { code: 'Short001', createdAt: new Date().toISOString(), expiresAt: new Date(Date.now() + 24 * HOUR).toISOString(), maxUses: 10, uses: 0 },
    });
    await dialog().getByRole('button', { name: 'Создать приглашение' }).click();
    await dialog().getByRole('radio', { name: 'Бесконечно' }).click();
    await dialog().getByRole('radio', { name: '∞' }).click();
    await dialog().getByText('Бессрочная ссылка без предела пускает всех').waitFor();
    await shots('guild-invites-create');
    await dialog().getByRole('button', { name: 'Создать ссылку' }).click();
    await h.page.getByText('Ссылка создана на сутки и на 10 входов. Бессрочную ссылку и ссылку без предела входов делает тот, кто управляет сервером.').waitFor();

    await control(h.service, 'script', { method: 'DELETE', path: `${INVITES}/Gone0001`, status: 404, body: { error: 'not-found' } });
    await row('Gone0001').getByRole('button', { name: 'Закрыть ссылку' }).click();
    await h.page.locator('.confirm-card').getByRole('button', { name: 'Закрыть', exact: true }).click();
    await row('Gone0001').waitFor({ state: 'detached' });
    expect(await h.page.getByText(/Ссылка не закрыта/).count()).toBe(0);

    // Another manager paused entry, and the frame telling of it never came.
    cinema().invitesPaused = true;
    await dialog().getByRole('button', { name: 'Приостановить' }).click();
    await h.page.getByText('Состояние изменил другой управляющий. Обновите сервер перед повтором.').waitFor();
    await dialog().getByText('Вход по приглашениям открыт').waitFor();
    cinema().invitesPaused = false;

    await control(h.service, 'script', { method: 'POST', path: INVITES, afterApply: '502' });
    await dialog().getByRole('button', { name: 'Создать приглашение' }).click();
    await dialog().getByRole('button', { name: 'Создать ссылку' }).click();
    const alert = dialog().getByRole('alert').filter({ hasText: 'Результат действия не подтверждён.' });
    await alert.waitFor();
    await expect.poll(() => dialog().getByRole('button', { name: 'Создать приглашение' }).isDisabled()).toBe(true);
    expect(await row('Nine0fTe').getByRole('button', { name: 'Закрыть ссылку' }).isDisabled()).toBe(true);
    await h.page.setViewportSize({ width: 600, height: 900 });
    await shots('guild-invites-unconfirmed-narrow');
    await alert.getByRole('button', { name: 'Обновить список' }).click();
    await alert.waitFor({ state: 'detached' });
    expect(await dialog().getByRole('button', { name: 'Создать приглашение' }).isDisabled()).toBe(false);
    expect(await row('Nine0fTe').getByRole('button', { name: 'Закрыть ссылку' }).isDisabled()).toBe(false);
    await expect.poll(() => dialog().locator('[data-invite]').count()).toBe(3);
  });

  it('a search hit on making a link opens the create panel once the list is read, and only once', async () => {
    onTestFinished(() => {
      const { scripts } = h.service.state;
      scripts.splice(0, scripts.length, ...scripts.filter((script) => script.path !== INVITES));
    });
    await openCinemaSettings(h);
    const search = () => dialog().getByRole('combobox', { name: 'Поиск по настройкам' });
    const send = dialog().getByRole('button', { name: 'Создать ссылку' });
    // The list answers late: the panel waits for it.
    await control(h.service, 'script', { path: INVITES, passThrough: true, delayMs: 2000 });
    await search().fill('новое приглашение');
    await dialog().getByRole('option', { name: /Создать ссылку/ }).first().click();
    await send.waitFor();
    expect(await dialog().getByRole('button', { name: 'Создать приглашение' }).getAttribute('aria-expanded')).toBe('true');
    await dialog().getByRole('button', { name: 'Отмена' }).click();
    await send.waitFor({ state: 'detached' });
    await dialog().getByRole('tab', { name: 'Обзор' }).click();
    await dialog().getByRole('tab', { name: 'Приглашения' }).click();
    await dialog().getByRole('heading', { name: /Активные приглашения/ }).waitFor();
    expect(await send.count()).toBe(0);

    // With the list at hand the hit lands on the button itself.
    await search().fill('пригласить');
    await dialog().getByRole('option', { name: /Создать ссылку/ }).first().click();
    await expect.poll(() => h.page.evaluate(() => document.activeElement?.textContent)).toBe('Создать ссылку');
    expect(await send.getAttribute('data-найдено')).toBe('');
    await shots('guild-invites-search-hit');
  });

  it('fails the load for a page announcing more without rows, and marks the list stale for a repeated cursor', async () => {
    h.service.state.config.invitePage = 1;
    onTestFinished(() => {
      h.service.state.config.invitePage = undefined;
    });
    await seedInvite('Older001', { createdAt: new Date(Date.now() - 2 * HOUR).toISOString() });
    await seedInvite('Newer001', { createdAt: new Date(Date.now() - HOUR).toISOString() });
    await control(h.service, 'script', { path: INVITES, body: { invites: [], ещёСсылки: true, nextCursor: 'next' } });
    await openInvites();
    await dialog().getByText('Список приглашений не загрузился.').waitFor();
    await dialog().getByRole('button', { name: 'Повторить' }).click();
    await row('Newer001').waitFor();
    await dialog().getByText('Показаны 1 новейших — живых ссылок больше, и каждая из них пускает на сервер.').waitFor();
    const cursor = (await h.page.evaluate(async (path) => (await (await fetch(path)).json()) as { nextCursor: string }, INVITES)).nextCursor;
    await control(h.service, 'script', { path: INVITES, body: { invites: [{ code: 'Older001', createdBy: BORIS, createdByName: null, createdByAvatar: null, createdAt: new Date().toISOString(), expiresAt: null, maxUses: 0, uses: 0 }], ещёСсылки: true, nextCursor: cursor } });
    await dialog().getByRole('button', { name: 'Показать ещё' }).click();
    await dialog().getByText('Список мог устареть — обновить не вышло.').waitFor();
    expect(await row('Older001').count()).toBe(0);
  });
});
