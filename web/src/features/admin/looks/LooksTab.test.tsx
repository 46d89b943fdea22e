import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { наборВида } from '../../../shared/looks';
import { consoleScreenHooks, consoleService } from '../adminTestFetch';
import { WornLooks } from '../users/WornLooks';
import LooksTab from './LooksTab';

const [first, second] = наборВида('frame');

consoleScreenHooks();

describe('the looks tab', () => {
  it('orders worn items by wearers, names unknown ones, and taking one off the shelves marks it without touching its wearers', async () => {
    const { calls, answers } = consoleService();
    answers['GET /api/admin/cosmetics'] = () => ({
      status: 200,
      body: { строки: [{ вид: 'frame', вещь: first.ключ, профиль: 1, погасло: 0, серверы: 0 }, { вид: 'frame', вещь: second.ключ, профиль: 2, погасло: 1, серверы: 1 }, { вид: 'frame', вещь: 'zzz', профиль: 0, погасло: 0, серверы: 0 }], полка: [] },
    });
    answers[`GET /api/admin/cosmetics/wearers?kind=frame&item=${encodeURIComponent(second.ключ)}`] = () => ({ status: 200, body: { люди: [{ steamId64: '2', name: 'Борис', avatar: null, online: false, username: 'boris', подписка: false, вПрофиле: true, серверов: 1, lastSeenAt: null }], всего: 1 } });
    answers['PUT /api/admin/cosmetics/shelf'] = ({ body }) => ({ status: 200, body: { полка: [{ вид: 'frame', вещь: (body as { item: string }).item, когда: '2026-01-01T10:00:00Z' }] } });
    render(<LooksTab onOpenUser={() => undefined} />);
    const panel = await screen.findByRole('region', { name: 'Рамка аватара' });
    const worn = within(panel).getAllByRole('button', { expanded: false }).map((button) => button.textContent);
    expect(worn.slice(0, 2)).toEqual([expect.stringContaining(second.имя), expect.stringContaining(first.имя)]);
    expect(within(panel).getByText('2 в профиле · 1 погасло · 1 на серверах')).toBeTruthy();
    expect(within(panel).getByRole('button', { name: 'нет в наборе: zzz' })).toBeTruthy();
    fireEvent.click(within(panel).getByRole('button', { name: new RegExp(second.имя) }));
    expect(await screen.findByText('@boris · в профиле, на серверах: 1 · когда был — не записано')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Снять с полок' }));
    expect(await screen.findByRole('button', { name: 'Вернуть на полки' })).toBeTruthy();
    expect(within(panel).getByText(/снято с полок: 1/)).toBeTruthy();
    expect(calls.filter((call) => call.url.startsWith('/api/admin/cosmetics/wearers'))).toHaveLength(1);
    expect(calls.find((call) => call.method === 'PUT')?.body).toEqual({ kind: 'frame', item: second.ключ, hidden: true });
  });

  it('in the user card, taking off a guild-profile item names its guild and a profile item does not', async () => {
    const { calls, answers } = consoleService();
    const looks = { профиль: { frame: first.ключ, namePalette: '#ff0000,#00f,bad' }, подписка: true, серверы: [{ guildId: 'g1', guildName: 'Курилка', надето: { frame: second.ключ } }] };
    answers['GET /api/admin/users/9/looks'] = () => ({ status: 200, body: looks });
    answers['PUT /api/admin/users/9/looks'] = () => ({ status: 403, body: { error: 'peer admin' } });
    const changed = vi.fn();
    window.addEventListener('quoval:admin-looks-changed', changed);
    render(<WornLooks id="9" />);
    const removes = await screen.findAllByRole('button', { name: 'Снять' });
    expect(screen.getAllByTitle(/^#/).map((swatch) => swatch.title)).toEqual(['#ff0000', '#00f']);
    fireEvent.click(removes[0]);
    expect(await screen.findByText('Не сохранилось. Этого оператора менять нельзя: он старше вас или равен вам.')).toBeTruthy();
    answers['PUT /api/admin/users/9/looks'] = () => ({ status: 200, body: { ...looks, серверы: [] } });
    fireEvent.click(screen.getAllByRole('button', { name: 'Снять' }).at(-1)!);
    await waitFor(() => expect(screen.queryByText('На сервере «Курилка»')).toBeNull());
    expect(calls.filter((call) => call.method === 'PUT').map((call) => call.body)).toEqual([{ kind: 'frame', item: null }, { kind: 'frame', item: null, guildId: 'g1' }]);
    expect(changed).toHaveBeenCalledTimes(1);
    window.removeEventListener('quoval:admin-looks-changed', changed);
  });
});
