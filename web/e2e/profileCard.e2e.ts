// A person's card opened from a server's members table: one request for two quick opens, the
// private note's saving rules, the roles the manager may grant, a limited profile and inert markup;
// the friend menu, the quick message, the report and the block from the popover, and the card beside
// a direct conversation; pictures of the card in both themes, wide and narrow.
import type { Request } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, standRecord, useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();
const CLUB = '930000000000000001';
const PERSON = '76561197000000002';
const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const card = () => h.page.locator('.pc-card');

const shots = (file: string) => themeShots(h.page, file);

async function openFromTable(name: string): Promise<void> {
  const table = h.page.getByRole('table', { name: 'Участники сервера' });
  await table.getByRole('button', { name, exact: true }).first().click();
  await card().locator('.pc-name').waitFor();
}

beforeEach(async () => {
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await signedInAgain(h);
  await frame().waitFor();
  await control(h.service, 'seed-members-table', {});
  const account = h.service.state.accounts.get(PERSON) as unknown as Record<string, unknown>;
  Object.assign(account, {
    bio: '<img src=x onerror="window.__hit=1">[жми](javascript:alert(1))',
    bannerColor: 'ff0000',
    createdAt: new Date(Date.now() - 1200 * 86_400_000).toISOString(),
    profileBg: 'сакура',
    profileEffect: 'сакура',
    profileFrame: 'неон',
    recentGames: [{ appId: '570', name: 'Дота', at: Date.now() - 3 * 3_600_000 }],
  });
  await h.page.reload();
  await frame().waitFor();
  await h.page.getByRole('treeitem', { name: 'Клуб' }).click();
  await h.page.getByRole('button', { name: 'Настройки сервера' }).click();
  await h.page.locator('.settings-rail-item', { hasText: 'Участники' }).first().click();
});

describe('profile card', () => {
  it('two opens within 5 s make one request, markup stays text and the note follows its rules', async () => {
    const reads: string[] = [];
    const notes: unknown[] = [];
    const seen = (request: Request) => {
      if (request.url().includes(`/api/users/${PERSON}/profile`)) reads.push(request.url());
      if (request.url().endsWith(`/api/users/${PERSON}/note`)) notes.push(JSON.parse(request.postData() ?? 'null').note);
    };
    h.page.on('request', seen);
    await openFromTable('Вика 2');
    await h.page.keyboard.press('Escape');
    await card().waitFor({ state: 'detached' });
    await openFromTable('Вика 2');
    expect(reads).toHaveLength(1);
    expect(reads[0]).toContain(`guildId=${CLUB}`);
    await expect.poll(() => card().locator('.pc-bio').textContent()).toContain('<img src=x');
    expect(await card().locator('.pc-bio a, .pc-bio img').count()).toBe(0);
    expect(await card().locator('.pc-banner').evaluate((element) => getComputedStyle(element).backgroundColor)).not.toBe('rgb(255, 0, 0)');
    await card().getByText('3 года').waitFor();
    await card().getByRole('button', { name: /1 общий сервер/ }).waitFor();

    await card().getByRole('button', { name: 'Добавить заметку' }).click();
    const field = card().getByPlaceholder('Нажмите, чтобы добавить заметку');
    await field.fill('знает код');
    await field.press('Enter');
    await expect.poll(() => notes).toEqual(['знает код']);
    await field.fill('знает код');
    await field.press('Enter');
    await field.fill('   ');
    await field.press('Enter');
    await expect.poll(() => notes).toEqual(['знает код', null]);
    await field.evaluate((element: HTMLTextAreaElement) => element.removeAttribute('maxlength'));
    await field.fill('я'.repeat(300));
    await field.press('Enter');
    await expect.poll(() => (notes[2] as string | undefined)?.length).toBe(256);
    await control(h.service, 'script', { method: 'PUT', path: `/api/users/${PERSON}/note`, status: 500, body: { error: 'boom' } });
    await field.fill('новое');
    await field.press('Enter');
    await expect.poll(() => field.inputValue()).toBe('я'.repeat(256));
    expect(await h.page.evaluate(() => (window as unknown as { __hit?: number }).__hit)).toBeUndefined();
    h.page.off('request', seen);
    await shots('profile-mini-wide');
  });

  it('the owner may grant roles to a member and the full card shows a limited profile without its badge or board', async () => {
    await openFromTable('Вика 2');
    await card().getByRole('button', { name: '+ Добавить роль' }).click();
    await card().getByRole('option', { name: 'Старший' }).click();
    const guild = h.service.state.guilds.get(CLUB) as unknown as { memberRoles: Record<string, string[]> };
    await expect.poll(() => guild.memberRoles[PERSON]).toContain('r-top');
    await card().getByRole('button', { name: 'Открыть полный профиль' }).click();
    await h.page.locator('.pc-full .pc-name').waitFor();
    await h.page.getByRole('tab', { name: 'Активность' }).waitFor();
    await h.page.locator('.pc-full[data-фон-профиля="сакура"]').waitFor();
    expect(await h.page.locator('.pc-full .pc-effect[data-motion="падает"] .pc-particle').count()).toBe(12);
    expect(await h.page.locator('.pc-full .pc-frame[data-profile-frame="неон"] .pc-corner').count()).toBe(4);
    await h.page.locator('.pc-full').getByText('Недавняя активность').waitFor();
    await h.page.locator('.pc-full').getByText('3 часа назад', { exact: false }).waitFor();
    await shots('profile-full-wide');
    await h.page.keyboard.press('Escape');
    await card().waitFor({ state: 'detached' });

    const account = h.service.state.accounts.get(PERSON) as unknown as Record<string, unknown>;
    account.settings = { profileVisibility: 'friends' };
    account.profileWidgets = JSON.stringify([{ type: 'favorite', games: [{ appId: '10', name: 'Игра' }] }]);
    await h.page.waitForTimeout(5_100);
    await openFromTable('Вика 2');
    await card().getByRole('button', { name: /Только для друзей/ }).click();
    await card().getByText('Полный профиль открыт только друзьям').waitFor();
    expect(await card().getByText('3 года').count()).toBe(0);
    await card().getByRole('button', { name: 'Открыть полный профиль' }).click();
    await h.page.getByRole('tab', { name: 'Активность' }).waitFor();
    expect(await h.page.locator('.pc-full').getByRole('tab').count()).toBe(1);
    await h.page.setViewportSize({ width: 420, height: 860 });
    await shots('profile-full-narrow');
  });

  it('the friend menu, a quick message, a report and a block from the popover, and the card beside the conversation', async () => {
    await openFromTable('Вика 2');
    await card().getByRole('button', { name: 'Добавить в друзья' }).click();
    await card().getByRole('button', { name: 'Заявка отправлена' }).click();
    await h.page.getByRole('menuitem', { name: 'Отменить заявку' }).click();
    await card().getByRole('button', { name: 'Добавить в друзья' }).waitFor();

    const box = card().getByPlaceholder(/^Сообщение @/);
    await box.fill('привет из карточки');
    await box.press('Enter');
    await card().getByText('Отправлено').waitFor();
    await expect.poll(() => box.inputValue()).toBe('');

    await card().getByRole('button', { name: 'Ещё', exact: true }).click();
    await h.page.getByRole('menuitem', { name: 'Пожаловаться на профиль пользователя' }).click();
    await card().waitFor({ state: 'detached' });
    await h.page.getByText('Имя, аватар, баннер и описание профиля').waitFor();
    await h.page.getByRole('button', { name: 'Отправить жалобу' }).click();
    await h.page.getByText('Жалоба отправлена').waitFor();
    expect(await standRecord(h.service, 'reports')).toMatchObject([{ type: 'user', id: PERSON, reason: 'spam' }]);
    await h.page.getByRole('button', { name: 'Готово' }).click();

    await openFromTable('Вика 2');
    await card().getByRole('button', { name: 'Ещё', exact: true }).click();
    await h.page.getByRole('menuitem', { name: 'Заблокировать' }).click();
    await h.page.locator('.confirm-card').getByRole('button', { name: 'Заблокировать' }).click();
    await card().getByText('Вы заблокировали этого человека').waitFor();
    expect(await card().getByRole('button', { name: 'Сообщение' }).isDisabled()).toBe(true);
    expect(await card().getByPlaceholder(/^Сообщение @/).count()).toBe(0);
    await shots('profile-mini-blocked');
    await card().getByRole('button', { name: 'Разблокировать' }).click();
    await card().getByText('Вы заблокировали этого человека').waitFor({ state: 'detached' });

    await card().getByRole('button', { name: 'Сообщение' }).click();
    await card().waitFor({ state: 'detached' });
    // The conversation opens behind the server settings, which close by their own button.
    const settings = h.page.locator('.modal-scrim', { has: h.page.getByRole('heading', { name: 'Настройки сервера' }) });
    await settings.getByRole('button', { name: 'Закрыть', exact: true }).first().click();
    await settings.waitFor({ state: 'detached' });
    const panel = h.page.locator('.pc-panel');
    await panel.locator('.pc-name').waitFor();
    await panel.getByRole('button', { name: 'Ещё', exact: true }).waitFor();
    await shots('profile-panel-wide');
    await h.page.getByRole('button', { name: 'Профиль пользователя' }).click();
    await panel.waitFor({ state: 'detached' });
    await h.page.getByRole('button', { name: 'Профиль пользователя' }).click();
    await panel.locator('.pc-name').waitFor();
    await h.page.setViewportSize({ width: 420, height: 860 });
    await h.page.locator('.narrow-bar').getByRole('button', { name: 'Профиль пользователя' }).click();
    await panel.locator('.pc-name').waitFor();
    await shots('profile-panel-narrow');
  });
});
