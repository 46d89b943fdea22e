// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setGatewayConnection } from '../core/connection';
import { FakeLink } from '../core/fakeLinkForTests';
import { holdAnswers, rest, setupRestStub } from '../core/restStubForTests';
import { useApp } from '../core/useApp';
import { leave } from './leave';
import { resetJoinRate } from './joinRate';
import { VOICE_GRANT_UNAVAILABLE_TEXT } from '../../services/refusals/mediaRefusalTexts';
import { regionalGrant } from './grantsForTests';
import { dropPrefetchedToken, resetPrefetches, takePrefetchedGrant } from './prefetch';
import { fakeRoomFactory } from './fakeRoomForTests';
import { provideVoiceRoom } from './roomSeam';
import { initialVoiceFields } from './state';
import { readStoredSettings } from './storedSettings';
import { useVoice } from './useVoice';

setupRestStub();

let connects: string[];
let rooms: number;
let stopRoom: () => void;
const voice = () => useVoice.getState();
const grants = (path: string) => rest.fetches.filter((fetch) => fetch.method === 'POST' && fetch.url.endsWith(path)).length;
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  resetJoinRate();
  resetPrefetches();
  setGatewayConnection(new FakeLink());
  useVoice.setState(initialVoiceFields(readStoredSettings(), null));
  connects = [];
  rooms = 0;
  const make = fakeRoomFactory({ handlers: null, calls: [] }, { connect: async (url) => void connects.push(url) });
  stopRoom = provideVoiceRoom((handlers) => ((rooms += 1), make(handlers)));
  rest.answer = (url) =>
    url.endsWith('/prewarm') ? { status: 200, body: { url: 'wss://warm.example/', token: 'a.b.c' } } : url.includes('/voice-token') ? { status: 200, body: { url: 'wss://fresh.example/', token: 'a.b.c' } } : { status: 200, body: {} };
  useApp.setState({ channelGuild: { v1: 'g1', v2: 'g1', v3: 'g1' } });
});

afterEach(async () => {
  await leave();
  stopRoom();
  setGatewayConnection(null);
});

describe('grants asked for ahead', () => {
  it('a room the pointer rested on is entered with its warmed grant, and asked for once', async () => {
    await voice().prefetchVoiceToken('v1', 'channel');
    await voice().prefetchVoiceToken('v1', 'channel');
    expect(grants('/api/channels/v1/voice-token/prewarm')).toBe(1);
    expect(localStorage.getItem('quoval_sfu_url')).toBe('wss://warm.example/');
    await voice().join('v1', 'Гостиная', 'channel');
    await settle();
    expect(connects).toEqual(['wss://warm.example/']);
    expect(grants('/api/channels/v1/voice-token')).toBe(0);
  });

  it.each([
    ['it has gone stale', () => vi.advanceTimersByTime(25_001)],
    ['the clock went back', () => vi.setSystemTime(Date.now() - 1000)],
    ['the service refused the room since', () => dropPrefetchedToken('v2')],
  ])('entering asks afresh when %s', async (_, meanwhile) => {
    await voice().prefetchVoiceToken('v2', 'channel');
    meanwhile();
    await voice().join('v2', 'Кухня', 'channel');
    await settle();
    expect(connects).toEqual(['wss://fresh.example/']);
  });

  it.each([
    ['a plain grant 24 s old', {}, 24_000, true],
    ['a plain grant 26 s old', {}, 26_000, false],
    ['a regional grant 9 s old', regionalGrant(), 9_000, true],
    ['a regional grant 11 s old', regionalGrant(), 11_000, false],
  ])('%s is still used: %s', async (_, grant, ageMs, used) => {
    rest.answer = () => ({ status: 200, body: { url: 'wss://warm.example/', token: 'a.b.c', ...grant } });
    await voice().prefetchVoiceToken('v1', 'channel');
    vi.advanceTimersByTime(ageMs);
    expect(takePrefetchedGrant('v1') !== null).toBe(used);
  });

  it.each([
    ['a page grant for the page engine', {}, false, true],
    ['a ready audio token for the page engine', { audioToken: 'x.y.z' }, false, false],
    ['a page grant for the native engine', {}, true, false],
    ['a grant whose native sound the service declined, for the native engine', { nativeDeclined: 'off' }, true, true],
  ])('%s is taken: %s', async (_, grant, native, taken) => {
    rest.answer = () => ({ status: 200, body: { url: 'wss://warm.example/', token: 'a.b.c', ...grant } });
    await voice().prefetchVoiceToken('v1', 'channel');
    expect(takePrefetchedGrant('v1', native) !== null).toBe(taken);
  });

  it('a grant warmed under a call that ended since is not kept', async () => {
    await voice().join('v1', 'Гостиная', 'channel');
    await settle();
    const release = holdAnswers((url) => url.endsWith('/prewarm'));
    const warming = voice().prefetchVoiceToken('v2', 'channel');
    await leave({ by: 'button' });
    release();
    await warming;
    await voice().join('v2', 'Кухня', 'channel');
    await settle();
    expect(connects.at(-1)).toBe('wss://fresh.example/');
  });

  it('asks at most twice at a time, never for the room of the call, and holds back after a 429 for its wait', async () => {
    const release = holdAnswers((url) => url.endsWith('/prewarm'));
    const first = voice().prefetchVoiceToken('v1', 'channel');
    const second = voice().prefetchVoiceToken('v2', 'channel');
    await voice().prefetchVoiceToken('v3', 'channel');
    release();
    await Promise.all([first, second]);
    expect(grants('/prewarm')).toBe(2);

    rest.answer = () => ({ status: 429, body: { retryAfterMs: 5000 } });
    await voice().prefetchVoiceToken('v3', 'channel');
    await voice().prefetchVoiceToken('v3', 'channel');
    expect(grants('/api/channels/v3/voice-token/prewarm')).toBe(1);
    vi.advanceTimersByTime(5001);
    await voice().prefetchVoiceToken('v3', 'channel');
    expect(grants('/api/channels/v3/voice-token/prewarm')).toBe(2);

    useVoice.setState({ channelId: 'v3' });
    vi.advanceTimersByTime(5001);
    await voice().prefetchVoiceToken('v3', 'channel');
    expect(grants('/api/channels/v3/voice-token/prewarm')).toBe(2);
  });
});

describe('a grant that fails its checks', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['an empty url', { url: '', token: 'a.b.c' }],
    ['a body that is no object', ['wss://room.example/']],
    ['an audio token beside a connection', regionalGrant({ audioToken: 'x.y.z' })],
    ['a 20-digit revision', regionalGrant({ connection: { region: 'msk', generation: '0f8fad5b-d9cb-469f-a165-70867728950e', revision: '12345678901234567890' } })],
  ])('with %s leaves the store idle with the unavailable text and opens no room', async (_, body) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    rest.answer = () => ({ status: 200, body });
    await voice().join('v1', 'Гостиная', 'channel');
    await settle();
    const now = voice();
    expect([now.channelId, now.connecting, now.connected, now.error, rooms]).toEqual([null, false, false, VOICE_GRANT_UNAVAILABLE_TEXT, 0]);
  });
});
