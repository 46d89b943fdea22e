import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { WorkletStarts, type PulledStart } from './workletStarts';

const disconnected: string[] = [];
let made = 0;

class FakeNode {
  constructor() {
    made += 1;
  }
  connect = (node: unknown) => node;
  disconnect = () => void disconnected.push('node');
}

const context = () =>
  ({
    destination: {},
    createGain: () => ({ gain: { value: 1 }, connect: (n: unknown) => n, disconnect: () => void disconnected.push('zero') }),
  }) as unknown as AudioContext;

function how(current: () => AudioContext | null, load: () => Promise<void> = async () => undefined): PulledStart<string> & { failures: number[] } {
  const failures: number[] = [];
  return { load, name: 'test', options: {}, build: () => 'running', current, failed: (attempts) => failures.push(attempts), failures };
}

beforeEach(() => {
  disconnected.length = 0;
  made = 0;
  vi.stubGlobal('AudioWorkletNode', FakeNode);
});

afterEach(() => vi.unstubAllGlobals());

describe('worklet starts', () => {
  it('drops a start that lands on a replaced context, both nodes disconnected and no failure counted', async () => {
    const first = context();
    let now: AudioContext | null = first;
    let loaded: () => void = () => undefined;
    const starts = new WorkletStarts(() => 0);
    const replaced = how(() => now, () => new Promise((done) => (loaded = done)));
    const pending = starts.start(first, replaced);
    now = context();
    loaded();
    expect(await pending).toBeNull();
    expect(disconnected.sort()).toEqual(['node', 'zero']);
    expect(replaced.failures).toEqual([]);
    expect(await starts.start(now, how(() => now))).toBe('running');
  });

  it('runs one start at a time', async () => {
    const ctx = context();
    let loaded: () => void = () => undefined;
    const starts = new WorkletStarts(() => 0);
    const pending = starts.start(ctx, how(() => ctx, () => new Promise((done) => (loaded = done))));
    expect(await starts.start(ctx, how(() => ctx))).toBeNull();
    loaded();
    expect(await pending).toBe('running');
    expect(made).toBe(1);
  });

  it('counts failures per context: a new context starts from the first attempt', async () => {
    const failing = async () => {
      throw new Error('no worklet');
    };
    const starts = new WorkletStarts(() => 0);
    const a = context();
    const first = how(() => a, failing);
    await starts.start(a, first);
    expect(await starts.start(a, first)).toBeNull();
    const b = context();
    const second = how(() => b, failing);
    await starts.start(b, second);
    expect([first.failures, second.failures]).toEqual([[1], [1]]);
  });
});
