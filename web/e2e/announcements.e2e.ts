// What a screen reader hears when the user asked the page to announce events: a message arriving in
// the open channel and another channel opening, from the stand-in's gateway frames.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';

const h = useHarness();
const ALICE = '76561198000000001';
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const heard = () => h.page.locator('[data-announce="события"]').textContent();

beforeEach(async () => {
  await signedInAgain(h);
  await frame().waitFor();
  await control(h.service, 'seed', {});
  const alice = h.service.state.accounts.get(ALICE) as unknown as { settings: Record<string, unknown> };
  alice.settings = { ...alice.settings, announceEvents: true };
});

describe('spoken announcements', () => {
  it('a message arriving in the open channel, then another channel opening', async () => {
    const { page, service } = h;
    await page.goto(`${service.origin}/channels/${GUILD}/${GENERAL}`);
    await page.getByText('Договорились, в девять.').waitFor();
    // The channel the page opens on is a place opening too; its messages already there are not news.
    await expect.poll(heard).toBe('Открыт общий');
    const message = { id: '99000000000000021', channelId: GENERAL, authorId: '76561198000000003', authorName: 'Вера Лунная', content: 'Сбор **у входа**', createdAt: new Date().toISOString() };
    await control(service, 'gateway/push', { frame: { t: 'msg:new', d: { guildId: GUILD, message } } });
    await expect.poll(heard).toBe('Вера Лунная: Сбор у входа');
    await page.getByRole('button', { name: 'новости' }).click();
    await expect.poll(heard).toBe('Открыт новости');
  });
});
