// The composer's expression pickers against the stand-in: stickers, GIFs from the local GIF
// service, polls and the formatting toolbar.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, freshSignedIn, standRecord, useHarness } from './harness';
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
  await h.page.setViewportSize({ width: 1280, height: 800 });
  await freshSignedIn(h);
  await frame().waitFor();
  await control(h.service, 'seed', {});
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
