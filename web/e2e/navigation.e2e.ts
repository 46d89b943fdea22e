// Moving by keyboard and by notification: the quick switcher's ranking, Alt+Down through the
// channels, the scopes of the shortcuts, and notification addresses relayed by the service worker.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, signedInAgain, useHarness } from './harness';

const h = useHarness();
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const NEWS = '912000000000000002';
const ADDED = ['912000000000000091', '912000000000000092'];

type Channel = { id: string; name: string; position: number; categoryId: string | null };
const club = () => h.service.state.guilds.get(GUILD) as unknown as { channels: Channel[] };
const list = () => h.page.getByRole('navigation', { name: 'Каналы сервера Северный клуб' });
const active = () => list().locator('.channel[data-active="true"] .channel-name').textContent();
const leaveFields = () => h.page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
const composer = () => h.page.locator('[data-composer] textarea');

async function openClub(channelId = GENERAL): Promise<void> {
  await h.page.goto(`${h.service.origin}/channels/${GUILD}/${channelId}`);
  await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await list().locator('.channel[data-active="true"]').waitFor();
}

beforeEach(async () => {
  await signedInAgain(h);
  await control(h.service, 'seed', {});
  club().channels = club().channels.filter((channel) => !ADDED.includes(channel.id));
});

describe('keyboard navigation', () => {
  it('the quick switcher lists генерал before агент for ген and opens the chosen channel', async () => {
    const base = club().channels[0];
    club().channels.push({ ...base, id: ADDED[0], name: 'агент', position: 5 }, { ...base, id: ADDED[1], name: 'генерал', position: 6 });
    await openClub();
    await leaveFields();
    await h.page.keyboard.press('Control+k');
    const box = h.page.getByRole('dialog', { name: 'Быстрый переход' });
    await box.getByLabel('Поиск по каналам и личным сообщениям').fill('ген');
    await expect.poll(() => box.locator('.switcher-name').allTextContents()).toEqual(['генерал', 'агент']);
    await h.page.keyboard.press('Enter');
    await expect.poll(active).toBe('генерал');
    expect(await box.count()).toBe(0);
  });

  it('Alt+Down moves to the next text channel, from the page and from the composer', async () => {
    await openClub();
    await composer().focus();
    await h.page.keyboard.press('Alt+ArrowDown');
    await expect.poll(active).toBe('новости');
    await leaveFields();
    await h.page.keyboard.press('Alt+ArrowDown');
    await expect.poll(active).toBe('фото');
    // The voice room below is skipped, so the cycle wraps to the top.
    await h.page.keyboard.press('Alt+ArrowDown');
    await expect.poll(active).toBe('общий');
  });

  it('scopes hold: a page key stays out of fields, an any-field key works there, and a letter on the page goes to the composer', async () => {
    await openClub();
    await composer().focus();
    await h.page.keyboard.press('Control+k');
    expect(await h.page.getByRole('dialog', { name: 'Быстрый переход' }).count()).toBe(0);
    await h.page.keyboard.press('Control+/');
    const help = h.page.getByRole('dialog', { name: 'Сочетания клавиш' });
    await help.getByText('Канал ниже', { exact: true }).waitFor();
    await h.page.keyboard.press('Escape');
    await expect.poll(() => help.count()).toBe(0);
    await leaveFields();
    await h.page.keyboard.press('g');
    await expect.poll(() => composer().inputValue()).toBe('g');
  });
});

describe('notification addresses', () => {
  const relay = (url: string) => h.page.evaluate((address) => navigator.serviceWorker.dispatchEvent(new MessageEvent('message', { data: { type: 'quoval:open', url: address } })), url);

  it('a relayed channel address opens the channel; "//x" opens nothing', async () => {
    await openClub();
    await relay(`/channels/${GUILD}/${NEWS}`);
    await expect.poll(active).toBe('новости');
    await relay('//x');
    await h.page.waitForTimeout(400);
    expect(await active()).toBe('новости');
    expect(new URL(h.page.url()).pathname).toBe(`/channels/${GUILD}/${NEWS}`);
  });
});
