import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useSession } from '../../services/session/useSession';
import { setApp } from '../../store/core/useApp';
import { handleLine, OwnSheet } from './OwnSheet';

beforeEach(() => {
  vi.stubGlobal('matchMedia', () => ({ matches: true, addEventListener: () => undefined, removeEventListener: () => undefined }));
  useSession.setState({ user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online', provider: 'steam', settings: { bio: 'Люблю походы', pronouns: 'она' }, username: 'alice' } as never });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('the phone\'s own sheet', () => {
  it.each([
    ['alice', 'она', 'В сети', 'alice • она · В сети'],
    ['alice', '', 'Невидимка', 'alice · Невидимка'],
    [null, null, 'В голосе', 'В голосе'],
  ])('reads %s, %s, %s as "%s"', (username, pronouns, status, line) => {
    expect(handleLine(username, pronouns, status)).toBe(line);
  });

  it('shows who the user is, counts waiting requests on its close button, and a dock entry leaves the drawer', () => {
    setApp({ incoming: [{}, {}] as never, incomingTotal: 2 });
    const onClose = vi.fn();
    const onEnter = vi.fn();
    render(<OwnSheet statusText="В сети" presence="online" onClose={onClose} onEnter={onEnter} />);
    expect(screen.getByText('alice • она · В сети')).toBeTruthy();
    expect(screen.getByRole('region', { name: 'О себе' }).textContent).toContain('Люблю походы');
    expect(screen.getByRole('link', { name: 'Профиль в Steam' }).getAttribute('href')).toBe('https://steamcommunity.com/profiles/76561198000000001');
    expect(screen.getByRole('button', { name: 'Закрыть, непрочитанного: 2' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Настройки' }));
    expect([onClose.mock.calls.length, onEnter.mock.calls.length]).toEqual([1, 1]);
  });

  it.each([
    [{ reports: 0, support: 0, appeals: 0 }, 'Админка'],
    [{ reports: 2, support: 1, appeals: 1 }, 'Админка, ждут ответа: 4'],
  ])('offers an operator the console with attention %j as "%s"', (attention, label) => {
    useSession.setState({ user: { ...useSession.getState().user, isAdmin: true } as never });
    setApp({ adminAttention: attention });
    render(<OwnSheet statusText="В сети" presence="online" onClose={() => undefined} onEnter={() => undefined} />);
    expect(screen.getByRole('button', { name: label })).toBeTruthy();
  });
});
