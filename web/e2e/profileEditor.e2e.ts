// The profile editor from the settings rail: the account's bio saved through the stand-in, then the
// own look on a server, whose nickname saves; pictures in both themes, wide and narrow.
import { describe, expect, it } from 'vitest';
import { PERM } from '../src/shared/permissionBits';
import { CINEMA, CINEMA_TALK, cinemaManager } from './cinemaManager';
import { useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();

describe('profile editor', () => {
  it('saves the bio of the account and the nickname on a server', async () => {
    await cinemaManager(h, PERM.CHANGE_NICKNAME);
    await h.page.goto(`${h.service.origin}/channels/${CINEMA}/${CINEMA_TALK}`);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await h.page.getByRole('button', { name: 'Настройки пользователя' }).click();
    await h.page.locator('.settings-rail-me').click();
    const dialog = h.page.getByRole('dialog', { name: 'Основной профиль' });
    await dialog.waitFor();
    await dialog.getByRole('textbox', { name: 'О себе' }).fill('Люблю <b>кооп</b> по вечерам');
    await themeShots(h.page, 'profile-editor');
    await dialog.getByRole('button', { name: 'Сохранить' }).click();
    await dialog.getByRole('button', { name: 'Сохранить' }).waitFor({ state: 'detached' });
    await expect.poll(() => [...h.service.state.accounts.values()].some((one) => (one as { settings?: { bio?: string } }).settings?.bio === 'Люблю <b>кооп</b> по вечерам')).toBe(true);

    await dialog.getByRole('button', { name: /^Основной профиль/ }).click();
    const menu = h.page.getByRole('menu', { name: 'Выбор профиля' });
    await menu.getByRole('menuitem').nth(1).click();
    const guild = h.page.getByRole('dialog', { name: /^Профиль сервера «/ });
    await guild.waitFor();
    await guild.getByRole('textbox', { name: 'Отображаемое имя' }).fill('  Серверный ник ');
    await themeShots(h.page, 'server-profile-editor');
    await guild.getByRole('button', { name: 'Сохранить' }).click();
    await guild.getByRole('button', { name: 'Сохранить' }).waitFor({ state: 'detached' });
    expect(await guild.getByText('Своё на этом сервере').count()).toBeGreaterThan(0);
    const nicknames = () => [...h.service.state.guilds.values()].map((one) => Object.values((one as unknown as { nicknames?: Record<string, string> }).nicknames ?? {})).flat();
    await expect.poll(nicknames).toContain('Серверный ник');
    await h.page.setViewportSize({ width: 420, height: 860 });
    await themeShots(h.page, 'server-profile-editor-narrow');
  });
});
