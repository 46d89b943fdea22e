// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { opusOgg } from '../../../shared/audio/soundFixtures';
import { STILL_FINISHING, voiceToWav, voiceToWebm, watchVoiceBlob, type VoiceCache } from './voicePlayback';

const NOTE = '/mf/' + 'ab'.repeat(16) + '.f.ogg';
const alive = () => true;
const signal = () => new AbortController().signal;

/** 1.0 s of Opus packets (50 × 20 ms) beyond the pre-skip. */
const ogg = opusOgg(50);

let fetches: string[];
function serve(answer: () => Response) {
  fetches = [];
  vi.stubGlobal('fetch', (input: RequestInfo | URL) => (fetches.push(String(input)), Promise.resolve(answer())));
}

class FakeContext {
  static decoded: { seconds: number; rate: number } = { seconds: 1, rate: 8000 };
  static closes: Promise<void> = Promise.resolve();
  decodeAudioData() {
    const { seconds, rate } = FakeContext.decoded;
    const data = new Float32Array(seconds * rate).fill(0.5);
    return Promise.resolve({ length: data.length, sampleRate: rate, numberOfChannels: 1, getChannelData: () => data });
  }
  close() {
    return FakeContext.closes;
  }
}

beforeEach(() => vi.stubGlobal('AudioContext', FakeContext));
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('voice renditions', () => {
  it('converts the fetched note to WebM and fetches it only once per item', async () => {
    serve(() => new Response(ogg as BodyInit));
    const cache: VoiceCache = {};
    const webm = await voiceToWebm(NOTE, signal(), alive, cache);
    expect(webm).toBeInstanceOf(Blob);
    expect((webm as Blob).type).toBe('audio/webm');
    const head = new Uint8Array(await (webm as Blob).arrayBuffer()).subarray(0, 4);
    expect([...head]).toEqual([0x1a, 0x45, 0xdf, 0xa3]);
    expect(await voiceToWav(NOTE, signal(), alive, cache)).toBeInstanceOf(Blob);
    expect(fetches).toEqual([NOTE]);
  });

  it.each([
    ['a refusal gives its status', () => new Response('', { status: 410 }), { статус: 410 }],
    ['a length that is not all digits', () => new Response(ogg as BodyInit, { headers: { 'content-length': '12a' } }), null],
    ['a length over 16 MiB', () => new Response(ogg as BodyInit, { headers: { 'content-length': String(16 * 1024 * 1024 + 1) } }), null],
    ['an empty body', () => new Response(new Uint8Array(0)), null],
    ['bytes that are not Ogg Opus', () => new Response(new Uint8Array([1, 2, 3])), null],
  ])('%s', async (_, answer, outcome) => {
    serve(answer);
    expect(await voiceToWebm(NOTE, signal(), alive, {})).toEqual(outcome);
  });

  it('fetches without a referrer and treats redirects as errors', async () => {
    const inits: RequestInit[] = [];
    vi.stubGlobal('fetch', (_: unknown, init: RequestInit) => (inits.push(init), Promise.resolve(new Response(ogg as BodyInit))));
    await voiceToWebm(NOTE, signal(), alive, {});
    expect(inits[0]).toMatchObject({ referrerPolicy: 'no-referrer', redirect: 'error' });
  });

  it('writes at most 300 s of WAV and never converts a note known to be longer', async () => {
    serve(() => new Response(ogg as BodyInit));
    FakeContext.decoded = { seconds: 301, rate: 100 };
    const wav = (await voiceToWav(NOTE, signal(), alive, {})) as Blob;
    expect(wav.type).toBe('audio/wav');
    expect(new DataView(await wav.arrayBuffer()).getUint32(40, true)).toBe(300 * 100 * 2);

    expect(await voiceToWav(NOTE, signal(), alive, {}, 301)).toBeNull();
    serve(() => new Response(opusOgg(15_050) as BodyInit));
    expect(await voiceToWav(NOTE, signal(), alive, {})).toBeNull();
    expect(fetches).toHaveLength(1);
  });

  it('a view that went away gets nothing', async () => {
    serve(() => new Response(ogg as BodyInit));
    expect(await voiceToWebm(NOTE, signal(), () => false, {})).toBeNull();
  });

  it('an audio context that never closes stops further conversions', async () => {
    vi.useFakeTimers();
    serve(() => new Response(ogg as BodyInit));
    FakeContext.decoded = { seconds: 1, rate: 100 };
    let closed: () => void = () => undefined;
    FakeContext.closes = new Promise((resolve) => (closed = resolve));
    const first = voiceToWav(NOTE, signal(), alive, { ogg });
    await vi.advanceTimersByTimeAsync(2000);
    expect(await first).toBeInstanceOf(Blob);
    expect(await voiceToWebm(NOTE, signal(), alive, { ogg })).toEqual({ stuck: STILL_FINISHING });
    closed();
    await vi.advanceTimersByTimeAsync(0);
    expect(await voiceToWebm(NOTE, signal(), alive, { ogg })).toBeInstanceOf(Blob);
  });
});

describe('stall watch', () => {
  const element = (state: Partial<HTMLMediaElement>) => ({ currentTime: 0, paused: false, ended: false, readyState: 4, ...state }) as HTMLMediaElement;

  it.each([
    ['time standing still while playing', { currentTime: 3 }, false, true],
    ['no metadata', { readyState: 0 }, false, true],
    ['paused', { paused: true }, false, false],
    ['time moving', { currentTime: 3 }, true, false],
  ])('%s', (_, state, moves, stalls) => {
    vi.useFakeTimers();
    const node = element(state);
    const onStall = vi.fn();
    const stop = watchVoiceBlob(node, onStall);
    for (let t = 0; t < 10; t += 1) {
      if (moves) node.currentTime += 0.5;
      vi.advanceTimersByTime(500);
    }
    stop();
    expect(onStall).toHaveBeenCalledTimes(stalls ? 1 : 0);
  });

  it('counts 5 s from the last movement', () => {
    vi.useFakeTimers();
    const node = element({});
    const onStall = vi.fn();
    watchVoiceBlob(node, onStall);
    vi.advanceTimersByTime(4500);
    node.currentTime = 1;
    vi.advanceTimersByTime(4500);
    expect(onStall).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1000);
    expect(onStall).toHaveBeenCalledTimes(1);
  });
});
