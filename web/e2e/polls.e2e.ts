// Polls against the stand-in: created from the composer's "+" menu, voted on, the vote withdrawn.
import { beforeEach, describe, expect, it } from 'vitest';
import { control, seededSignedIn, standRecord, useHarness } from './harness';
import type { StandGatewayLog } from '../../tools/stand-service/src/server.js';

const h = useHarness();
const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';

const frames = async (type: string) => (await standRecord<StandGatewayLog>(h.service, 'gateway/log')).received.filter((entry) => entry.t === type).map((entry) => entry.d as Record<string, unknown>);

beforeEach(async () => {
  await seededSignedIn(h);
  await control(h.service, 'gateway/config', { sendMode: 'confirm' });
});

describe('polls', () => {
  it('create, vote, withdraw: the stand-in counts each step and the card follows', async () => {
    await h.page.goto(`${h.service.origin}/channels/${GUILD}/${GENERAL}`);
    await h.page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await h.page.getByRole('button', { name: 'Вложение и опрос' }).click();
    await h.page.getByRole('group', { name: 'Дополнительные действия с сообщением' }).getByRole('button', { name: 'Создать опрос' }).click();
    const dialog = h.page.getByRole('dialog', { name: 'Создание опроса' });
    await dialog.getByPlaceholder('Какой вопрос вы хотите задать?').fill('Куда пойдём в субботу?');
    await dialog.getByRole('textbox', { name: 'Ответ 1', exact: true }).fill('в кино');
    await dialog.getByRole('textbox', { name: 'Ответ 1', exact: true }).press('Enter');
    await dialog.getByRole('textbox', { name: 'Ответ 2', exact: true }).fill('в парк');
    // An answer may lead with one emoji from the small picker.
    await dialog.getByRole('button', { name: 'Выбрать эмодзи для ответа 2' }).click();
    const emoji = h.page.getByRole('dialog', { name: 'Выбор эмодзи' });
    const cell = emoji.locator('.emoji-picker-cells button').first();
    await cell.waitFor();
    const picked = (await cell.textContent())!.trim();
    await cell.click();
    await dialog.getByRole('button', { name: `Эмодзи ответа 2: ${picked}` }).waitFor();
    expect(await dialog.getByRole('button', { name: 'Публикация' }).isEnabled()).toBe(true);
    await dialog.getByRole('combobox', { name: 'Срок' }).selectOption({ label: '1 час' });
    await dialog.getByRole('button', { name: 'Публикация' }).click();
    await expect.poll(() => dialog.count()).toBe(0);

    const card = h.page.getByRole('region', { name: 'Опрос: Куда пойдём в субботу?' });
    await card.getByText('Один ответ').waitFor();
    await card.getByText('ещё 1 ч').waitFor();
    expect((await frames('msg:send')).at(-1)).toMatchObject({ channelId: GENERAL, content: '', poll: { question: 'Куда пойдём в субботу?', options: ['в кино', `${picked} в парк`], multi: false, minutes: 60 } });
    await expect.poll(() => h.page.locator('.msg.pending').count()).toBe(0);

    const cinema = card.getByRole('radio', { name: /в кино/ });
    await card.getByRole('radio', { name: `${picked} в парк`, exact: false }).waitFor();
    await cinema.click();
    await card.getByText('1 ответ', { exact: true }).waitFor();
    await expect.poll(() => cinema.getAttribute('aria-checked')).toBe('true');
    expect(await cinema.textContent()).toContain('100%');

    await cinema.click();
    await card.getByText('Никто ещё не ответил').waitFor();
    await expect.poll(async () => (await frames('poll:vote')).map((vote) => vote.options)).toEqual([[0], []]);
    // The stand-in's answer settles the card as it is: no vote left.
    await h.page.waitForTimeout(300);
    expect(await cinema.getAttribute('aria-checked')).toBe('false');
    expect(await card.getByText('Никто ещё не ответил').count()).toBe(1);
  });
});
