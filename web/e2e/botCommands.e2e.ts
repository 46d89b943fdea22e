// The commands panel against the stand-in's board-game channel, whose twelve bots take three pages:
// paged through to the last bot, its command sent; the bot's private reply, found by a check in
// "Мои вызовы", shown in the panel and hidden when the page is hidden. Pictures land in build/shots/.
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';

const h = useHarness();
const SHOTS = resolve(__dirname, '../../build/shots');
const GUILD = '910000000000000003';
const CHANNEL = '912000000000000021';

type Receipt = { id: string; installationId: string; replied: boolean };
type Install = { applicationId: string; installationId: string; installationVersion: number; tokenVersion: number; serviceId: string; name: string };
type BotState = {
  botPlatform: { installs: Map<string, Install[]>; receipts: Map<string, Receipt>; replies: Map<string, unknown> };
  gatewayServer: { push(frame: unknown, userId: string): void };
};

/** Runs `shoot` on a wide and a narrow window in both themes, then goes back to the wide one. */
async function inEveryLook(shoot: (look: string) => Promise<unknown>): Promise<void> {
  await mkdir(SHOTS, { recursive: true });
  for (const [name, width, height] of [['wide', 1280, 800], ['narrow', 940, 600]] as const) {
    await h.page.setViewportSize({ width, height });
    for (const theme of ['ash', 'light']) {
      await h.page.evaluate((value) => document.documentElement.setAttribute('data-тема', value), theme);
      await h.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      await shoot(`${name}-${theme}`);
    }
  }
  await h.page.setViewportSize({ width: 1280, height: 800 });
}

/** What the bot does once it has the call: a reply to the caller only, the way the platform hands one on. */
function replyAsTheBot(state: BotState, receipt: Receipt, userId: string): void {
  const install = state.botPlatform.installs.get(GUILD)!.find((item) => item.installationId === receipt.installationId)!;
  const reply = {
    id: '4d2c1b0a-9e8f-4a6b-8c5d-3e2f1a0b9c8d',
    channelId: CHANNEL,
    interactionId: receipt.id,
    applicationId: install.applicationId,
    installationId: install.installationId,
    installationVersion: install.installationVersion,
    tokenVersion: install.tokenVersion,
    serviceId: install.serviceId,
    sourceKind: 'bot',
    name: install.name,
    icon: null,
    body: { content: 'Записал: победила Дина.', cards: [{ title: 'Партия №12', description: 'Каркассон, четверо игроков.', color: '#7e4a9e', fields: [{ name: 'Победитель', value: 'Дина' }] }], components: [] },
    policyRevision: '5e3d2c1b-0a9f-4b7c-9d6e-4f3a2b1c0d9e',
    expiresIn: 600,
  };
  receipt.replied = true;
  state.botPlatform.replies.set(reply.id, reply);
  state.gatewayServer.push({ t: 'bot:private', d: { guildId: GUILD, reply } }, userId);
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
    await inEveryLook((look) => h.page.screenshot({ path: `${SHOTS}/bot-commands-first-${look}.png` }));
    await panel.getByRole('button', { name: 'Следующая страница' }).click();
    await panel.getByRole('button', { name: /^Колода/ }).waitFor();
    await panel.getByRole('button', { name: 'Следующая страница' }).click();
    await panel.getByRole('button', { name: /^Летописец/ }).waitFor();
    expect(await panel.locator('.bcp-row').allTextContents()).toEqual(['Турнир Строит сетку турнира', 'Летописец Записывает итоги партий']);
    expect(await panel.getByRole('button', { name: 'Следующая страница' }).count()).toBe(0);
    await inEveryLook((look) => h.page.screenshot({ path: `${SHOTS}/bot-commands-last-${look}.png` }));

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
    replyAsTheBot(state, receipt, key.split(':')[0]);
    await h.page.locator('.private-replies').getByText('Записал: победила Дина.').waitFor();

    await h.page.getByRole('button', { name: 'Команды ботов' }).click();
    await panel.getByRole('radio', { name: 'Мои вызовы' }).click();
    await panel.getByRole('button', { name: 'Проверить статус и ответ' }).click();
    const shown = panel.getByRole('region', { name: 'Личный ответ · виден только вам' });
    await shown.getByText('Записал: победила Дина.').waitFor();
    expect(await shown.getByRole('button', { name: 'Скрыть личный ответ' }).count()).toBe(1);
    await inEveryLook((look) => h.page.screenshot({ path: `${SHOTS}/bot-commands-reply-${look}.png` }));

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
