import { describe, expect, it, vi } from 'vitest';
import { DOWNLOAD_FAILED_TEXT, PREVIEW_FAILED_TEXT, previewText } from './panelPlay';
import { createPreparationSlots, PREPARATION_DEADLINE_MS } from './preparationSlots';
import { createSoundPlayer, type PlayerEnvironment } from './soundPlayer';

/** Just enough of an audio context for the player: nodes that record their starts and stops. */
function fakeContext() {
  const started: { stopped: boolean; end(): void }[] = [];
  const param = () => ({ value: 0, setValueAtTime() {}, linearRampToValueAtTime() {}, cancelScheduledValues() {} });
  const node = () => ({ gain: param(), connect: (next: unknown) => next, disconnect() {} });
  const context = {
    state: 'running',
    currentTime: 0,
    destination: {},
    createGain: node,
    createBufferSource: () => {
      const source = {
        ...node(),
        buffer: null,
        onended: null as null | (() => void),
        stopped: false,
        start: () => started.push(source),
        stop: () => (source.stopped = true),
        end: () => source.onended?.(),
      };
      return source;
    },
    resume: () => Promise.resolve(),
    suspend: () => Promise.resolve(),
  };
  return { context: context as unknown as AudioContext, started };
}

const buffer = { duration: 1, length: 48_000, numberOfChannels: 1, sampleRate: 48_000, getChannelData: () => new Float32Array(48_000).fill(0.1) } as unknown as AudioBuffer;

function player(over: Partial<PlayerEnvironment> = {}) {
  const { context, started } = fakeContext();
  let now = 0;
  const env: PlayerEnvironment = {
    createContext: () => context,
    download: () => Promise.resolve(null),
    render: () => Promise.resolve(buffer),
    createElement: () => null,
    now: () => now,
    slots: createPreparationSlots(),
    ...over,
  };
  return { sounds: createSoundPlayer(env), started, at: (ms: number) => (now = ms) };
}
const frame = (s: string) => ({ s, v: 1 });

describe('room sound playback', () => {
  it('plays up to three sounds; a fourth stops the oldest', async () => {
    const { sounds, started } = player();
    for (const id of ['b:quack', 'b:horn', 'b:clap']) expect(await sounds.playRoomSound(frame(id), 1, 0, () => true)).toBe('играет');
    expect(started.map((voice) => voice.stopped)).toEqual([false, false, false]);
    expect(await sounds.playRoomSound(frame('b:spark'), 1, 0, () => true)).toBe('играет');
    expect(started.map((voice) => voice.stopped)).toEqual([true, false, false, false]);
  });

  it('answers "поздно" for a frame handled 3000 ms after receipt, "тишина" at no volume, "не вышло" for an unknown sound', async () => {
    const { sounds, at } = player();
    at(2999);
    expect(await sounds.playRoomSound(frame('b:quack'), 1, 0, () => true)).toBe('играет');
    at(3000);
    expect(await sounds.playRoomSound(frame('b:quack'), 1, 0, () => true)).toBe('поздно');
    expect(await sounds.playRoomSound(frame('b:quack'), 0, 3000, () => true)).toBe('тишина');
    expect(await sounds.playRoomSound(frame('b:quack'), 1, 3000, () => false)).toBe('поздно');
    expect(await sounds.playRoomSound({ s: 'b:nothing', v: 1, f: '/elsewhere.ogg' }, 1, 3000, () => true)).toBe('не вышло');
  });

  it('voids a play still being prepared when everything stops', async () => {
    let finish: (value: AudioBuffer) => void = () => undefined;
    const { sounds } = player({ render: () => new Promise((resolve) => (finish = resolve)) });
    const playing = sounds.playRoomSound(frame('b:quack'), 1, 0, () => true);
    sounds.stopAllSounds();
    finish(buffer);
    expect(await playing).toBe('поздно');
  });
});

describe('preparation slots', () => {
  it('free a slot whose work never settles once its deadline passes, so later plays still sound', async () => {
    vi.useFakeTimers();
    try {
      const slots = createPreparationSlots();
      const never = () => new Promise<string>(() => undefined);
      const stuck = [slots.run(never), slots.run(never), slots.run(never)];
      expect(await slots.run(() => Promise.resolve('fourth'))).toBeNull();
      await vi.advanceTimersByTimeAsync(PREPARATION_DEADLINE_MS);
      expect(await Promise.all(stuck)).toEqual([null, null, null]);
      expect(await slots.run(() => Promise.resolve('later'))).toBe('later');
      expect(slots.busy()).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('auditioning a server sound', () => {
  const uploaded = { s: 's-gong', f: `/uploads/sb/${'cd'.repeat(16)}.ogg`, o: 0, l: 2000, v: 1 };

  it.each([
    ['the download fails', () => Promise.resolve(null), 'не скачался', DOWNLOAD_FAILED_TEXT],
    ['the bytes do not decode', () => Promise.resolve(new ArrayBuffer(8)), 'не вышло', PREVIEW_FAILED_TEXT],
  ] as const)('when %s, says so', async (_, download, result, text) => {
    const { context } = fakeContext();
    const decoding = Object.assign(context, { decodeAudioData: () => Promise.reject(new Error('not audio')) });
    const { sounds } = player({ createContext: () => decoding, download });
    const answered = await sounds.previewSound(uploaded, 1);
    expect(answered).toBe(result);
    expect(previewText(answered)).toBe(text);
  });

  it('without an audio context plays the downloaded bytes in an element, never the bare address', async () => {
    const element = { src: '', volume: 0, play: () => Promise.resolve(), pause: () => undefined } as unknown as HTMLAudioElement;
    const fetched: string[] = [];
    const { sounds } = player({
      createContext: () => null,
      createElement: () => element,
      download: (path) => (fetched.push(path), Promise.resolve(new ArrayBuffer(8))),
    });
    expect(await sounds.playRoomSound(uploaded, 1, 0, () => true)).toBe('играет');
    expect(fetched).toEqual([uploaded.f]);
    expect(element.src).toMatch(/^blob:/);
    sounds.stopAllSounds();
  });
});
