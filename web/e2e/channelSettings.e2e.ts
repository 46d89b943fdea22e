// A channel's settings dialog against the stand-in: a voice room's limit, a rename that another
// manager got to first while a topic-only change saves, and the private switch and a rule draft
// shutting each other out; pictures in both themes, wide and narrow.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, feedSettled, signedInAgain, standRecord, useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const NEWS = '912000000000000002';

type Channel = { id: string; name: string; topic: string | null };
const club = () => h.service.state.guilds.get(GUILD) as unknown as { channels: Channel[] };
const row = (name: string) => h.page.locator('.channel-row', { has: h.page.locator('.channel-name', { hasText: name }) });
const dialog = (name: string) => h.page.getByRole('dialog', { name: `Канал «${name}»` });
const shots = (file: string) => themeShots(h.page, file);

async function openSettings(name: string): Promise<void> {
  await row(name).first().click({ button: 'right' });
  await h.page.getByRole('menuitem', { name: 'Настройки канала' }).click();
  await dialog(name).waitFor();
}

beforeEach(async () => {
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await signedInAgain(h);
  await control(h.service, 'seed', {});
  await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
  await row('общий').locator('.channel[data-active="true"]').waitFor();
  // A scroll anywhere closes an open menu: the feed's opening comes to rest before one is opened.
  await h.page.locator('.chat-scroll').waitFor();
  await feedSettled(h.page);
});

describe('channel settings', () => {
  it('a voice room without a limit shows 30 and closing sends nothing', async () => {
    await openSettings('Гостиная');
    await dialog('Гостиная').getByText('Лимит участников: 30 — максимум').waitFor();
    await shots('channel-voice-wide');
    await h.page.keyboard.press('Escape');
    await dialog('Гостиная').waitFor({ state: 'detached' });
    const patches = (await standRecord<{ method: string; path: string }[]>(h.service, 'log')).filter((entry) => entry.method === 'PATCH');
    expect(patches).toEqual([]);
    await openSettings('Гостиная');
    await h.page.setViewportSize({ width: 420, height: 860 });
    await shots('channel-voice-narrow');
  });

  it('a rename another manager made first is refused while a topic-only change saves', async () => {
    await openSettings('новости');
    // The title follows the store's name, so the dialog is found by its kind here.
    const open = h.page.getByRole('dialog', { name: /^Канал «/ });
    const name = open.getByLabel('Название канала');
    await name.fill('мои-новости');
    await control(h.service, 'gateway/push', { frame: { t: 'channel:update', d: { channelId: NEWS, guildId: GUILD, name: 'чужие-новости' } } });
    await row('чужие-новости').waitFor();
    await h.page.getByRole('button', { name: 'Сохранить изменения' }).click();
    await h.page.getByText('Эти настройки уже изменил другой участник. Нажмите «Сброс», чтобы увидеть новые значения.').waitFor();
    await h.page.getByRole('button', { name: 'Сброс' }).click();
    await expect.poll(() => name.inputValue()).toBe('чужие-новости');
    await open.getByLabel('Тема канала').fill('  О главном  ');
    await h.page.getByRole('button', { name: 'Сохранить изменения' }).click();
    await expect.poll(() => club().channels.find((channel) => channel.id === NEWS)?.topic).toBe('О главном');
  });

  it('the private switch and a dirty rule exclude each other', async () => {
    await openSettings('общий');
    await dialog('общий').locator('.settings-rail-item', { hasText: 'Права доступа' }).click();
    const privacy = dialog('общий').getByRole('switch', { name: 'Приватный канал' });
    await privacy.click();
    await h.page.getByText('Сохраните или сбросьте изменение приватности, чтобы редактировать расширенные права.').waitFor();
    expect(await dialog('общий').locator('.ow-columns[inert]').count()).toBe(1);
    await h.page.getByRole('button', { name: 'Сброс' }).click();
    await dialog('общий').getByRole('button', { name: /^Разрешить: / }).first().click();
    await h.page.getByText('Сначала сохраните или сбросьте изменения расширенных прав.').waitFor();
    expect(await privacy.getAttribute('aria-disabled')).toBe('true');
    await shots('channel-perms-wide');
  });
});
