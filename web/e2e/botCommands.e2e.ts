// The commands panel against the stand-in's board-game channel, whose twelve bots take three pages:
// paged through to the last bot, its command sent; the bot's private reply, found by a check in
// "Мои вызовы", shown in the panel and hidden when the page is hidden. Pictures land in build/shots/.
import { beforeEach, describe, expect, it } from 'vitest';
import { privateReply, type StandInstall } from '../../tools/stand-service/src/botPlatform.js';
import { control, signedInAgain, useHarness } from './harness';
import { themeShots } from './themeShots';

const h = useHarness();
const GUILD = '910000000000000003';
const CHANNEL = '912000000000000021';

type Receipt = { id: string; installationId: string; replied: boolean };
type BotState = { botPlatform: { installs: Map<string, Omit<StandInstall, 'guildId'>[]>; receipts: Map<string, Receipt> } };
const ANSWER = { content: 'Записал: победила Дина.', cards: [{ title: 'Партия №12', description: 'Каркассон, четверо игроков.', color: '#7e4a9e', fields: [{ name: 'Победитель', value: 'Дина' }] }], components: [] };

/** The page as it stands in both themes, wide and at 940×600. */
async function shots(name: string): Promise<void> {
  await themeShots(h.page, name);
  await h.page.setViewportSize({ width: 940, height: 600 });
  await themeShots(h.page, `${name}-narrow`);
  await h.page.setViewportSize({ width: 1280, height: 800 });
}

beforeEach(async () => {
  await signedInAgain(h);
  await control(h.service, 'seed', {});
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await h.page.goto(`${h.service.origin}/channels/${GUILD}/${CHANNEL}`);
});

describe('the bot commands panel of a channel with many bots', () => {
  it('pages to the last bot, runs its command, and shows its private reply until the page is hidden', async () => {
    await h.page.getByRole('button', { name: 'Команды ботов' }).click();
    const panel = h.page.getByRole('region', { name: 'Команды ботов' });
    await panel.getByRole('button', { name: /^Кубик/ }).waitFor();
    expect(await panel.locator('.bcp-row').count()).toBe(5);
    await shots('bot-commands-first');
    await panel.getByRole('button', { name: 'Следующая страница' }).click();
    await panel.getByRole('button', { name: /^Колода/ }).waitFor();
    await panel.getByRole('button', { name: 'Следующая страница' }).click();
    await panel.getByRole('button', { name: /^Летописец/ }).waitFor();
    expect(await panel.locator('.bcp-row').allTextContents()).toEqual(['Турнир Строит сетку турнира', 'Летописец Записывает итоги партий']);
    expect(await panel.getByRole('button', { name: 'Следующая страница' }).count()).toBe(0);
    await shots('bot-commands-last');

    await panel.getByRole('button', { name: /^Летописец/ }).click();
    await panel.getByRole('button', { name: /^\/itog/ }).click();
    await panel.getByRole('textbox', { name: 'Победитель' }).fill('Дина');
    const sent = h.page.waitForRequest((request) => request.method() === 'POST' && request.url().endsWith('/interactions'));
    await panel.getByRole('button', { name: 'Отправить команду' }).click();
    expect((await sent).postDataJSON()).toMatchObject({ channelId: CHANNEL, command: 'itog', values: { winner: 'Дина' } });
    // The receipt may still be answered: the panel closes and the call waits in the tray.
    await h.page.getByText('думает…').waitFor();
    expect(await panel.count()).toBe(0);

    const state = h.service.state as unknown as BotState;
    const [[key, receipt]] = [...state.botPlatform.receipts].filter(([, item]) => item.installationId.startsWith('7a0e000b'));
    // The bot answers the call to its caller only.
    const install = state.botPlatform.installs.get(GUILD)!.find((item) => item.installationId === receipt.installationId)!;
    receipt.replied = true;
    privateReply(state, { ...install, guildId: GUILD }, { channelId: CHANNEL, receiptId: receipt.id }, key.split(':')[0], ANSWER);
    await h.page.locator('.private-replies').getByText('Записал: победила Дина.').waitFor();

    await h.page.getByRole('button', { name: 'Команды ботов' }).click();
    await panel.getByRole('radio', { name: 'Мои вызовы' }).click();
    await panel.getByRole('button', { name: 'Проверить статус и ответ' }).click();
    const shown = panel.getByRole('region', { name: 'Личный ответ · виден только вам' });
    await shown.getByText('Записал: победила Дина.').waitFor();
    expect(await shown.getByRole('button', { name: 'Скрыть личный ответ' }).count()).toBe(1);
    await shots('bot-commands-reply');

    await h.page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await shown.waitFor({ state: 'detached' });
    // The panel's copy is gone; the tray keeps the reply under its own words.
    expect(await panel.getByRole('radio', { name: 'Мои вызовы' }).getAttribute('aria-checked')).toBe('true');
    expect(await h.page.locator('.private-replies').getByText('Только вы видите это сообщение').count()).toBe(1);
  });
});
