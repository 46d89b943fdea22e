import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useSession } from '../../services/session/useSession';
import { AccountWindowHost, openAccountWindow, useAccountWindow } from './AccountSwitcher';
import { AccountPicker } from './AccountPicker';
import { GONE_TEXT, useAccountList } from './accountList';

const answers: ((rows: unknown) => void)[] = [];
vi.mock('../../services/session/accounts', () => ({
  listSavedAccounts: () => new Promise((resolve) => answers.push(resolve)),
  removeSavedAccount: vi.fn(async () => false),
  switchToAccount: vi.fn(async () => ({ status: 410, тело: null })),
}));

const person = (n: number) => ({ id: `7656119800000000${n}`, name: `Участник ${n}`, avatar: null });
const flush = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

beforeEach(() => {
  answers.length = 0;
  useSession.setState({ user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online' }, status: 'in' });
  act(() => openAccountWindow());
});
afterEach(() => {
  cleanup();
  useAccountWindow.setState({ open: false });
});

describe('account window', () => {
  it('with four saved accounts and the current one, adding is closed at five', async () => {
    render(<AccountWindowHost />);
    await act(async () => answers[0]([2, 3, 4, 5].map(person)));
    expect(screen.getAllByRole('button', { name: 'Переключиться' })).toHaveLength(4);
    expect((screen.getByRole('button', { name: 'Добавить учётную запись' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText('не больше 5')).toBeTruthy();
  });

  it('an account whose saved session is gone leaves the list with the message', async () => {
    const switchAccount = vi.fn(async () => GONE_TEXT);
    useSession.setState({ switchAccount } as never);
    render(<AccountWindowHost />);
    await act(async () => answers[0]([person(2), person(3)]));
    fireEvent.click(screen.getAllByRole('button', { name: 'Переключиться' })[0]);
    await flush();
    expect(switchAccount).toHaveBeenCalledWith({ id: person(2).id, name: 'Участник 2' });
    expect(screen.queryByText('Участник 2')).toBeNull();
    expect(screen.getByRole('alert').textContent).toBe(GONE_TEXT);
  });

  it('a failed sign-out of a saved row says so, and a superseded load is ignored', async () => {
    render(<AccountWindowHost />);
    await act(async () => answers[0](null));
    fireEvent.click(screen.getByRole('button', { name: 'Повторить' }));
    await act(async () => answers[1]([person(2)]));
    fireEvent.click(screen.getByRole('button', { name: 'Ещё — Участник 2' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Выход' }));
    await flush();
    expect(screen.getByRole('alert').textContent).toBe('Не получилось выйти из «Участник 2» — проверьте связь и повторите');
  });

  it('a second load started before the first ends ignores the first answer', async () => {
    const { result } = renderHook(() => useAccountList());
    act(() => void result.current.load());
    const [mounted, second] = answers;
    await act(async () => second([person(3)]));
    await act(async () => mounted([person(4)]));
    expect(result.current.rows?.map((row) => row.name)).toEqual(['Участник 3']);
  });
});

describe('sign-in picker', () => {
  it('a saved session that is gone removes its row; an empty list hands over to the sign-in methods', async () => {
    useSession.setState({ user: null, status: 'out' });
    const onEmpty = vi.fn();
    render(<AccountPicker onAdd={vi.fn()} onEmpty={onEmpty} />);
    await act(async () => answers[0]([person(2), person(3)]));
    fireEvent.click(screen.getByRole('button', { name: 'Войти как Участник 2' }));
    await flush();
    expect(screen.queryByRole('button', { name: 'Войти как Участник 2' })).toBeNull();
    expect(screen.getByRole('alert').textContent).toBe(GONE_TEXT);
    expect(onEmpty).not.toHaveBeenCalled();
    cleanup();
    render(<AccountPicker onAdd={vi.fn()} onEmpty={onEmpty} />);
    await act(async () => answers[1]([]));
    expect(onEmpty).toHaveBeenCalledTimes(1);
  });
});
