// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import type { FakeLink } from '../core/fakeLinkForTests';
import { setupRestStub } from '../core/restStubForTests';
import { setCurrentRoom } from './currentRoom';
import { freshVoice } from './freshVoiceForTests';
import type { VoiceRoom } from './roomSeam';
import { provideScreenEngine, type ScreenRoom } from './screenSeam';
import { useVoice } from './useVoice';

setupRestStub();

const ROOM = {} as VoiceRoom;
let link: FakeLink;
let screen: Pick<ScreenRoom, 'setScreenActive' | 'screenTrackId' | 'setScreenQuality'>;
let undo: () => void;

const voice = () => useVoice.getState();
const watches = () => link.sent.filter((frame) => frame.t === 'voice:watch').map((frame) => frame.d);

beforeEach(() => {
  vi.useFakeTimers();
  link = freshVoice();
  screen = { setScreenActive: vi.fn(), screenTrackId: vi.fn((identity: string) => `TR_${identity}`), setScreenQuality: vi.fn() };
  undo = provideScreenEngine({ of: () => screen as ScreenRoom, нативныйПоказДоступен: () => false, shareAvailable: () => true });
  setCurrentRoom(ROOM);
  useVoice.setState({ connected: true, channelId: 'v1', kind: 'channel' });
});

afterEach(() => {
  undo();
  setCurrentRoom(null);
  vi.useRealTimers();
});

it('tells the watch 1500 ms later, and nothing for a look away and back', async () => {
  voice().setWatchedScreen('u2');
  expect(screen.setScreenActive).toHaveBeenLastCalledWith('u2');
  await vi.advanceTimersByTimeAsync(1499);
  expect(watches()).toEqual([]);
  await vi.advanceTimersByTimeAsync(1);
  expect(watches()).toEqual([{ channelId: 'v1', sharer: 'u2', share: 'TR_u2' }]);
  voice().setWatchedScreen(null);
  voice().setWatchedScreen('u2');
  await vi.advanceTimersByTimeAsync(3000);
  expect(watches()).toHaveLength(1);
});

it('a hidden share stays active on the page but is not watched', async () => {
  voice().setWatchedScreen('u2');
  await vi.advanceTimersByTimeAsync(1500);
  voice().setWatchedScreen(null, 'u2');
  expect(screen.setScreenActive).toHaveBeenLastCalledWith('u2');
  await vi.advanceTimersByTimeAsync(1500);
  expect(watches().at(-1)).toEqual({ channelId: 'v1', sharer: null });
});

it('twenty watch changes in a minute: the 19th and 20th wait for the oldest send to expire', async () => {
  for (let i = 1; i <= 20; i += 1) {
    voice().setWatchedScreen(`u${i}`);
    await vi.advanceTimersByTimeAsync(1500);
  }
  expect(watches()).toHaveLength(18);
  // The first send was at 1500 ms; a minute after it the newest watch goes out.
  await vi.advanceTimersByTimeAsync(61_500 - 30_000);
  expect(watches()).toHaveLength(19);
  expect(watches().at(-1)).toMatchObject({ sharer: 'u20' });
});

it('not watching in a channel never told of a watch sends nothing', async () => {
  useVoice.setState({ channelId: 'v2' });
  voice().setWatchedScreen(null);
  await vi.advanceTimersByTimeAsync(3000);
  expect(watches()).toEqual([]);
});

it('the receive quality goes to the engine and is kept per sharer', () => {
  voice().setScreenQuality('u2', 'low');
  expect(screen.setScreenQuality).toHaveBeenCalledWith('u2', 'low');
  expect(voice().screenQualities).toEqual({ u2: 'low' });
});
