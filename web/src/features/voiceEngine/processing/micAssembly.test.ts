import { describe, expect, it, vi } from 'vitest';
import { rateConvertible } from './boxRate';
import { fallBack, wantProc, собратьТракт, type ChainProcessor, type ProcKind, type ProcPath } from './micAssembly';

interface FakeTrack {
  id: string;
  enabled: boolean;
  readyState: string;
  clone(): FakeTrack;
  stop(): void;
}

let ids = 0;
function track(id = `t${(ids += 1)}`): FakeTrack {
  const t: FakeTrack = {
    id,
    enabled: true,
    readyState: 'live',
    clone: () => track(`${id}-clone`),
    stop: () => void (t.readyState = 'ended'),
  };
  return t;
}

/** A sender that records what it carried, with whether it was enabled at the time. */
function sender(initial: FakeTrack) {
  const carried: { id: string; enabled: boolean }[] = [];
  let current: FakeTrack | null = initial;
  return {
    carried,
    get track() {
      return current as unknown as MediaStreamTrack;
    },
    replaceTrack: vi.fn(async (t: MediaStreamTrack | null) => {
      current = t as unknown as FakeTrack;
      if (t) carried.push({ id: t.id, enabled: t.enabled });
    }),
  };
}

function maker(stands: (kind: ProcKind, path: ProcPath) => boolean) {
  const made: string[] = [];
  return {
    made,
    make(kind: ProcKind, path: ProcPath): ChainProcessor {
      made.push(`${kind}/${path}`);
      const out = track(`processed-${kind}-${path}`);
      return {
        name: kind,
        init: async () => {
          if (!stands(kind, path)) throw new Error('did not stand');
          return out as unknown as MediaStreamTrack;
        },
        isAlive: () => stands(kind, path),
        destroy: vi.fn(),
      };
    },
  };
}

describe('choosing the microphone processor', () => {
  const base = { denoiseOn: false, engine: 'rnnoise' as const, deepFilterReady: true, joiningWithoutDeepFilter: false, deepFilterRefusedHere: false, gateEnabled: false, boost: 1 };
  it.each([
    [{}, null],
    [{ boost: 1.02 }, 'boost'],
    [{ gateEnabled: true }, 'boost'],
    [{ denoiseOn: true }, 'rnnoise'],
    [{ denoiseOn: true, engine: 'deepfilter' }, 'deepfilter'],
    [{ denoiseOn: true, engine: 'deepfilter', deepFilterReady: false }, 'rnnoise'],
    [{ denoiseOn: true, engine: 'deepfilter', joiningWithoutDeepFilter: true }, 'rnnoise'],
    [{ denoiseOn: true, engine: 'deepfilter', deepFilterRefusedHere: true }, 'rnnoise'],
  ] as const)('%o wants %s', (change, expected) => {
    expect(wantProc({ ...base, ...change })).toBe(expected);
  });

  it.each([
    [48_000, true],
    [44_100, true],
    [11_025, true],
    [7_999, false],
    [384_001, false],
    [44_100.5, false],
  ])('the box converts %d Hz: %s', (rate, expected) => {
    expect(rateConvertible(rate)).toBe(expected);
  });
});

describe('assembling on a live microphone', () => {
  it('puts a disabled clone on the sender, then the processed track, never the raw capture', async () => {
    const raw = track('raw');
    const s = sender(track('old'));
    const m = maker(() => true);
    const got = await собратьТракт('rnnoise', { track: raw as unknown as MediaStreamTrack, sender: s, boxUsable: true, make: m.make, refuseDeepFilter: vi.fn(), isCurrent: () => true });
    expect(got).toMatchObject({ kind: 'rnnoise', path: 'box' });
    expect(s.carried).toEqual([
      { id: 'raw-clone', enabled: false },
      { id: 'processed-rnnoise-box', enabled: true },
    ]);
    expect(raw.enabled).toBe(false);
  });

  it('falls back box, graph, then RNNoise for DeepFilterNet, and the sender still never carries the raw capture', async () => {
    const raw = track('raw');
    const s = sender(track('old'));
    const m = maker((kind, path) => kind === 'rnnoise' && path === 'graph');
    const refuse = vi.fn();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const got = await собратьТракт('deepfilter', { track: raw as unknown as MediaStreamTrack, sender: s, boxUsable: true, make: m.make, refuseDeepFilter: refuse, isCurrent: () => true });
    expect(m.made).toEqual(['deepfilter/box', 'deepfilter/graph', 'rnnoise/box', 'rnnoise/graph']);
    expect(got).toMatchObject({ kind: 'rnnoise', path: 'graph' });
    expect(refuse).toHaveBeenCalledWith('Переходим на RNNoise.', expect.objectContaining({ message: 'did not stand' }));
    expect(warn).toHaveBeenCalledWith('[mic] DeepFilterNet не встал — собираю RNNoise');
    expect(s.carried.every((c) => c.id !== 'raw' && (c.enabled === false || c.id.startsWith('processed-')))).toBe(true);
    warn.mockRestore();
  });

  it('skips the box path when it is not usable, and stops when the preparation is no longer current', async () => {
    const m = maker(() => true);
    let current = true;
    const deps = { track: track() as unknown as MediaStreamTrack, sender: null, boxUsable: false, make: m.make, refuseDeepFilter: vi.fn(), isCurrent: () => current };
    expect(await собратьТракт('boost', deps)).toMatchObject({ path: 'graph' });
    current = false;
    await expect(собратьТракт('boost', deps)).rejects.toThrow('mic preparation cancelled');
  });
});

describe('falling back when no processor stood', () => {
  it.each([
    ['rnnoise', true, true, false, ['Шумодав не запустился — включено обычное шумоподавление']],
    ['deepfilter', true, false, false, ['Шумодав не запустился — обычное шумоподавление выключено в настройках']],
    ['boost', true, false, true, ['Шумовой гейт не запустился — в паузах в эфир идёт звук комнаты']],
    ['boost', true, false, false, ['Обработка микрофона не запустилась — работает обычный звук']],
    ['rnnoise', false, true, false, ['Шумодав не запустился — микрофон пока не отправляет звук', 'Не удалось включить запасное шумоподавление микрофона']],
  ] as const)('%s with browser suppression restored: %s', async (wanted, restored, nsWanted, gateOn, texts) => {
    const told: string[] = [];
    const listenOnly = vi.fn(async () => undefined);
    const sends = await fallBack({ wanted, restoreBrowserSuppression: async () => restored, browserSuppressionWanted: nsWanted, gateOn, tell: (t) => told.push(t), listenOnly });
    expect(told).toEqual(texts);
    expect(sends).toBe(restored);
    expect(listenOnly).toHaveBeenCalledTimes(restored ? 0 : 1);
  });
});
