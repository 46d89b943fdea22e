import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as media from '../../../store/media';
import { MediaPanel } from './MediaPanel';

const track = { url: '/uploads/' + 'ab'.repeat(16) + '.f.mp3', name: 'песня.mp3', play: true };
const item = (kind: 'audio' | 'video', attachment: Record<string, unknown> = track) =>
  ({ id: 1, key: String(attachment.url), attachment, kind, source: { channelId: 'c1', messageId: 'm1', guildId: 'g1' }, label: '#общий · Сервер' }) as media.MediaItem;

const initial = media.useMediaPlayer.getState();
beforeEach(() => media.useMediaPlayer.setState({ ...initial, item: item('audio'), status: 'идёт', volume: { уровень: 0.5, тихо: false } }));
afterEach(() => {
  cleanup();
  media.useMediaPlayer.setState(initial);
});

const panel = () => screen.getByRole('region', { name: 'Сейчас играет: песня' });

describe('now-playing panel', () => {
  it('shows the art as a way to the message, the source, the clock before the duration is known, and the player buttons', () => {
    render(<MediaPanel variant="panel" />);
    expect(panel().dataset.form).toBe('full');
    for (const name of ['К сообщению: песня', '#общий · Сервер', 'Пауза', 'Закрыть плеер', 'Громкость: 50 %']) expect(screen.getByRole('button', { name })).toBeTruthy();
    expect(screen.getAllByText('--:--')).toHaveLength(1);
    expect(screen.getByRole('slider', { name: 'Перемотка' })).toHaveProperty('disabled', true);
  });

  it.each([
    ['a refusal', { status: 'отказ' }, 'Ещё раз: песня', 'Не удалось воспроизвести'],
    ['a duck', { ducked: true }, 'Пауза', 'Приглушено · 30 %'],
  ])('after %s the status line says so', (_, change, play, line) => {
    media.useMediaPlayer.setState(change);
    render(<MediaPanel variant="panel" />);
    expect(screen.getByRole('button', { name: play })).toBeTruthy();
    expect(screen.getByText(line)).toBeTruthy();
  });

  it('keeps no clock running while nothing plays, and reads the player again once something does', () => {
    vi.useFakeTimers();
    try {
      media.useMediaPlayer.setState({ item: null });
      render(<MediaPanel variant="panel" />);
      expect(vi.getTimerCount()).toBe(0);
      act(() => media.useMediaPlayer.setState({ item: item('audio') }));
      expect(vi.getTimerCount()).toBeGreaterThan(0);
      cleanup();
      expect(vi.getTimerCount()).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });

  it('the strip and the line form have only the progress line; "off" shows nothing', () => {
    const { rerender, container } = render(<MediaPanel variant="strip" />);
    expect(panel().dataset.form).toBe('line');
    expect(screen.queryByRole('slider')).toBeNull();
    act(() => media.updatePrefs({ panel: 'line' }));
    rerender(<MediaPanel variant="panel" />);
    expect(panel().dataset.form).toBe('line');
    act(() => media.updatePrefs({ panel: 'off' }));
    expect(container.innerHTML).toBe('');
    act(() => media.updatePrefs({ panel: 'full' }));
  });

  it('the volume button turns by 5 % a notch and opens a row that Escape closes, focus going back', () => {
    render(<MediaPanel variant="panel" />);
    const opener = screen.getByRole('button', { name: 'Громкость: 50 %' });
    fireEvent.wheel(opener, { deltaY: -100 });
    expect(media.useMediaPlayer.getState().volume.уровень).toBe(0.55);
    fireEvent.wheel(screen.getByRole('button', { name: 'Громкость: 55 %' }), { deltaY: 100 });
    fireEvent.click(screen.getByRole('button', { name: 'Громкость: 50 %' }));
    const range = screen.getByRole('slider', { name: 'Громкость плеера' });
    expect(document.activeElement).toBe(range);
    expect(range.getAttribute('aria-valuetext')).toBe('50 %');
    fireEvent.keyDown(range, { key: 'Escape' });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Громкость: 50 %' }));
  });

  it('a video outside its message can be hidden to sound only and shown again', () => {
    media.useMediaPlayer.setState({ item: item('video', { url: '/uploads/' + 'cd'.repeat(16) + '.f.mp4', name: 'клип.mp4' }), place: 'window' });
    render(<MediaPanel variant="panel" />);
    fireEvent.click(screen.getByRole('button', { name: 'Скрыть видео, звук оставить' }));
    expect(media.useMediaPlayer.getState().videoHidden).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Показать видео' }));
    expect(media.useMediaPlayer.getState().videoHidden).toBe(false);
  });
});
