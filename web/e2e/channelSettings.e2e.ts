// A channel's and a category's settings dialogs against the stand-in: a voice room's limit, a rename
// that another manager got to first while a topic-only change saves, the private switch and a rule
// draft shutting each other out, and the rules themselves: one step from deny to allow, another
// manager's edit refused rather than overwritten, a person's rule named once their record arrives and
// gone with its last bit, a newcomer found by the service's member search, the items a category and
// a voice room offer; pictures in both themes, wide and narrow.
import { beforeEach, describe, expect, it } from 'vitest';
import { PERM } from '../src/shared/permissionBits';
import { control, feedSettled, signedInAgain, standRecord, useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const NEWS = '912000000000000002';

const CATEGORY = '911000000000000001';
// A newcomer nobody on the page has asked about yet.
const ZOYA = '76561198000000099';

type Channel = { id: string; name: string; topic: string | null };
type Rule = { targetType: 'role' | 'member'; targetId: string; allow: number; deny: number };
const club = () => h.service.state.guilds.get(GUILD) as unknown as { channels: Channel[]; categories: { id: string; name: string }[]; members: Set<string>; overwrites?: Record<string, Rule[]> };
const everyone = (allow: number, deny: number): Rule => ({ targetType: 'role', targetId: '@everyone', allow, deny });
/** Another manager's rules, laid straight into the stand-in as their save would leave them. */
const storedRules = (place: string, rules: Rule[]) => {
  club().overwrites = { ...club().overwrites, [place]: rules };
};
const row = (name: string) => h.page.locator('.channel-row', { has: h.page.locator('.channel-name', { hasText: name }) });
const dialog = (name: string) => h.page.getByRole('dialog', { name: `Канал «${name}»` });
const shots = (file: string) => themeShots(h.page, file);

async function openSettings(name: string): Promise<void> {
  await row(name).first().click({ button: 'right' });
  await h.page.getByRole('menuitem', { name: 'Настройки канала' }).click();
  await dialog(name).waitFor();
}

async function openRules(name: string) {
  await openSettings(name);
  await dialog(name).locator('.settings-rail-item', { hasText: 'Права доступа' }).click();
  const editor = dialog(name).getByRole('region', { name: 'Расширенные права' });
  await editor.locator('.ow-target[aria-current="true"]', { hasText: '@everyone' }).waitFor();
  return editor;
}

type Editor = Awaited<ReturnType<typeof openRules>>;
/** One of the three buttons of an item, by its action and the item's label ("Разрешить: Писать"). */
const bit = (editor: Editor, action: string) => editor.getByRole('button', { name: action, exact: true });
const pressed = (editor: Editor, action: string) => bit(editor, action).getAttribute('aria-pressed');
const save = () => h.page.getByRole('button', { name: 'Сохранить изменения' }).click();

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

  it('"Разрешить" moves a denied bit in one step; another manager\'s edit is refused, kept as a draft, and the saved rule is what the next read shows', async () => {
    storedRules(GENERAL, [everyone(0, PERM.SEND_MESSAGES)]);
    const editor = await openRules('общий');
    expect(await pressed(editor, 'Запретить: Писать')).toBe('true');
    await bit(editor, 'Разрешить: Писать').click();
    expect([await pressed(editor, 'Запретить: Писать'), await pressed(editor, 'Разрешить: Писать')]).toEqual(['false', 'true']);

    storedRules(GENERAL, [everyone(0, PERM.SEND_MESSAGES + PERM.ATTACH_FILES)]);
    await save();
    await h.page.getByText('Правило изменил другой управляющий. Черновик сохранён. Нажмите «Сброс», чтобы загрузить актуальные правила, затем повторите нужную правку.').waitFor();
    expect(await pressed(editor, 'Разрешить: Писать')).toBe('true');
    expect(club().overwrites?.[GENERAL]).toEqual([everyone(0, PERM.SEND_MESSAGES + PERM.ATTACH_FILES)]);
    await shots('channel-rule-conflict-wide');

    await h.page.getByRole('button', { name: 'Сброс' }).click();
    await expect.poll(() => pressed(editor, 'Запретить: Прикреплять файлы')).toBe('true');
    await bit(editor, 'Разрешить: Писать').click();
    await save();
    await expect.poll(() => club().overwrites?.[GENERAL]).toEqual([everyone(PERM.SEND_MESSAGES, PERM.ATTACH_FILES)]);
    // The stand-in holds the rule before the page has its answer; until then Escape only warns.
    await h.page.getByRole('region', { name: 'Несохранённые изменения' }).waitFor({ state: 'hidden' });
    await h.page.keyboard.press('Escape');
    await dialog('общий').waitFor({ state: 'detached' });
    const again = await openRules('общий');
    await expect.poll(() => pressed(again, 'Разрешить: Писать')).toBe('true');
    expect(await pressed(again, 'Запретить: Прикреплять файлы')).toBe('true');
  });

  it('a person\'s rule reads "Участник" until their record arrives, and clearing its last bit removes the row and selects @everyone', async () => {
    // Someone who joined after the page read the member list; their record is held back a while.
    h.service.state.accounts.set(ZOYA, { steamId64: ZOYA, username: 'zoya', name: 'Зоя' } as never);
    club().members.add(ZOYA);
    storedRules(GENERAL, [{ targetType: 'member', targetId: ZOYA, allow: 0, deny: PERM.SEND_MESSAGES }]);
    await control(h.service, 'script', { method: 'GET', path: `/api/guilds/${GUILD}/members`, passThrough: true, delayMs: 4000 });
    const editor = await openRules('общий');
    const person = editor.locator('.ow-target', { has: h.page.locator('.ow-icon', { hasText: '👤' }) });
    await expect.poll(() => person.locator('.ow-target-name').textContent()).toContain('Участник');
    await expect.poll(() => person.locator('.ow-target-name').textContent(), { timeout: 15_000 }).toContain('Зоя');

    await person.locator('.ow-target-name').click();
    await bit(editor, 'Наследовать: Писать').click();
    await save();
    await expect.poll(() => club().overwrites?.[GENERAL]).toEqual([]);
    await person.waitFor({ state: 'detached' });
    await editor.locator('.ow-target[aria-current="true"]', { hasText: '@everyone' }).waitFor();
  });

  it('a newcomer the page has not loaded is found by the service\'s member search and given a rule', async () => {
    h.service.state.accounts.set(ZOYA, { steamId64: ZOYA, username: 'zoya', name: 'Зоя Новенькая' } as never);
    club().members.add(ZOYA);
    const editor = await openRules('общий');
    await editor.getByRole('button', { name: 'Добавить роль или участника' }).click();
    await editor.getByRole('textbox', { name: 'Найти роль или участника' }).fill('новенькая');
    await editor.locator('.ow-picker').getByRole('button', { name: 'Зоя Новенькая' }).click();
    await editor.locator('.ow-target[aria-current="true"]', { hasText: 'Зоя Новенькая' }).waitFor();
    await bit(editor, 'Запретить: Писать').click();
    await save();
    await expect.poll(() => club().overwrites?.[GENERAL]).toEqual([{ targetType: 'member', targetId: ZOYA, allow: 0, deny: PERM.SEND_MESSAGES }]);
  });

  it('a voice room offers no thread items; a category takes an icon before its name, offers the voice and thread items, and keeps its own rule', async () => {
    await row('Гостиная').first().click({ button: 'right' });
    await h.page.getByRole('menuitem', { name: 'Настройки канала' }).click();
    await dialog('Гостиная').locator('.settings-rail-item', { hasText: 'Права доступа' }).click();
    const room = dialog('Гостиная').getByRole('region', { name: 'Расширенные права' });
    await bit(room, 'Разрешить: Заходить в голосовой').waitFor();
    expect(await bit(room, 'Разрешить: Писать в ветках').count()).toBe(0);
    await h.page.keyboard.press('Escape');
    await dialog('Гостиная').waitFor({ state: 'detached' });

    await h.page.locator(`.cat-header[data-cat-id="${CATEGORY}"]`).first().click({ button: 'right' });
    await h.page.getByRole('menuitem', { name: 'Настройки раздела' }).click();
    const category = h.page.getByRole('dialog', { name: /^Раздел «/ });
    await category.getByRole('button', { name: 'Выбрать значок раздела' }).click();
    const picker = h.page.getByRole('dialog', { name: 'Выбор эмодзи' });
    await picker.getByRole('searchbox', { name: 'Поиск эмодзи' }).fill('ракета');
    await picker.getByRole('region', { name: 'Найдено' }).getByRole('button', { name: ':rocket:' }).click();
    const name = category.getByLabel('Название раздела');
    expect(await name.inputValue()).toBe('🚀 Общее');
    await shots('category-icon-wide');
    await name.press('Enter');
    await expect.poll(() => club().categories.find((item) => item.id === CATEGORY)?.name).toBe('🚀 Общее');

    await category.locator('.settings-rail-item', { hasText: 'Права доступа' }).click();
    const editor = category.getByRole('region', { name: 'Расширенные права' });
    await bit(editor, 'Разрешить: Заходить в голосовой').waitFor();
    await bit(editor, 'Разрешить: Писать в ветках').waitFor();
    await bit(editor, 'Запретить: Видеть канал').click();
    await save();
    await expect.poll(() => club().overwrites?.[CATEGORY]).toEqual([everyone(0, PERM.VIEW_CHANNEL)]);
    await shots('category-perms-wide');
    await h.page.setViewportSize({ width: 420, height: 860 });
    await shots('category-perms-narrow');
  });
});
