import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useChannelSettingsOpen } from '../../window/channelSettingsOpen';
import { useGuildSettingsOpen } from '../../window/guildSettingsOpen';
import { useGuildWindows } from '../../window/guildWindows';
import { useSession } from '../../services/session/useSession';
import { ME, rest, setupRestStub } from '../../store/core/restStubForTests';
import { useApp } from '../../store/core/useApp';
import { resetSettingsSync } from '../../store/session/settingsSync';
import { FirstStepsPanel } from './FirstStepsPanel';
import { HIDDEN_KEPT } from './hideFirstSteps';
import { useFirstSteps } from './useFirstSteps';

const text = (id: string, topic: string | null = null) => ({ id, guildId: 'g1', type: 'text' as const, name: id, position: 0, topic });
const guild = (change: Record<string, unknown> = {}) => ({
  id: 'g1',
  name: 'Новый клуб',
  icon: '/uploads/icon.webp',
  ownerId: ME,
  categories: [],
  channels: [text('c1'), text('c2')],
  members: [{ steamId64: ME, name: 'Алиса', avatar: null, nickname: null }],
  roles: [],
  ...change,
});

function MainArea() {
  const here = useFirstSteps();
  return here ? <FirstStepsPanel {...here} /> : <p>чат канала</p>;
}

const open = (channelId: string, change: Record<string, unknown> = {}) => useApp.setState({ view: 'guild', currentGuildId: 'g1', currentChannelId: channelId, guild: guild(change) as never });
const setHidden = (hiddenChecklists: string[]) => useSession.setState((state) => ({ user: { ...state.user!, settings: { hiddenChecklists } } }));
const step = (name: string) => screen.getByRole('button', { name: new RegExp(name) });

afterEach(() => {
  cleanup();
  resetSettingsSync();
});

describe('first steps panel', () => {
  setupRestStub();

  it('stands in for the first text channel only, counting what is left and marking the next step', () => {
    open('c1');
    render(<MainArea />);
    expect(screen.getByText('Добро пожаловать на сервер')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Новый клуб' })).toBeTruthy();
    expect(screen.getByText('Подготовьте сервер к встрече участников. Осталось 4 шага.')).toBeTruthy();
    expect((step('Поставьте значок') as HTMLButtonElement).disabled).toBe(true);
    expect(step('Позовите людей').getAttribute('aria-current')).toBe('step');
    expect(step('Напишите тему канала').getAttribute('aria-current')).toBeNull();
    act(() => open('c2'));
    expect(screen.getByText('чат канала')).toBeTruthy();
  });

  it('opens the place of each step', () => {
    open('c1', { icon: null });
    render(<MainArea />);
    fireEvent.click(step('Поставьте значок'));
    expect(useGuildSettingsOpen.getState()).toEqual({ guildId: 'g1', section: 'overview' });
    fireEvent.click(step('Заведите роль'));
    expect(useGuildSettingsOpen.getState()).toEqual({ guildId: 'g1', section: 'roles' });
    fireEvent.click(step('Позовите людей'));
    expect(useGuildWindows.getState().invite).toBe('g1');
    fireEvent.click(step('Напишите тему канала'));
    expect(useChannelSettingsOpen.getState()).toEqual({ channelId: 'c1', фокус: 'topic' });
    fireEvent.click(step('Откройте бонусы для всех'));
    expect(useApp.getState().view).toBe('boosts');
  });

  it('goes away for members who do not set the server up, and once every step is done', () => {
    open('c1', { ownerId: 'someone', me: { permissions: 0, topRole: 0, owner: false, roleIds: [] } });
    const view = render(<MainArea />);
    expect(screen.getByText('чат канала')).toBeTruthy();
    act(() => open('c1'));
    expect(screen.queryByText('чат канала')).toBeNull();
    act(() =>
      open('c1', {
        members: [
          { steamId64: ME, name: 'Алиса', avatar: null, nickname: null },
          { steamId64: '76561198000000002', name: 'Борис', avatar: null, nickname: null },
        ],
        channels: [text('c1', 'Обо всём')],
        roles: [{ id: 'r1', guildId: 'g1', name: 'Свои', color: null, position: 1, permissions: 0 }],
        level: 'буст 1',
      }),
    );
    expect(screen.getByText('чат канала')).toBeTruthy();
    view.unmount();
  });

  it('«Скрыть подсказку» hides it at once and saves the server among the last hidden ones', async () => {
    rest.answer = () => ({ status: 204 });
    const older = Array.from({ length: HIDDEN_KEPT }, (_, index) => `old${index}`);
    setHidden(older);
    open('c1');
    render(<MainArea />);
    fireEvent.click(screen.getByRole('button', { name: 'Скрыть подсказку' }));
    expect(screen.getByText('чат канала')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(2000));
    const saved = rest.fetches.find((fetch) => fetch.url.endsWith('/api/me/settings'));
    expect(saved?.method).toBe('PATCH');
    expect(saved?.body).toEqual({ hiddenChecklists: [...older.slice(1), 'g1'] });
  });

  it('a refused save brings the panel back and says so in the first steps', async () => {
    rest.answer = () => ({ status: 403, body: { error: 'forbidden' } });
    setHidden([]);
    open('c1');
    render(<MainArea />);
    fireEvent.click(screen.getByRole('button', { name: 'Скрыть подсказку' }));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(screen.getByRole('button', { name: 'Скрыть подсказку' })).toBeTruthy();
    expect(useApp.getState().toasts).toEqual([expect.objectContaining({ authorName: 'в списке первых шагов', тон: 'отказ' })]);
  });
});
