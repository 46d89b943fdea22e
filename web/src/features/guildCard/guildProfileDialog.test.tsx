import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { scripted } from '../../services/api/scriptedRequestForTests';
import { useSession } from '../../services/session/useSession';
import { setApp } from '../../store/core/useApp';
import { useGuildEvents } from '../../store/guilds';
import { GuildProfileDialog } from './GuildProfileDialog';

vi.mock('../../services/api/apiClient', async () => ({ запрос: (await import('../../services/api/scriptedRequestForTests')).scripted.request }));
const joined = vi.hoisted(() => vi.fn(async () => true));
vi.mock('../../store', async (original) => ({ ...(await original<object>()), join: joined }));

const view = (change: Record<string, unknown> = {}) => ({
  description: '<img src=x onerror="alert(1)">',
  traits: ['Рейды', '<b>жирно</b>'],
  bannerColor: null,
  banner: '/uploads/0123456789abcdef0123456789abcdef.webp',
  animatedBanner: null,
  inviteSplash: null,
  private: false,
  id: 'g1',
  name: 'Курилка',
  icon: null,
  level: 'буст 1',
  boosts: 2,
  createdAt: '2025-03-10T12:00:00.000Z',
  member: false,
  revision: 4,
  memberCount: 21,
  entry: 'open',
  ...change,
});
const withoutEntry = (record: Record<string, unknown>) => Object.fromEntries(Object.entries(record).filter(([key]) => key !== 'entry'));
const tag = { guildId: 'g1', config: { text: 'КУР', icon: 'leaf' as const } };
const show = () => render(<GuildProfileDialog guildId="g1" tag={tag} onClose={() => undefined} />);

beforeEach(() => {
  scripted.clear();
  window.matchMedia = ((query: string) => ({ matches: false, media: query, addEventListener: () => undefined, removeEventListener: () => undefined })) as unknown as typeof window.matchMedia;
  useSession.setState({ user: { steamId64: '76561198000000003', name: 'Кира', avatar: null, status: 'online' } as never, status: 'in' });
  setApp({ guilds: [], guild: null, currentGuildId: null, wsUp: true });
});
afterEach(cleanup);

describe('the server card', () => {
  it('shows a closed profile as the closed card with the tag', async () => {
    scripted.answer('GET /api/guilds/g1/profile', { status: 404, body: { error: 'not-found' } });
    show();
    await screen.findByText('Сервер ограничил, кто видит его профиль: название и описание видят только участники.');
    expect(screen.getByRole('img', { name: 'Тег сервера КУР' })).toBeTruthy();
  });

  it('draws what the server wrote as text and hides a banner its level does not show', async () => {
    scripted.answer('GET /api/guilds/g1/profile', { status: 200, body: { profile: view() } });
    const { container } = show();
    await screen.findByText('<img src=x onerror="alert(1)">');
    expect(screen.getByRole('list', { name: 'Черты сервера' }).textContent).toBe('Рейды<b>жирно</b>');
    expect(container.querySelector('img')).toBeNull();
    expect(screen.getByText('21 участник · Уровень 1')).toBeTruthy();
    expect(screen.getByText('Основан в марте 2025')).toBeTruthy();
  });

  it('leaves a door answer without a valid code unconfirmed and never joins with it', async () => {
    scripted.answer('GET /api/guilds/g1/profile', { status: 200, body: { profile: view() } });
    scripted.answer('POST /api/guilds/g1/door', { status: 200, body: { code: 'abc' } });
    show();
    fireEvent.click(await screen.findByRole('button', { name: 'Вступить на сервер' }));
    await screen.findByText('Переход не подтверждён. Загрузите профиль снова, прежде чем повторять.');
    expect(joined).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Вступить на сервер' })).toHaveProperty('disabled', true);
    expect(screen.getByRole('button', { name: 'Загрузить снова' })).toBeTruthy();
  });

  it('tells a member of the current server that its events did not load', async () => {
    scripted.answer('GET /api/guilds/g1/profile', { status: 200, body: { profile: withoutEntry(view({ member: true })) } });
    setApp({ currentGuildId: 'g1', guild: { id: 'g1', name: 'Курилка', ownerId: 'x', members: [], roles: [], channels: [] } as never });
    useGuildEvents.setState({ сервера: { g1: { events: [], мои: null, чтение: 'нет', ошибка: 'сбой', снимок: null } } });
    show();
    expect((await screen.findByRole('button', { name: /Мероприятия недоступны/ })).textContent).toContain('Открыть список и повторить загрузку');
    expect(screen.getByRole('button', { name: 'Открыть сервер' })).toBeTruthy();
  });
});
