import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { consoleScreenHooks, consoleService } from '../adminTestFetch';
import { MessageFeed } from './MessageFeed';

consoleScreenHooks();

const FIRST = 'GET /api/admin/messages?limit=60';
const message = (id: string, minutes: number, extra: Record<string, unknown> = {}) => ({
  id, authorId: '76561198000000002', authorName: 'Борис', channelId: 'c1', channelName: 'общий', guildName: 'Курилка', место: 'сервер',
  content: `сообщение ${id}`, createdAt: new Date(2026, 11, 28, 10, 0 + minutes).toISOString(), attachments: [], ...extra,
});
const page = (rows: unknown[], курсор: string | null) => ({ status: 200, body: { строки: rows, курсор, ещё: курсор !== null } });

describe('the message feed', () => {
  it('shows markup in a message and in its evidence as text', async () => {
    const { answers } = consoleService();
    const picture = { url: '/m/0123456789abcdef0123456789abcdef.webp', thumbUrl: '', width: 2, height: 2, kind: 'file', name: '<script>x</script>.webp' };
    answers[FIRST] = () => page([message('m1', 0, { content: '<img src=x onerror=alert(1)>привет', attachments: [picture] })], null);
    render(<MessageFeed />);
    const row = (await screen.findByText('<img src=x onerror=alert(1)>привет')).closest('li') as HTMLElement;
    expect(within(row).getByText('<script>x</script>.webp')).toBeTruthy();
    expect(row.querySelector('img[src="x"], script')).toBeNull();
  });

  it('pages the rows before the cursor, keeps them when the first page is read again unchanged, and reports a failure under the button', async () => {
    const { answers, calls } = consoleService();
    let failing = true;
    answers[FIRST] = () => page([message('m3', 30), message('m2', 20)], 'm2');
    answers[`${FIRST}&before=m2`] = () => (failing ? { status: 503, body: {} } : page([message('m2', 20), message('m1', 10)], null));
    render(<MessageFeed />);
    fireEvent.click(await screen.findByRole('button', { name: 'Показать ещё' }));
    const retry = await screen.findByRole('button', { name: 'Не догрузилось — ещё раз' });
    expect(screen.getAllByText(/^сообщение m\d$/)).toHaveLength(2);
    failing = false;
    fireEvent.click(retry);
    expect(await screen.findByText('сообщение m1')).toBeTruthy();
    expect(screen.getAllByText(/^сообщение m\d$/).map((item) => item.textContent)).toEqual(['сообщение m3', 'сообщение m2', 'сообщение m1']);
    fireEvent.click(screen.getByRole('button', { name: 'Обновить' }));
    await screen.findByText('сообщение m1');
    expect(calls.filter((call) => call.url === '/api/admin/messages?limit=60').length).toBe(2);
    expect(screen.getAllByText(/^сообщение m\d$/)).toHaveLength(3);
    expect(screen.queryByRole('button', { name: 'Показать ещё' })).toBeNull();
  });
});
