// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useVorlaConfig } from '../../../services/vorla/vorlaConfig';
import { stopVorla, useVorlaPlayer } from '../../vorlaPlayer';
import { VorlaCard } from './VorlaCard';

const API = 'http://127.0.0.1:4999';
const preview = (kind: string, id: string, title = 'Альбом стенда') => ({ url: `${API}/${kind}/${id}`, title, description: 'Стенд', music: { via: 'vorla' as const, kind: kind as 'album', id } });
const track = (id: string, title: string) => ({ id, title, artist: 'Стенд', cover: null, tone: null });

beforeEach(() => useVorlaConfig.setState({ config: { api: API, site: API, device: 'd'.repeat(43) } }));
afterEach(() => {
  cleanup();
  stopVorla();
  useVorlaConfig.setState({ config: null });
  vi.restoreAllMocks();
});

describe('a music card', () => {
  it('without the service configured only opens the item there', () => {
    useVorlaConfig.setState({ config: null });
    render(<VorlaCard preview={preview('track', 'AAAAAAAAAAA', 'Песня')} />);
    expect(screen.queryByRole('button', { name: 'Слушать' })).toBeNull();
    screen.getByRole('link', { name: 'Открыть «Песня» в Vorla' });
  });

  it('an artist is never playable', () => {
    render(<VorlaCard preview={preview('artist', `UC${'a'.repeat(22)}`, 'Группа')} />);
    expect(screen.queryByRole('button', { name: 'Слушать' })).toBeNull();
    screen.getByText('Исполнитель');
  });

  it('a list being played shows its kind, the count of tracks, the playing title and moves', () => {
    vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => undefined);
    render(<VorlaCard preview={preview('album', 'albumid')} />);
    act(() => useVorlaPlayer.setState({ queue: [track('AAAAAAAAAAA', 'Первый'), track('BBBBBBBBBBB', 'Второй')], index: 0, status: 'playing', origin: { kind: 'album', id: 'albumid' } }));
    screen.getByText('Альбом');
    screen.getByText('2 трека');
    screen.getByText('Первый');
    screen.getByRole('button', { name: 'Пауза' });
    screen.getByRole('button', { name: 'Предыдущий трек' });
    expect((screen.getByRole('button', { name: 'Следующий трек' }) as HTMLButtonElement).disabled).toBe(false);
    expect(screen.getByRole('article').getAttribute('aria-label')).toBe('Альбом: Альбом стенда — Стенд. Музыка через Vorla');
  });

  it('a failure shows its text with its action', () => {
    render(<VorlaCard preview={preview('track', 'AAAAAAAAAAA', 'Песня')} />);
    act(() => useVorlaPlayer.setState({ queue: [track('AAAAAAAAAAA', 'Песня')], index: 0, status: 'error', failure: { kind: 'busy', retryAfterMs: null } }));
    expect(screen.getAllByText('Vorla сейчас занят').length).toBeGreaterThan(0);
    screen.getByRole('button', { name: 'Повторить' });
  });

  it('a list still loading can be cancelled from the card', () => {
    render(<VorlaCard preview={preview('playlist', 'listid', 'Плейлист стенда')} />);
    act(() => useVorlaPlayer.setState({ listLoading: { kind: 'playlist', id: 'listid' } }));
    fireEvent.click(screen.getByRole('button', { name: 'Пауза' }));
    expect(useVorlaPlayer.getState().listLoading).toBeNull();
  });
});
