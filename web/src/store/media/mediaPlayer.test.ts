// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionCore } from '../../services/session/sessionCore';
import { useSession } from '../../services/session/useSession';
import { flushLocalWrites } from '../core/localWrites';
import * as player from './index';
import { readPrefs } from './mediaPrefs';

const ME = '76561198000000001';
const video = { url: `/uploads/${'a'.repeat(32)}.f.mp4?e=1`, name: 'clip.mp4' };
const audio = { url: `/uploads/${'b'.repeat(32)}.f.mp3`, name: 'song.mp3' };

function mediaElement() {
  const element = document.createElement('video');
  element.pause = vi.fn();
  element.load = vi.fn();
  return element;
}
function controllerFor(element: HTMLMediaElement) {
  const item = player.useMediaPlayer.getState().item!;
  const value = { element, toggle: vi.fn(), retry: vi.fn(), pause: vi.fn(), retire: vi.fn() };
  player.registerController(item.id, value);
  player.host!.appendChild(element);
  return { item, value };
}
const placeNow = () => player.useMediaPlayer.getState().place;

beforeEach(() => {
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
  useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } } as never);
  player.updatePrefs({ keepPlaying: true, videoWindow: true, duck: 'call', duckLevel: 30 });
  player.setVolume(1, false);
});

afterEach(() => {
  player.stop();
  player.setWindowElement(null);
  document.body.innerHTML = '';
  vi.useRealTimers();
});

describe('the page-wide player', () => {
  it('moves a playing video between its message and the window without restarting it, and ends it in the window', () => {
    const message = document.body.appendChild(document.createElement('div'));
    const floating = document.body.appendChild(document.createElement('div'));
    player.setWindowElement(floating);
    player.play(video, { channelId: 'c1', messageId: 'm1' });
    const element = mediaElement();
    const { item } = controllerFor(element);
    const release = player.registerViewport(item.key, message);
    expect(placeNow()).toBe('window');
    player.seeViewport(message, 0.7);
    expect([placeNow(), player.host!.parentElement]).toEqual(['inline', message]);
    player.seeViewport(message, 0.5);
    expect(placeNow()).toBe('inline');
    player.seeViewport(message, 0.2);
    expect([placeNow(), player.host!.parentElement, floating.hasAttribute('data-носитель')]).toEqual(['window', floating, true]);
    expect(player.host!.firstChild).toBe(element);
    expect(element.load).not.toHaveBeenCalled();
    player.reportStatus(item.id, 'конец');
    expect(player.useMediaPlayer.getState().item).toBeNull();
    expect(element.load).toHaveBeenCalled();
    release();
  });

  it('parks audio out of sight; with keepPlaying off it pauses once its message leaves', () => {
    const message = document.body.appendChild(document.createElement('div'));
    player.play(audio, { channelId: 'c1', messageId: 'm2' });
    const { item, value } = controllerFor(mediaElement());
    const release = player.registerViewport(item.key, message);
    player.seeViewport(message, 1);
    release();
    expect(placeNow()).toBe('park');
    expect(player.host!.parentElement?.hidden).toBe(true);
    expect(value.pause).not.toHaveBeenCalled();
    player.updatePrefs({ keepPlaying: false });
    player.registerViewport(item.key, message)();
    expect(value.pause).toHaveBeenCalled();
  });

  it('playing the current attachment again toggles it; its message going stops it', () => {
    player.play(audio, { channelId: 'c1', messageId: 'm3' });
    const { value } = controllerFor(mediaElement());
    player.play({ ...audio, url: `${audio.url}?n=x` }, { channelId: 'c1', messageId: 'm3' });
    expect(value.toggle).toHaveBeenCalledOnce();
    player.onMessageEdited('m3', [audio]);
    expect(player.useMediaPlayer.getState().item).not.toBeNull();
    player.onMessageGone('m3');
    expect(player.useMediaPlayer.getState().item).toBeNull();
    player.play({ url: '/uploads/x.f.pdf' }, {});
    expect(player.useMediaPlayer.getState().item).toBeNull();
  });

  it('fades to the duck level over 250 ms when a call starts', () => {
    vi.useFakeTimers();
    player.play(audio, { channelId: 'c1' });
    const { element } = controllerFor(mediaElement()).value;
    player.setVolume(0.8, false);
    expect(element.volume).toBeCloseTo(0.8);
    player.reportCall(true, false);
    vi.advanceTimersByTime(100);
    expect(element.volume).toBeLessThan(0.8);
    expect(element.volume).toBeGreaterThan(0.24);
    vi.advanceTimersByTime(200);
    expect(element.volume).toBeCloseTo(0.24);
    player.updatePrefs({ duck: 'off' });
    vi.advanceTimersByTime(300);
    expect(element.volume).toBeCloseTo(0.8);
  });

  it('mute toggles keep the level, and a level of 0 comes back at half', () => {
    player.setVolume(0, false);
    player.toggleMute();
    expect(player.useMediaPlayer.getState().volume).toEqual({ уровень: 0.5, тихо: false });
    player.toggleMute();
    expect(player.useMediaPlayer.getState().volume).toEqual({ уровень: 0.5, тихо: true });
  });

  it('stored preferences with invalid fields take the defaults', () => {
    flushLocalWrites();
    localStorage.setItem(player.PREFS_KEY, JSON.stringify({ keepPlaying: false, duckLevel: 300, corner: 'middle', panel: 'line' }));
    expect(readPrefs()).toEqual({ keepPlaying: false, videoWindow: true, panel: 'line', duck: 'call', duckLevel: 30, corner: 'br' });
  });
});
