import { afterEach, describe, expect, it, vi } from 'vitest';
import type { LocalAudioTrack } from 'livekit-client';
import { MicChain } from './micChain';
import { MicProcessing, type InstalledProcessor, type ProcessingWish } from './micProcessing';
import type { DeepFilterState } from './processing/deepFilterAssets';
import type { ProcKind, ProcPath } from './processing/micAssembly';
import type { MicSlot } from './processing/micSlot';

let deepFilterReady = false;
const modelRefusals: string[] = [];
// The files' store as the chain sees it: a state with listeners, a cache answer and counted downloads.
let dfState: DeepFilterState = { вид: 'нет' };
const dfListeners = new Set<(state: DeepFilterState) => void>();
let dfCached = false;
let dfDownloads = 0;
function publishDf(state: DeepFilterState): void {
  dfState = state;
  for (const listener of [...dfListeners]) listener(state);
}
vi.mock('./processing/deepFilterAssets', async (original) => ({
  ...(await original<object>()),
  готовыйDeepFilter: () => (deepFilterReady ? {} : null),
  отметитьОтказDeepFilter: (reason: string) => {
    modelRefusals.push(reason);
    deepFilterReady = false;
    publishDf({ вид: 'отказ', причина: reason, где: 'запуск' });
  },
  состояниеDeepFilter: () => dfState,
  подписатьсяDeepFilter: (listener: (state: DeepFilterState) => void) => {
    dfListeners.add(listener);
    return () => dfListeners.delete(listener);
  },
  естьВКэшеDeepFilter: async () => dfCached,
  загрузитьDeepFilter: () => {
    dfDownloads += 1;
    publishDf({ вид: 'грузится', доля: 0 });
    return new Promise(() => undefined);
  },
}));
let spareAnswer: 'готов' | 'нет' | { отказ: string } = 'нет';
let spareWarms = 0;
let spareDiscards = 0;
vi.mock('./processing/box/spareWorker', async (original) => ({
  ...(await original<object>()),
  prepareSpareWorker: async () => {
    spareWarms += 1;
    return spareAnswer;
  },
  discardSpareWorker: () => void (spareDiscards += 1),
  spareReadyNow: () => spareWarms > 0 && spareAnswer === 'готов',
}));

interface FakeTrack {
  id: string;
  kind: 'raw' | 'clone' | 'processed';
  enabled: boolean;
  readyState: 'live' | 'ended';
  clone(): FakeTrack;
  stop(): void;
  getSettings(): Record<string, unknown>;
  getConstraints(): Record<string, unknown>;
  applyConstraints(c: Record<string, unknown>): Promise<void>;
}

let ids = 0;
function fakeTrack(kind: FakeTrack['kind'], settings: Record<string, unknown> = { sampleRate: 48_000, noiseSuppression: false }): FakeTrack {
  const t: FakeTrack = {
    id: `${kind}${(ids += 1)}`,
    kind,
    enabled: true,
    readyState: 'live',
    clone: () => fakeTrack('clone', settings),
    stop: () => void (t.readyState = 'ended'),
    getSettings: () => settings,
    getConstraints: () => ({}),
    applyConstraints: async (c) => {
      if ('noiseSuppression' in c) settings.noiseSuppression = c.noiseSuppression;
    },
  };
  return t;
}

/** The SDK's local track as far as the chain uses it, recording every track its sender carried. */
function fakeSdkTrack(settings?: Record<string, unknown>) {
  const carried: { kind: FakeTrack['kind']; enabled: boolean }[] = [];
  let processor: MicSlot | null = null;
  const sender = {
    track: null as FakeTrack | null,
    replaceTrack: vi.fn(async (t: FakeTrack | null) => {
      sender.track = t;
      if (t) carried.push({ kind: t.kind, enabled: t.enabled });
    }),
  };
  const sdk = {
    _mediaStreamTrack: fakeTrack('raw', settings),
    isMuted: false,
    sender,
    carried,
    get mediaStreamTrack() {
      return processor?.processedTrack ?? sdk._mediaStreamTrack;
    },
    mute: vi.fn(async () => {
      sdk.isMuted = true;
      sdk._mediaStreamTrack.enabled = false;
    }),
    unmute: vi.fn(async () => {
      sdk.isMuted = false;
      sdk._mediaStreamTrack.enabled = true;
    }),
    setAudioContext: vi.fn(async () => undefined),
    setProcessor: vi.fn(async (slot: MicSlot) => {
      await slot.init();
      processor = slot;
      if (slot.processedTrack) await sender.replaceTrack(slot.processedTrack as unknown as FakeTrack);
    }),
    stopProcessor: vi.fn(async () => {
      const slot = processor;
      processor = null;
      slot?.processedTrack?.stop();
      await slot?.destroy();
      await sender.replaceTrack(sdk._mediaStreamTrack);
    }),
    /** The SDK's lock over capture changes: a restart holds it until it adopted the new capture. */
    trackChangeLock: {
      held: Promise.resolve() as Promise<void>,
      async lock() {
        const before = this.held;
        let release = () => undefined as void;
        this.held = new Promise<void>((done) => (release = done));
        await before;
        return release;
      },
    },
    /**
     * The SDK's unmute of a track whose device was chosen while muted: under the lock it stops the
     * old capture, opens the new one (40 ms), restarts the processor on it, hands the sender its
     * output (20 ms) and only then adopts the new capture.
     */
    async unmuteReopening() {
      const unlock = await sdk.trackChangeLock.lock();
      sdk._mediaStreamTrack.stop();
      await new Promise((done) => setTimeout(done, 40));
      const next = fakeTrack('raw');
      if (processor) await processor.restart({ track: next as unknown as MediaStreamTrack });
      const output = (processor?.processedTrack as unknown as FakeTrack | undefined) ?? next;
      await new Promise((done) => setTimeout(done, 20));
      await sender.replaceTrack(output);
      sdk._mediaStreamTrack = next;
      next.enabled = true;
      unlock();
      sdk.isMuted = false;
    },
    /** The SDK's own capture restart: the processor is restarted on the new capture first. */
    async restartTrack(nextSettings?: Record<string, unknown>) {
      const next = fakeTrack('raw', nextSettings);
      if (processor) await processor.restart({ track: next as unknown as MediaStreamTrack });
      await sender.replaceTrack((processor?.processedTrack as unknown as FakeTrack | undefined) ?? next);
      sdk._mediaStreamTrack.stop();
      sdk._mediaStreamTrack = next;
    },
  };
  return sdk;
}

type Sdk = ReturnType<typeof fakeSdkTrack>;

interface Made {
  kind: ProcKind;
  path: ProcPath;
  processor: InstalledProcessor;
}

interface SetupOptions {
  /** Whether this processor fails to start; an error given is the one it throws. */
  fail?: (kind: ProcKind, path: ProcPath) => boolean | Error;
  wish?: Partial<ProcessingWish>;
  duringInit?: () => Promise<void>;
  nsApplies?: boolean;
  unpublished?: boolean;
  /** The first capture's applied settings. */
  settings?: Record<string, unknown>;
  quietMs?: () => number;
}

function setup(options: SetupOptions = {}) {
  const sdk = fakeSdkTrack(options.settings);
  sdk.sender.track = sdk._mediaStreamTrack;
  if (options.nsApplies === false) sdk._mediaStreamTrack.applyConstraints = () => Promise.reject(new Error('refused'));
  const told: string[] = [];
  const listenOnly: string[] = [];
  const gainLost: string[] = [];
  const made: Made[] = [];
  let duringInit = options.duringInit;
  const wish: ProcessingWish = { denoiseOn: true, engine: 'rnnoise', gateEnabled: true, boost: 1, boxAllowed: false, browserNsWanted: true, echoAllowed: false, yieldMode: 'вето', ...options.wish };
  // A joining capture is not yet the connection's microphone.
  let track: Sdk | null = options.unpublished ? null : sdk;
  const chain = new MicProcessing({
    chain: new MicChain(),
    track: () => track as unknown as LocalAudioTrack,
    closed: () => false,
    userMuted: () => false,
    gateOpen: () => true,
    wish: () => wish,
    micContext: () => ({}) as AudioContext,
    tell: (text) => told.push(text),
    overloaded: () => told.push('тяжело'),
    listenOnly: async (code) => {
      listenOnly.push(code);
      track = null;
    },
    quietMs: options.quietMs ?? (() => 0),
    ownGainLost: (reason) => gainLost.push(reason),
    changed: () => undefined,
    make: (kind, path) => {
      let alive = false;
      const processor: InstalledProcessor = {
        name: `${kind}-${path}`,
        processedTrack: null,
        async init({ track: raw }) {
          if (duringInit) {
            const step = duringInit;
            duringInit = undefined;
            await step();
          }
          const failure = options.fail?.(kind, path);
          if (failure instanceof Error) throw failure;
          if (failure) throw new Error(`${kind} refused`);
          expect((raw as unknown as FakeTrack).kind).toBe('raw');
          alive = true;
          processor.processedTrack = fakeTrack('processed') as unknown as MediaStreamTrack;
          return processor.processedTrack;
        },
        isAlive: () => alive,
        destroy: () => {
          alive = false;
        },
        setGateOpen: () => undefined,
        setBoost: () => undefined,
        setFarTalking: () => undefined,
        gateLive: () => true,
        noiseFloorDb: () => null,
        getVolume: () => 0,
        getOutputVolume: () => 0,
        getGateInputVolume: () => 0,
      };
      made.push({ kind, path, processor });
      return processor;
    },
  });
  /** The joining capture becomes the connection's microphone. */
  const publish = () => {
    track = sdk;
    chain.published();
  };
  /** A step the next processor start runs first. */
  const whileNextInit = (step: () => Promise<void>) => {
    duringInit = step;
  };
  return { sdk, chain, told, listenOnly, gainLost, made, wish, publish, whileNextInit };
}

/** The room never hears the raw capture: every track the sender took after the start was silent or processed. */
const rawNeverSent = (sdk: Sdk, from = 0) => sdk.carried.slice(from).every((c) => c.kind === 'processed' || (c.kind === 'clone' && !c.enabled));

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  deepFilterReady = false;
  modelRefusals.length = 0;
  dfState = { вид: 'нет' };
  dfListeners.clear();
  dfCached = false;
  dfDownloads = 0;
  spareAnswer = 'нет';
  spareWarms = 0;
  spareDiscards = 0;
});

describe('MicProcessing', () => {
  it('switching suppressors live leases a disabled clone to the sender, then the processed track, never the raw capture', async () => {
    const r = setup();
    await r.chain.rebuild();
    expect(r.chain.procType).toBe('rnnoise');
    r.wish.engine = 'deepfilter';
    r.wish.denoiseOn = false;
    await r.chain.rebuild();
    expect(r.chain.procType).toBe('boost');
    expect(r.sdk.setProcessor).toHaveBeenCalledTimes(1);
    expect(r.sdk.stopProcessor).not.toHaveBeenCalled();
    expect(r.sdk.carried.map((c) => c.kind)).toEqual(['clone', 'clone', 'processed', 'clone', 'processed']);
    expect(rawNeverSent(r.sdk)).toBe(true);
    expect(r.made[0].processor.isAlive()).toBe(false);
    expect(r.sdk.unmute).toHaveBeenCalledTimes(2);
  });

  it('an SDK capture restart during a rebuild is held silent and repaired on the new capture', async () => {
    let sdk: Sdk | null = null;
    const r = setup({ duringInit: () => (sdk as Sdk).restartTrack() });
    sdk = r.sdk;
    const before = r.sdk._mediaStreamTrack;
    await r.chain.rebuild();
    // The repair the restart queued runs after the step it interrupted.
    await r.chain.rebuild();
    expect(r.made).toHaveLength(2);
    expect(r.sdk._mediaStreamTrack).not.toBe(before);
    expect(r.chain.micProc).toBe(r.made[1].processor);
    expect(r.made[0].processor.isAlive()).toBe(false);
    expect(r.sdk.mediaStreamTrack).toBe(r.made[1].processor.processedTrack);
    expect(rawNeverSent(r.sdk)).toBe(true);
  });

  it('an SDK capture restart on a settled chain swaps in a disabled clone, then the rebuilt output', async () => {
    const r = setup();
    await r.chain.rebuild();
    const from = r.sdk.carried.length;
    await r.sdk.restartTrack();
    await r.chain.rebuild();
    expect(r.sdk.carried.slice(from).map((c) => c.kind)).toEqual(['clone', 'clone', 'processed']);
    expect(rawNeverSent(r.sdk)).toBe(true);
    expect(r.chain.micProc?.isAlive()).toBe(true);
  });

  it('a full reconnect that publishes the microphone on a new sender during the repair leaves that sender carrying the processed output', async () => {
    const r = setup();
    await r.chain.rebuild();
    const fresh = { track: null as FakeTrack | null, replaceTrack: vi.fn(async (t: FakeTrack | null) => void (fresh.track = t)) };
    const sdk = r.sdk as unknown as { sender: unknown };
    // The SDK took the old sender down with the failed connection and publishes again, with what the
    // track puts out at that moment, while the chain rebuilds on the new capture.
    sdk.sender = undefined;
    r.whileNextInit(async () => {
      fresh.track = r.sdk.mediaStreamTrack as unknown as FakeTrack;
      sdk.sender = fresh;
    });
    await r.sdk.restartTrack();
    await r.chain.rebuild();
    expect(r.made).toHaveLength(2);
    expect(fresh.track).toBe(r.made[1].processor.processedTrack);
    expect(fresh.track?.readyState).toBe('live');
  });

  it('a capture the SDK reopens outside the chain (an unmute after a device chosen while muted) is rebuilt on it within 1.5 s', async () => {
    vi.useFakeTimers();
    const r = setup();
    await r.chain.rebuild();
    await r.sdk.mute();
    const reopening = r.sdk.unmuteReopening();
    await vi.advanceTimersByTimeAsync(1_500);
    await reopening;
    const processed = r.chain.micProc?.processedTrack as unknown as FakeTrack | undefined;
    expect(r.made).toHaveLength(2);
    expect(processed?.readyState).toBe('live');
    expect(r.sdk.sender.track).toBe(processed);
    expect(r.sdk.mediaStreamTrack).toBe(processed);
    expect(rawNeverSent(r.sdk)).toBe(true);
  });

  it.each([
    ['the browser suppression stands in', true, true, ['Шумодав не запустился — включено обычное шумоподавление'], []],
    ['the browser suppression is off in the settings', true, false, ['Шумодав не запустился — обычное шумоподавление выключено в настройках'], []],
    [
      'even the browser suppression cannot be set',
      false,
      true,
      ['Шумодав не запустился — микрофон пока не отправляет звук', 'Не удалось включить запасное шумоподавление микрофона'],
      ['live:noise-suppression'],
    ],
  ])('a suppressor that stands neither way falls back: %s', async (_name, nsApplies, browserNsWanted, texts, listenOnly) => {
    const r = setup({ fail: () => true, nsApplies, wish: { browserNsWanted } });
    await r.chain.rebuild();
    expect(r.told).toEqual(texts);
    expect(r.listenOnly).toEqual(listenOnly);
    expect(r.gainLost).toEqual(['обработчик не встал при пересборке']);
    expect(r.chain.micProc).toBeNull();
    // The suppressor stays off for the session: the next rebuild does not try it again.
    expect(r.chain.wanted()).toBe('boost');
  });

  it('DeepFilterNet that stands neither way gives RNNoise', async () => {
    const r = setup({ fail: (kind) => kind === 'deepfilter' });
    r.wish.engine = 'deepfilter';
    // Without ready assets the wish is RNNoise already; the assembly's own fallback is the case here.
    await r.chain.rebuild();
    expect(r.chain.procType).toBe('rnnoise');
  });

  it('joining installs the processor before publishing and refuses the capture when nothing can send', async () => {
    const ok = setup({ unpublished: true });
    expect(await ok.chain.prepareInitial(ok.sdk as unknown as LocalAudioTrack)).toBe(true);
    expect(ok.sdk.mediaStreamTrack.kind).toBe('processed');
    const none = setup({ fail: () => true, nsApplies: false });
    expect(await none.chain.prepareInitial(none.sdk as unknown as LocalAudioTrack)).toBe(false);
    expect(none.listenOnly).toEqual(['startup:noise-suppression']);
    expect(none.gainLost).toEqual(['шумодав не встал при входе']);
    const plain = setup({ unpublished: true, fail: () => true });
    expect(await plain.chain.prepareInitial(plain.sdk as unknown as LocalAudioTrack)).toBe(true);
    expect(plain.sdk.mediaStreamTrack.kind).toBe('raw');
  });

  it('a restart on the same capture (another audio context) keeps the processed output', async () => {
    const r = setup();
    await r.chain.rebuild();
    const output = r.sdk.mediaStreamTrack;
    const slot = r.sdk.setProcessor.mock.calls[0][0];
    await slot.restart({ track: r.sdk._mediaStreamTrack as unknown as MediaStreamTrack });
    await r.chain.rebuild();
    expect(r.sdk.mediaStreamTrack).toBe(output);
    expect(r.made).toHaveLength(1);
  });

  it('an overloaded suppressor is told once per call, a boost never', async () => {
    const r = setup();
    await r.chain.rebuild();
    r.made[0].processor.onOverload?.();
    r.made[0].processor.onOverload?.();
    r.wish.denoiseOn = false;
    await r.chain.rebuild();
    expect(r.made[1].processor.onOverload).toBeUndefined();
    expect(r.told).toEqual(['тяжело']);
  });

  it('nothing wanted takes the processor off and leaves the plain capture', async () => {
    const r = setup();
    await r.chain.rebuild();
    r.wish.denoiseOn = false;
    r.wish.gateEnabled = false;
    await r.chain.rebuild();
    expect(r.sdk.stopProcessor).toHaveBeenCalledTimes(1);
    expect(r.chain.micProc).toBeNull();
    expect(r.sdk.mediaStreamTrack.kind).toBe('raw');
  });

  it.each([
    ['RNNoise on the box', { engine: 'rnnoise' }, undefined, 'box', 'rnnoise'],
    ['DeepFilterNet on the box', { engine: 'deepfilter' }, undefined, 'box', 'deepfilter'],
    ['a box that does not come up leaves the graph', { engine: 'rnnoise' }, (_kind: ProcKind, path: ProcPath) => path === 'box', 'graph', 'rnnoise'],
    ['the box path switched off in the settings', { engine: 'rnnoise', boxAllowed: false }, undefined, 'graph', 'rnnoise'],
    ['DeepFilterNet standing neither way gives RNNoise', { engine: 'deepfilter' }, (kind: ProcKind) => kind === 'deepfilter', 'box', 'rnnoise'],
    ['a gate without a suppressor', { denoiseOn: false }, undefined, 'box', null],
    ['nothing wanted', { denoiseOn: false, gateEnabled: false }, undefined, 'none', null],
    ['a suppressor on neither path falls back to the browser', { engine: 'rnnoise' }, () => true, 'none', null],
  ] as const)('reads out the path and the suppressor that run: %s', async (_name, wish, fail, path, suppressor) => {
    vi.stubGlobal('MediaStreamTrackProcessor', class {});
    vi.stubGlobal('MediaStreamTrackGenerator', class { stop() {} });
    deepFilterReady = true;
    const r = setup({ wish: { boxAllowed: true, ...wish }, fail });
    await r.chain.rebuild();
    expect([r.chain.path(), r.chain.suppressorNow()]).toEqual([path, suppressor]);
  });
});

describe('DeepFilterNet refused by a microphone', () => {
  const micA = { sampleRate: 48_000, deviceId: 'a', groupId: 'g1' };
  const micB = { sampleRate: 48_000, deviceId: 'b', groupId: 'g2' };
  const refusingDeepFilter = (error: Error, refuses = () => true) => (kind: ProcKind) => kind === 'deepfilter' && refuses() && error;

  it.each([
    ['a busy device', new DOMException('Устройство занято другой программой', 'NotReadableError'), 'устройство занято другой программой', true],
    ['a foreign message of the device', new DOMException('Could not start audio source', 'NotReadableError'), 'микрофон не отдал звук', true],
    ['a rate the model cannot take', new Error('sample rate 44100 is not 48 kHz'), 'частота микрофона не подходит модели', true],
    ['an input that gave no sound', new Error('deepfilter: вход не дал звука'), 'вход не дал звука', true],
    ['a model that crashed', new Error('RuntimeError: unreachable'), 'модель упала при запуске', false],
  ] as const)('%s: told once, RNNoise runs, and the refusal stays where it belongs', async (_name, error, reason, onThisMic) => {
    deepFilterReady = true;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const r = setup({ settings: { ...micA }, wish: { engine: 'deepfilter' }, fail: refusingDeepFilter(error) });
    await r.chain.rebuild();
    expect(r.chain.procType).toBe('rnnoise');
    expect(r.told).toEqual([onThisMic ? `DeepFilterNet не запустился на этом микрофоне: ${reason}.` : `DeepFilterNet не запустился: ${reason}. Переходим на RNNoise.`]);
    expect(r.chain.dfОтказМикрофона()).toBe(onThisMic ? reason : null);
    expect(modelRefusals).toEqual(onThisMic ? [] : [reason]);
    // The model of the moment is RNNoise now: a later rebuild neither tries DeepFilterNet nor tells again.
    expect(r.chain.wanted()).toBe('rnnoise');
    await r.chain.rebuild();
    expect(r.made.filter((m) => m.kind === 'deepfilter')).toHaveLength(1);
    expect(r.told).toHaveLength(1);
    warn.mockRestore();
  });

  it('a retry, a new choice of DeepFilterNet or another input clears it: the microphone tries again and a new refusal is told again', async () => {
    deepFilterReady = true;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    let refuses = true;
    const r = setup({ settings: { ...micA }, wish: { engine: 'deepfilter' }, fail: refusingDeepFilter(new DOMException('Устройство занято', 'NotReadableError'), () => refuses) });
    await r.chain.rebuild();
    expect(r.chain.forgetMicRefusal()).toBe(true);
    expect(r.chain.dfОтказМикрофона()).toBeNull();
    expect(r.chain.wanted()).toBe('deepfilter');
    await r.chain.rebuild();
    expect(r.told).toEqual(['DeepFilterNet не запустился на этом микрофоне: устройство занято.', 'DeepFilterNet не запустился на этом микрофоне: устройство занято.']);
    r.chain.forgetMicRefusal();
    refuses = false;
    await r.chain.rebuild();
    expect(r.chain.suppressorNow()).toBe('deepfilter');
    expect(r.chain.forgetMicRefusal()).toBe(false);
    warn.mockRestore();
  });

  it('another microphone still gets DeepFilterNet and a warm worker, and the one that refused still does not', async () => {
    vi.stubGlobal('MediaStreamTrackProcessor', class {});
    vi.stubGlobal('MediaStreamTrackGenerator', class { stop() {} });
    deepFilterReady = true;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    let refusingMic: unknown = 'a';
    const r = setup({ settings: { ...micA }, wish: { engine: 'deepfilter', boxAllowed: true }, fail: refusingDeepFilter(new DOMException('Устройство занято', 'NotReadableError'), () => r.sdk._mediaStreamTrack.getSettings().deviceId === refusingMic) });
    await r.chain.rebuild();
    expect([r.chain.suppressorNow(), r.chain.нуженТёплыйDF()]).toEqual(['rnnoise', false]);
    // The browser moved the capture to another device underneath the call.
    await r.sdk.restartTrack({ ...micB });
    await r.chain.rebuild();
    expect([r.chain.suppressorNow(), r.chain.path(), r.chain.dfОтказМикрофона(), r.chain.нуженТёплыйDF()]).toEqual(['deepfilter', 'box', null, true]);
    refusingMic = null;
    await r.sdk.restartTrack({ ...micA });
    await r.chain.rebuild();
    expect([r.chain.suppressorNow(), r.chain.dfОтказМикрофона(), r.chain.нуженТёплыйDF()]).toEqual(['rnnoise', 'устройство занято', false]);
    warn.mockRestore();
  });
});

describe('joining with DeepFilterNet chosen', () => {
  const captured = (r: ReturnType<typeof setup>) => Promise.resolve(r.sdk as unknown as LocalAudioTrack);
  const noCapture = Promise.resolve(null);
  /** Joins as the connection does: files prepared beside the capture, RNNoise installed, then published. */
  async function join(r: ReturnType<typeof setup>) {
    const preparing = r.chain.готовитьDeepFilterКВходу(captured(r));
    expect(await r.chain.prepareInitial(r.sdk as unknown as LocalAudioTrack)).toBe(true);
    r.publish();
    await preparing;
    r.chain.закончитьВходСDeepFilter();
  }

  /** A call joined on RNNoise whose DeepFilterNet files then became ready; `quiet.ms` is the microphone's quiet. */
  async function joinedThenReady(options: SetupOptions = {}) {
    vi.useFakeTimers();
    const quiet = { ms: 0 };
    const r = setup({ unpublished: true, wish: { engine: 'deepfilter' }, quietMs: () => quiet.ms, ...options });
    await join(r);
    deepFilterReady = true;
    publishDf({ вид: 'готово' });
    return { ...r, quiet };
  }

  it('starts on RNNoise and orders the download once, even when the files arrive while it joins', async () => {
    vi.useFakeTimers();
    const r = setup({ unpublished: true, wish: { engine: 'deepfilter' } });
    const preparing = r.chain.готовитьDeepFilterКВходу(captured(r));
    await vi.advanceTimersByTimeAsync(0);
    deepFilterReady = true;
    publishDf({ вид: 'готово' });
    expect(await r.chain.prepareInitial(r.sdk as unknown as LocalAudioTrack)).toBe(true);
    expect(r.chain.procType).toBe('rnnoise');
    r.publish();
    await preparing;
    deepFilterReady = false;
    await r.chain.готовитьDeepFilterКВходу(captured(r));
    expect(dfDownloads).toBe(1);
    expect(rawNeverSent(r.sdk)).toBe(true);
  });

  it('orders nothing when RNNoise is chosen or the model refused to start', async () => {
    const rnnoise = setup({ unpublished: true });
    await rnnoise.chain.готовитьDeepFilterКВходу(noCapture);
    dfState = { вид: 'отказ', причина: 'модель упала при запуске', где: 'запуск' };
    const refused = setup({ unpublished: true, wish: { engine: 'deepfilter' } });
    await refused.chain.готовитьDeepFilterКВходу(noCapture);
    expect(dfDownloads).toBe(0);
  });

  it('takes cached files within the wait and joins on RNNoise all the same', async () => {
    vi.useFakeTimers();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    dfCached = true;
    const r = setup({ unpublished: true, wish: { engine: 'deepfilter' } });
    let done = false;
    void r.chain.готовитьDeepFilterКВходу(noCapture).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(3_999);
    expect([done, dfDownloads]).toEqual([false, 1]);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
    warn.mockRestore();
  });

  it.each([
    ['a ready worker is kept for the switch', 4, 'готов', 1, [], []],
    ['a machine of 2 threads waits for the switch', 2, 'готов', 0, [], []],
    ['a worker that refuses refuses the model', 4, { отказ: 'движок не встал за 10 с' }, 1, ['DeepFilterNet не запустился: движок не встал за 10 с. Переходим на RNNoise.'], ['движок не встал за 10 с']],
  ] as const)('ready files warm a worker on the joining capture: %s', async (_name, threads, answer, warms, texts, refusals) => {
    vi.stubGlobal('MediaStreamTrackProcessor', class {});
    vi.stubGlobal('MediaStreamTrackGenerator', class { stop() {} });
    vi.stubGlobal('navigator', { hardwareConcurrency: threads });
    deepFilterReady = true;
    spareAnswer = answer;
    const r = setup({ unpublished: true, wish: { engine: 'deepfilter', boxAllowed: true } });
    const preparing = r.chain.готовитьDeepFilterКВходу(captured(r));
    expect(await r.chain.prepareInitial(r.sdk as unknown as LocalAudioTrack)).toBe(true);
    await preparing;
    expect(r.chain.suppressorNow()).toBe('rnnoise');
    expect([spareWarms, spareDiscards, r.told, modelRefusals]).toEqual([warms, refusals.length, texts, refusals]);
  });

  it.each([
    ['a pause of 300 ms', 5_000, 300, false],
    ['no pause for 60 s', 60_000, 0, false],
    ['a pause of 300 ms, with a worker warmed on the box first', 5_000, 300, true],
  ])('ready files move the call to DeepFilterNet only after %s', async (_name, speakingMs, quietAfter, box) => {
    if (box) {
      vi.stubGlobal('MediaStreamTrackProcessor', class {});
      vi.stubGlobal('MediaStreamTrackGenerator', class { stop() {} });
      vi.stubGlobal('navigator', { hardwareConcurrency: 4 });
      spareAnswer = 'готов';
    }
    const r = await joinedThenReady({ wish: { engine: 'deepfilter', boxAllowed: box } });
    await vi.advanceTimersByTimeAsync(speakingMs - 250);
    expect(r.chain.procType).toBe('rnnoise');
    r.quiet.ms = quietAfter;
    await vi.advanceTimersByTimeAsync(250);
    expect(r.chain.procType).toBe('deepfilter');
    expect(r.made.map((m) => m.kind)).toEqual(['rnnoise', 'deepfilter']);
    expect(rawNeverSent(r.sdk)).toBe(true);
    expect(spareWarms).toBe(box ? 1 : 0);
  });

  it('an ended call takes its switch and its subscription down', async () => {
    const r = await joinedThenReady();
    r.chain.close();
    expect(vi.getTimerCount()).toBe(0);
    r.quiet.ms = 1_000;
    await vi.advanceTimersByTimeAsync(61_000);
    expect(r.made.map((m) => m.kind)).toEqual(['rnnoise']);
    expect(dfListeners.size).toBe(0);
  });

  it('DeepFilterNet failing at the switch is told once and RNNoise goes on', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const r = await joinedThenReady({ fail: (kind) => kind === 'deepfilter' && new Error('RuntimeError: unreachable') });
    r.quiet.ms = 300;
    await vi.advanceTimersByTimeAsync(500);
    expect(r.chain.suppressorNow()).toBe('rnnoise');
    expect(r.told).toEqual(['DeepFilterNet не запустился: модель упала при запуске. Переходим на RNNoise.']);
    expect(modelRefusals).toEqual(['модель упала при запуске']);
    warn.mockRestore();
  });

  it.each([
    ['a download refusal with DeepFilterNet chosen', 'deepfilter', 'загрузка', ['DeepFilterNet не скачался: нет связи с сервером. Пока работает RNNoise.']],
    ['a start refusal while RNNoise runs', 'rnnoise', 'запуск', ['DeepFilterNet не запустился: нет связи с сервером. Пока работает RNNoise.']],
    ['a download refusal with RNNoise chosen', 'rnnoise', 'загрузка', []],
  ] as const)('%s is told once until the files load again', async (_name, engine, где, texts) => {
    const r = setup({ wish: { engine } });
    await r.chain.rebuild();
    const refusal: DeepFilterState = { вид: 'отказ', причина: 'нет связи с сервером', где };
    publishDf(refusal);
    publishDf(refusal);
    expect(r.told).toEqual(texts);
    publishDf({ вид: 'грузится', доля: 0 });
    publishDf(refusal);
    expect(r.told).toEqual([...texts, ...texts]);
  });
});
