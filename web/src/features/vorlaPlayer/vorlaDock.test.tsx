// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as media from '../../store/media';
import { useVoice } from '../../store/voice';
import { stopVorla, useVorlaPlayer } from './player';
import { VorlaCover } from './progress';
import { VorlaDock } from './VorlaDock';

const item = (id: string, title: string) => ({ id, title, artist: 'Стенд', cover: null, tone: null });
const session = { metadata: null as MediaMetadata | null, playbackState: 'none', setActionHandler: vi.fn(), setPositionState: vi.fn() };

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('MediaMetadata', class {
    constructor(readonly init: MediaMetadataInit) {}
  });
  Object.defineProperty(navigator, 'mediaSession', { configurable: true, value: session });
  session.metadata = null;
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => undefined);
  media.setVolume(0.5, false);
  useVoice.setState({ connected: false, connecting: false });
  useVorlaPlayer.setState({ queue: [item('AAAAAAAAAAA', 'Первый'), item('BBBBBBBBBBB', 'Второй')], index: 1, status: 'paused', duration: 200 });
});
afterEach(() => {
  cleanup();
  stopVorla();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('the dock', () => {
  it('names the track, offers moving with more than one track, and the last one has no next', () => {
    render(<VorlaDock />);
    screen.getByRole('region', { name: 'Плеер: Второй — Стенд. Музыка через Vorla' });
    screen.getByRole('button', { name: 'Предыдущий трек' });
    expect((screen.getByRole('button', { name: 'Следующий трек' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole('slider', { name: 'Перемотка: Второй' }).getAttribute('aria-valuetext')).toBe('0:00 из 3:20');
  });

  it('the volume panel moves by keys, mutes at zero and closes on Escape', () => {
    render(<VorlaDock />);
    fireEvent.click(screen.getByRole('button', { name: 'Громкость музыки: 50 %' }));
    const slider = screen.getByRole('slider', { name: 'Громкость музыки' });
    fireEvent.keyDown(slider, { key: 'ArrowUp' });
    fireEvent.keyDown(slider, { key: 'PageUp' });
    expect(media.useMediaPlayer.getState().volume).toEqual({ уровень: 0.65, тихо: false });
    fireEvent.keyDown(slider, { key: 'Home' });
    expect(media.useMediaPlayer.getState().volume.тихо).toBe(true);
    expect(slider.getAttribute('aria-valuetext')).toBe('Без звука');
    fireEvent.keyDown(slider, { key: 'Escape' });
    expect(screen.queryByRole('group', { name: 'Громкость музыки' })).toBeNull();
    screen.getByRole('button', { name: 'Громкость музыки: без звука' });
  });

  it('claims the system media controls, gives them to a call and takes them back 300 ms after it', () => {
    render(<VorlaDock />);
    expect((session.metadata as unknown as { init: MediaMetadataInit }).init).toMatchObject({ title: 'Второй', artist: 'Стенд', album: 'Музыка через Vorla' });
    act(() => useVoice.setState({ connecting: true }));
    expect(session.metadata).toBeNull();
    act(() => useVoice.setState({ connecting: false }));
    act(() => void vi.advanceTimersByTime(299));
    expect(session.metadata).toBeNull();
    act(() => void vi.advanceTimersByTime(1));
    expect(session.metadata).not.toBeNull();
  });

  it('closing the player stops it and the dock goes', () => {
    render(<VorlaDock />);
    fireEvent.click(screen.getByRole('button', { name: 'Закрыть плеер' }));
    expect(useVorlaPlayer.getState().index).toBe(-1);
    expect(screen.queryByRole('region')).toBeNull();
  });
});

describe('the cover', () => {
  it('a failed cover shows the mark and is tried once more after 2 s', () => {
    const { container } = render(<VorlaCover url="http://127.0.0.1:1/v1/img?t=9" title="Трек" />);
    fireEvent.error(container.querySelector('img')!);
    expect(container.querySelector('img')).toBeNull();
    act(() => void vi.advanceTimersByTime(2000));
    fireEvent.error(container.querySelector('img')!);
    act(() => void vi.advanceTimersByTime(5000));
    expect(container.querySelector('img')).toBeNull();
    expect(container.querySelector('.vorla-mark')).not.toBeNull();
  });

  it('a cover that loaded once is known the next time it shows', () => {
    const url = 'http://127.0.0.1:1/v1/img?t=10';
    const first = render(<VorlaCover url={url} title="Трек" />);
    expect(first.container.querySelector('img')!.hasAttribute('data-known')).toBe(false);
    fireEvent.load(first.container.querySelector('img')!);
    first.unmount();
    const again = render(<VorlaCover url={url} title="Трек" />);
    expect(again.container.querySelector('img')!.hasAttribute('data-known')).toBe(true);
  });
});
