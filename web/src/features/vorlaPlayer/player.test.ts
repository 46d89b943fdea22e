// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const calls = vi.hoisted(() => ({ answer: (() => null) as (path: string, body: unknown) => unknown, paths: [] as string[] }));
vi.mock('../../services/vorla/vorlaSession', async (original) => ({
  ...(await original<typeof import('../../services/vorla/vorlaSession')>()),
  hasVorlaBinding: () => true,
  vorlaApi: async (path: string, options: { body?: unknown } = {}) => {
    calls.paths.push(path);
    return calls.answer(path, options.body);
  },
}));

const { VorlaHttpError, VorlaAuthError, VorlaNetworkError } = await import('../../services/vorla/vorlaSession');
const { useVorlaConfig } = await import('../../services/vorla/vorlaConfig');
const player = await import('./player');
const { classifyVorlaError, loudnessGain, readShareTracks } = await import('./vorlaCalls');
const { silentWavBytes } = await import('./silentWav');

const API = 'http://127.0.0.1:4999';
const item = (id: string) => ({ id, title: `Трек ${id}`, artist: 'Стенд', cover: null, tone: null });
const audioUrl = (path: string) => `${API}/v1/audio/${path.split('/').pop()}.wav`;
let position = 0;
let played: { mock: { contexts: unknown[] } } | null = null;
const elementOf = () => (played?.mock.contexts.at(-1) ?? null) as HTMLMediaElement | null;

beforeEach(() => {
  vi.useFakeTimers();
  calls.paths = [];
  position = 0;
  useVorlaConfig.setState({ config: { api: API, site: API, device: 'd'.repeat(43) } });
  played = vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => undefined);
  vi.spyOn(HTMLMediaElement.prototype, 'currentTime', 'get').mockImplementation(() => position);
  vi.spyOn(HTMLMediaElement.prototype, 'currentTime', 'set').mockImplementation((value: number) => void (position = value));
});
afterEach(() => {
  player.stopVorla();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const settle = async (ms = 0) => {
  for (let i = 0; i < 20; i += 1) await vi.advanceTimersByTimeAsync(ms / 20);
};
const fire = (name: string) => elementOf()?.dispatchEvent(new Event(name));

describe('failures', () => {
  it.each([
    [new VorlaAuthError('x'), { kind: 'auth' }],
    [new VorlaNetworkError('x'), { kind: 'offline' }],
    [new VorlaHttpError(403, { error: { reason: 'region-blocked' } }, null), { kind: 'restricted', reason: 'region-blocked' }],
    [new VorlaHttpError(403, { error: { reason: 'r'.repeat(60) } }, null), { kind: 'restricted', reason: 'r'.repeat(40) }],
    [new VorlaHttpError(410, null, null), { kind: 'unavailable' }],
    [new VorlaHttpError(429, null, 7000), { kind: 'rate', retryAfterMs: 7000 }],
    [new VorlaHttpError(503, null, 900), { kind: 'busy', retryAfterMs: 900 }],
    [new Error('strange'), { kind: 'busy', retryAfterMs: null }],
  ])('%s is classified', (error, failure) => {
    expect(classifyVorlaError(error)).toEqual(failure);
  });

  it.each([
    [6, 0.501],
    [30, 0.1],
    [20, 0.1],
    [-3, 1],
    ['loud', 1],
  ])('a loudness of %s dB gives a gain of about %s', (db, gain) => {
    expect(loudnessGain(db)).toBeCloseTo(gain, 3);
  });
});

describe('starting a track', () => {
  it('plays the generated address and reports playing once the element plays', async () => {
    calls.answer = (_path, body) => ({ url: audioUrl((body as { trackId: string }).trackId), loudnessDb: 6 });
    player.playVorla([item('AAAAAAAAAAA')], 0, { kind: 'track', id: 'AAAAAAAAAAA' });
    await settle();
    expect(elementOf()?.src).toBe(`${API}/v1/audio/yt:AAAAAAAAAAA.wav`);
    fire('playing');
    expect(player.useVorlaPlayer.getState()).toMatchObject({ status: 'playing', index: 0, failure: null });
  });

  it('fails as busy after three attempts when the address points elsewhere than the audio path', async () => {
    calls.answer = () => ({ url: `${API}/v1/elsewhere/a.wav` });
    player.playVorla([item('AAAAAAAAAAA')], 0, null);
    await settle(400);
    expect(player.useVorlaPlayer.getState().status).toBe('loading');
    await settle(2000);
    expect(calls.paths.filter((path) => path === '/v1/playback')).toHaveLength(3);
    expect(player.useVorlaPlayer.getState()).toMatchObject({ status: 'error', failure: { kind: 'busy' } });
  });

  it('skips three unavailable tracks of a list and shows the fourth failure', async () => {
    calls.answer = (path) => {
      if (path.startsWith('/v1/yt/share-tracks/')) return { tracks: ['a', 'b', 'c', 'd', 'e'].map((c) => ({ id: c.repeat(11), title: c })) };
      throw new VorlaHttpError(404, null, null);
    };
    await player.playVorlaList('album', 'albumid');
    await settle();
    expect(player.useVorlaPlayer.getState()).toMatchObject({ index: 3, status: 'error', failure: { kind: 'unavailable' } });
    expect(calls.paths.filter((path) => path === '/v1/playback')).toHaveLength(4);
  });

  it('an empty list is unavailable', async () => {
    calls.answer = () => ({ tracks: [] });
    await player.playVorlaList('playlist', 'listid');
    expect(player.useVorlaPlayer.getState()).toMatchObject({ index: -1, status: 'error', failure: { kind: 'unavailable' }, origin: { kind: 'playlist', id: 'listid' } });
  });

  it('an older start cannot overtake a newer one', async () => {
    let release: (value: unknown) => void = () => undefined;
    calls.answer = (_path, body) =>
      (body as { trackId: string }).trackId === 'yt:AAAAAAAAAAA' ? new Promise((done) => (release = done)) : { url: audioUrl('BBBBBBBBBBB') };
    player.playVorla([item('AAAAAAAAAAA'), item('BBBBBBBBBBB')], 0, null);
    await settle();
    player.nextVorla();
    await settle();
    release({ url: audioUrl('AAAAAAAAAAA') });
    await settle();
    expect(elementOf()?.src).toBe(`${API}/v1/audio/BBBBBBBBBBB.wav`);
  });
});

describe('a playing track', () => {
  beforeEach(async () => {
    calls.answer = (_path, body) => ({ url: audioUrl((body as { trackId: string }).trackId) });
    player.playVorla([item('AAAAAAAAAAA'), item('BBBBBBBBBBB')], 1, null);
    await settle();
    fire('playing');
  });

  it('three stream breaks within a minute fail with the stream failure', async () => {
    for (let i = 0; i < 2; i += 1) {
      fire('error');
      await settle();
      fire('playing');
    }
    expect(player.useVorlaPlayer.getState().status).toBe('playing');
    fire('error');
    expect(player.useVorlaPlayer.getState()).toMatchObject({ status: 'error', failure: { kind: 'stream' } });
  });

  it.each([
    [4, 1, 0],
    [2, 0, 2],
  ])('going back after %s s leaves the index at %s', (played, index, at) => {
    position = played;
    player.prevVorla();
    expect(player.useVorlaPlayer.getState().index).toBe(index);
    expect(position).toBe(at);
  });

  it('a call ducking the music fades it over 250 ms, easing out', async () => {
    const { useMediaPlayer } = await import('../../store/media');
    const el = elementOf()!;
    expect(el.volume).toBe(1);
    useMediaPlayer.setState({ ducked: true, prefs: { ...useMediaPlayer.getState().prefs, duckLevel: 30 } });
    await vi.advanceTimersByTimeAsync(128);
    expect(el.volume).toBeGreaterThan(0.3);
    expect(el.volume).toBeLessThan(0.55);
    await vi.advanceTimersByTimeAsync(200);
    expect(el.volume).toBeCloseTo(0.3, 5);
    useMediaPlayer.setState({ ducked: false });
  });

  it('a change of the signed-in user stops the player', async () => {
    const { useSession } = await import('../../services/session/useSession');
    useSession.setState({ user: { steamId64: 'another' } } as never);
    expect(player.useVorlaPlayer.getState()).toMatchObject({ index: -1, status: 'idle' });
  });
});

describe('shared lists', () => {
  it('keeps tracks with an id and a title, trims texts and keeps only the service’s covers', () => {
    const tracks = [
      { id: 'AAAAAAAAAAA', title: '  Один \n трек ', artist: 'x'.repeat(200), cover: `${API}/v1/img?t=1` },
      { id: 'short', title: 'Плохой id' },
      { id: 'BBBBBBBBBBB', title: '   ' },
      { id: 'CCCCCCCCCCC', title: 'Чужая обложка', cover: 'https://elsewhere.example/a.png' },
      ...Array.from({ length: 150 }, (_, i) => ({ id: `D${String(i).padStart(10, '0')}`, title: `№${i}` })),
    ];
    const items = readShareTracks({ tracks }, API);
    expect(items).toHaveLength(100);
    expect(items[0]).toEqual({ id: 'AAAAAAAAAAA', title: 'Один трек', artist: 'x'.repeat(140), cover: `${API}/v1/img?t=1`, tone: null });
    expect(items[1]).toMatchObject({ id: 'CCCCCCCCCCC', cover: null });
  });

  it.each([null, {}, { tracks: 'many' }])('an unreadable answer %j gives no tracks', (answer) => {
    expect(readShareTracks(answer, API)).toEqual([]);
  });
});

it('the unlocking sound is 400 silent samples of 8 kHz 8-bit mono', () => {
  const bytes = silentWavBytes();
  const view = new DataView(bytes.buffer);
  expect(new TextDecoder().decode(bytes.slice(0, 4))).toBe('RIFF');
  expect([view.getUint16(22, true), view.getUint32(24, true), view.getUint16(34, true), view.getUint32(40, true)]).toEqual([1, 8000, 8, 400]);
  expect(bytes.slice(44).every((b) => b === 128)).toBe(true);
});
