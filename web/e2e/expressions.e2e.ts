// The composer's expression pickers against the stand-in: stickers, GIFs from the local GIF
// service, polls and the formatting toolbar.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, seededSignedIn, standRecord, useHarness } from './harness';
import type { StandGatewayLog } from '../../tools/stand-service/src/server.js';

const h = useHarness();
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';

const frame = () => h.page.locator('main[data-app="quorin"][data-gateway="up"]');
const field = () => h.page.getByRole('textbox', { name: 'Написать в #общий' });

async function openGeneral() {
  await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
  await frame().waitFor();
  await field().waitFor();
}

const sent = async () => (await standRecord<StandGatewayLog>(h.service, 'gateway/log')).received.filter((entry) => entry.t === 'msg:send').map((entry) => entry.d as Record<string, unknown>);

beforeEach(async () => {
  await seededSignedIn(h);
  await control(h.service, 'gateway/config', { sendMode: 'confirm' });
});

describe('sticker picker', () => {
  it('Enter in the search sends the first non-frozen sticker with the draft; the row shows it', async () => {
    await control(h.service, 'stickers', {
      guildId: GUILD,
      stickers: [
        { name: 'кот-лёд', emoji: '🐱', frozen: true },
        { name: 'кот-привет', emoji: '👋', tags: 'привет' },
        { name: 'пёс', emoji: '🐶' },
      ],
    });
    await openGeneral();
    await field().fill('смотрите');
    await h.page.getByRole('button', { name: 'Выбрать стикер' }).click();
    const picker = h.page.getByRole('dialog', { name: 'Выбор стикера' });
    await picker.getByRole('button', { name: 'Стикер «пёс»' }).waitFor();
    expect(await picker.getByRole('region', { name: 'Заморожено — вернётся с бустом' }).getByRole('button').count()).toBe(1);
    await picker.getByRole('searchbox', { name: 'Поиск стикера' }).fill('кот');
    await picker.getByRole('searchbox', { name: 'Поиск стикера' }).press('Enter');
    expect(await picker.count()).toBe(0);
    const row = h.page.locator('.chat-vrow', { hasText: 'смотрите' });
    await row.locator('.msg-sticker img[alt="Стикер «кот-привет»"]').waitFor();
    await expect.poll(() => row.locator('.pending').count()).toBe(0);
    expect(await field().inputValue()).toBe('');
    const last = (await sent()).at(-1)!;
    expect(last).toMatchObject({ channelId: GENERAL, content: 'смотрите' });
    expect(typeof last.stickerId).toBe('string');

    // The sticker is now the most recent one; a frozen one never is.
    await h.page.getByRole('button', { name: 'Выбрать стикер' }).click();
    await picker.getByRole('region', { name: 'Недавние' }).getByRole('button', { name: 'Стикер «кот-привет»' }).waitFor();
  });
});

describe('GIF picker against the local GIF service', () => {
  const picker = () => h.page.getByRole('dialog', { name: 'Выбор GIF' });
  const tiles = () => picker().locator('.gif-column').locator('[data-gif-tile]');

  it('shows sections, trending, a category and a search in two columns; a send reports the share', async () => {
    await openGeneral();
    await h.page.getByRole('button', { name: 'Выбрать GIF' }).click();
    const sections = picker().getByRole('group', { name: 'Разделы GIF' });
    await sections.getByRole('button', { name: 'Котики' }).waitFor();
    await sections.getByRole('button', { name: 'Популярные GIF' }).click();
    await expect.poll(() => tiles().count()).toBeGreaterThanOrEqual(24);
    expect(await picker().locator('.gif-column').count()).toBe(2);
    expect(await picker().locator('.gif-column').nth(1).locator('[data-gif-tile]').count()).toBeGreaterThan(0);

    await picker().getByRole('button', { name: 'Назад к разделам GIF' }).click();
    await sections.getByRole('button', { name: 'Котики' }).click();
    await picker().getByRole('button', { name: /^Отправить GIF «кот/ }).first().waitFor();
    expect(await picker().getByRole('button', { name: /^Отправить GIF «(?!кот)/ }).count()).toBe(0);

    const search = picker().getByRole('searchbox', { name: 'Поиск GIF' });
    await search.fill('танец');
    await search.press('Enter');
    await picker().getByRole('button', { name: 'Отправить GIF «танец 4»' }).click();
    await expect.poll(() => picker().count()).toBe(0);
    await h.page.locator('.att-gif[aria-label="GIF «танец 4»"]').waitFor();
    const last = (await sent()).at(-1)!;
    expect(last).toMatchObject({ channelId: GENERAL, content: '', gif: { provider: 'klipy', slug: 'gif-4', title: 'танец 4' } });
    expect('превью' in (last.gif as object)).toBe(false);
    await expect.poll(async () => (await standRecord<{ slug: string; body: unknown; credentials: boolean }[]>(h.service, 'gif-shares')).at(-1)).toMatchObject({ slug: 'gif-4', body: { q: 'танец' }, credentials: false });
  });

  it('a second page that repeats the first adds nothing; a fifth request at once is busy', async () => {
    await control(h.service, 'config', { gifRepeatPages: true });
    await openGeneral();
    await h.page.getByRole('button', { name: 'Выбрать GIF' }).click();
    await picker().getByRole('group', { name: 'Разделы GIF' }).getByRole('button', { name: 'Популярные GIF' }).click();
    await expect.poll(() => tiles().count()).toBe(24);
    await picker().locator('.gif-end').scrollIntoViewIfNeeded();
    await h.page.waitForTimeout(800);
    expect(await tiles().count()).toBe(24);

    await control(h.service, 'config', { gifRepeatPages: false, gifDelayMs: 4000 });
    const search = picker().getByRole('searchbox', { name: 'Поиск GIF' });
    for (const text of ['а', 'б', 'в', 'г', 'д']) {
      await search.fill(text);
      await search.press('Enter');
    }
    await picker().getByText('Предыдущая загрузка ещё завершается. Попробуйте чуть позже.').waitFor();
    await control(h.service, 'config', { gifDelayMs: 0 });
  });
});
