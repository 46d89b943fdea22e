// The profile editor from the settings rail: an avatar framed and uploaded, a card background picked,
// the tag chooser opened over it, a banner colour from the avatar's palette, the styles folded, the
// bio saved through the stand-in, then the own look on a server, whose nickname, framed avatar and
// card effect from its picker save; pictures in both themes, wide and narrow.
import { describe, expect, it } from 'vitest';
import { PERM } from '../src/shared/permissionBits';
import { ALICE, CINEMA, CINEMA_TALK, cinemaManager } from './cinemaManager';
import { solidPng } from './pictures';
import { useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();

describe('profile editor', () => {
  it('saves a framed avatar, a card background and the bio of the account, and the nickname on a server', async () => {
    await cinemaManager(h, PERM.CHANGE_NICKNAME);
    const alice = () => h.service.state.accounts.get(ALICE) as unknown as { level?: string; avatar?: string | null; settings?: Record<string, unknown> };
    alice().level = 'подписка';
    await h.page.goto(`${h.service.origin}/channels/${CINEMA}/${CINEMA_TALK}`);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await h.page.getByRole('button', { name: 'Настройки пользователя' }).click();
    await h.page.locator('.settings-rail-me').click();
    const dialog = h.page.getByRole('dialog', { name: 'Основной профиль' });
    await dialog.waitFor();
    await dialog.getByRole('textbox', { name: 'О себе' }).fill('Люблю <b>кооп</b> по вечерам');

    await dialog.getByRole('button', { name: 'Загрузить аватар' }).click();
    const chooser = h.page.getByRole('dialog', { name: 'Выберите изображение' });
    const picked = h.page.waitForEvent('filechooser');
    await chooser.getByRole('button', { name: 'Загрузить изображение' }).click();
    await (await picked).setFiles([{ name: 'лицо.png', mimeType: 'image/png', buffer: solidPng(240, 160, [40, 160, 220]) }]);
    const cropper = h.page.getByRole('dialog', { name: 'Аватар' });
    await themeShots(h.page, 'profile-editor-avatar-crop');
    await cropper.getByRole('button', { name: 'Применить' }).click();
    await dialog.getByRole('button', { name: 'Убрать аватар' }).waitFor();

    await dialog.getByRole('button', { name: 'Сменить фон профиля' }).click();
    const backgrounds = h.page.getByRole('dialog', { name: 'Сменить фон профиля' });
    await backgrounds.getByRole('button', { name: 'Бездна' }).click();
    await themeShots(h.page, 'profile-editor-background-picker');
    await backgrounds.getByRole('button', { name: 'Применить' }).click();
    await backgrounds.waitFor({ state: 'detached' });
    await dialog.getByRole('region', { name: 'Так профиль видят другие' }).scrollIntoViewIfNeeded();
    await themeShots(h.page, 'profile-editor');

    // The worn tag's chooser opens over the editor; the banner colour comes from the picker.
    await dialog.getByRole('button', { name: 'Выбрать тег' }).click();
    const tags = h.page.getByRole('dialog', { name: 'Тег сервера' });
    await tags.getByRole('button', { name: 'Готово' }).waitFor();
    await themeShots(h.page, 'profile-editor-tag-chooser');
    await tags.getByRole('button', { name: 'Готово' }).click();
    await tags.waitFor({ state: 'detached' });
    await dialog.getByRole('button', { name: 'Цвет баннера' }).click();
    const suggestions = h.page.getByRole('region', { name: 'Цвета аватарки' });
    await suggestions.waitFor();
    await themeShots(h.page, 'profile-editor-banner-colour');
    const swatch = suggestions.getByRole('button').first();
    const colour = await swatch.getAttribute('aria-label');
    await swatch.click();
    await h.page.keyboard.press('Escape');
    await suggestions.waitFor({ state: 'detached' });
    await dialog.getByRole('button', { name: 'Скрыть стили' }).click();
    await themeShots(h.page, 'profile-editor-folded');
    await h.page.setViewportSize({ width: 420, height: 860 });
    await themeShots(h.page, 'profile-editor-folded-narrow');
    await dialog.getByRole('button', { name: 'Показать стили' }).click();
    await dialog.getByRole('button', { name: 'Цвет баннера' }).click();
    await suggestions.waitFor();
    await themeShots(h.page, 'profile-editor-banner-colour-narrow');
    await h.page.keyboard.press('Escape');
    await suggestions.waitFor({ state: 'detached' });
    await themeShots(h.page, 'profile-editor-narrow');
    await h.page.setViewportSize({ width: 1280, height: 800 });
    await dialog.getByRole('button', { name: 'Сохранить' }).click();
    await dialog.getByRole('button', { name: 'Сохранить' }).waitFor({ state: 'detached' });
    await expect.poll(() => alice().settings?.bio).toBe('Люблю <b>кооп</b> по вечерам');
    expect(alice().settings?.profileBg).toBe('бездна');
    expect(alice().avatar).toMatch(/^\/uploads\/[0-9a-f]{32}\.webp$/);
    expect(alice().settings?.bannerColor).toBe(colour);

    await dialog.getByRole('button', { name: /^Основной профиль/ }).click();
    const menu = h.page.getByRole('menu', { name: 'Выбор профиля' });
    await menu.getByRole('menuitem').nth(1).click();
    const guild = h.page.getByRole('dialog', { name: /^Профиль сервера «/ });
    await guild.waitFor();
    await guild.getByRole('textbox', { name: 'Отображаемое имя' }).fill('  Серверный ник ');
    const serverPicked = h.page.waitForEvent('filechooser');
    await guild.getByRole('button', { name: 'Загрузить аватар' }).click();
    await h.page.getByRole('dialog', { name: 'Выберите изображение' }).getByRole('button', { name: 'Загрузить изображение' }).click();
    await (await serverPicked).setFiles([{ name: 'сервер.png', mimeType: 'image/png', buffer: solidPng(200, 200, [220, 90, 60]) }]);
    await h.page.getByRole('dialog', { name: 'Аватар' }).getByRole('button', { name: 'Применить' }).click();
    await guild.locator('section', { has: h.page.getByRole('heading', { name: 'Аватар', exact: true }) }).getByText('Своё на этом сервере').waitFor();
    await guild.getByRole('button', { name: 'Сменить эффект профиля' }).click();
    const effects = h.page.getByRole('dialog', { name: 'Сменить эффект профиля' });
    await effects.getByRole('button', { name: 'Сакура' }).click();
    await themeShots(h.page, 'server-profile-editor-effect-picker');
    await effects.getByRole('button', { name: 'Применить' }).click();
    await effects.waitFor({ state: 'detached' });
    await guild.locator('section[data-field="profileEffect"]').getByText('Своё на этом сервере').waitFor();
    await themeShots(h.page, 'server-profile-editor');
    await guild.getByRole('button', { name: 'Сохранить' }).click();
    await guild.getByRole('button', { name: 'Сохранить' }).waitFor({ state: 'detached' });
    expect(await guild.getByText('Своё на этом сервере').count()).toBeGreaterThan(0);
    const nicknames = () => [...h.service.state.guilds.values()].map((one) => Object.values((one as unknown as { nicknames?: Record<string, string> }).nicknames ?? {})).flat();
    await expect.poll(nicknames).toContain('Серверный ник');
    const looks = () => [...h.service.state.guilds.values()].map((one) => (one as unknown as { looks?: Record<string, { avatar?: string }> }).looks?.[ALICE]?.avatar).filter(Boolean);
    expect(looks()).toEqual([expect.stringMatching(/^\/uploads\/[0-9a-f]{32}\.webp$/)]);
    const effectsSaved = () => [...h.service.state.guilds.values()].map((one) => (one as unknown as { looks?: Record<string, { profileEffect?: string }> }).looks?.[ALICE]?.profileEffect).filter(Boolean);
    expect(effectsSaved()).toEqual(['сакура']);
    await h.page.setViewportSize({ width: 420, height: 860 });
    await themeShots(h.page, 'server-profile-editor-narrow');
  });
});
