import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ConfirmHost } from '../../../kit/confirm';
import { consoleScreenHooks, consoleService } from '../adminTestFetch';
import { EMOJI, STICKERS } from './expressionKinds';
import { ExpressionsTab } from './ExpressionsTab';

const emoji = (id: string, name: string, createdAt: string) => ({ id, name, url: null, guildId: 'g1', guildName: 'Курилка', createdAt });

consoleScreenHooks();

const confirmDelete = async () => fireEvent.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Удалить' }));

describe('the emoji and stickers tabs', () => {
  it('deleting the last emoji of a page that announced more reads the first page again', async () => {
    const { calls, answers } = consoleService();
    let reads = 0;
    answers['GET /api/admin/emoji'] = () => (reads++ === 0 ? { status: 200, body: { emoji: [emoji('e1', 'кот', '2026-01-02T00:00:00Z')], more: true } } : { status: 200, body: { emoji: [emoji('e2', 'пёс', '2026-01-01T00:00:00Z')], more: false } });
    answers['DELETE /api/admin/emoji/e1'] = () => ({ status: 200, body: { ok: true } });
    render(
      <>
        <ExpressionsTab kind={EMOJI} />
        <ConfirmHost />
      </>,
    );
    fireEvent.click(await screen.findByRole('button', { name: 'Удалить :кот:' }));
    expect(await screen.findByText('Удалить :кот:?')).toBeTruthy();
    expect(screen.getByText('Сервер «Курилка». Сообщения, где его напечатали, останутся — вместо картинки будет виден текст.')).toBeTruthy();
    await confirmDelete();
    expect(await screen.findByText(':пёс:')).toBeTruthy();
    expect(screen.queryByText(':кот:')).toBeNull();
    expect(calls.map((call) => `${call.method} ${call.url}`)).toEqual(['GET /api/admin/emoji', 'DELETE /api/admin/emoji/e1', 'GET /api/admin/emoji']);
  });

  it('more stickers are asked for before the last one shown, and a failure offers to try again', async () => {
    const { calls, answers } = consoleService();
    const sticker = { id: 's1', name: 'Привет', url: null, emoji: '👋', animated: true, guildId: 'g1', guildName: null, createdAt: '2026-01-02T00:00:00Z' };
    answers['GET /api/admin/stickers'] = () => ({ status: 200, body: { stickers: [sticker], more: true } });
    answers['GET /api/admin/stickers?before=2026-01-02T00%3A00%3A00Z&beforeId=s1'] = () => ({ status: 500, body: {} });
    render(<ExpressionsTab kind={STICKERS} />);
    expect(await screen.findByText('👋 Привет')).toBeTruthy();
    expect(screen.getByText('g1 · анимированный')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Показать ещё' }));
    expect(await screen.findByRole('button', { name: 'Не догрузилось — ещё раз' })).toBeTruthy();
    expect(calls.at(-1)?.url).toBe('/api/admin/stickers?before=2026-01-02T00%3A00%3A00Z&beforeId=s1');
  });

  const FAILED = 'Эмодзи серверов не загрузились — это не «никто не загружал».';
  it.each([
    ['a refusal', { status: 500, body: {} }, [FAILED]],
    ['an answer that fails validation', { status: 200, body: { emoji: [{ id: 'e1', name: '<b>x</b>' }], more: false } }, [FAILED, 'Сервер прислал неполные или неверные данные. Повторите загрузку.']],
    ['an empty page', { status: 200, body: { emoji: [], more: false } }, ['Никто ещё не загружал своих эмодзи.']],
  ])('%s reads as such', async (_, answer, texts) => {
    const { answers } = consoleService();
    answers['GET /api/admin/emoji'] = () => answer;
    render(<ExpressionsTab kind={EMOJI} />);
    for (const text of texts) expect(await screen.findByText(text)).toBeTruthy();
  });
});
