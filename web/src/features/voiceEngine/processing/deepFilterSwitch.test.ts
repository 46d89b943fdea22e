import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SpareAnswer } from './box/spareWorker';
import { DeepFilterSwitch, type SwitchDeps } from './deepFilterSwitch';

function rig(change: Partial<SwitchDeps> = {}) {
  let quietSince: number | null = null;
  let ready = false;
  const warm = vi.fn(async (): Promise<SpareAnswer> => ((ready = true), 'готов'));
  const deps: SwitchDeps = {
    stillWanted: () => true,
    hasMic: () => true,
    нуженТёплыйDF: () => true,
    hardwareThreads: 8,
    quietMs: () => (quietSince === null ? 0 : Date.now() - quietSince),
    warm,
    spareReadyNow: () => ready,
    refuse: vi.fn(),
    release: vi.fn(),
    rebuild: vi.fn(),
    ...change,
  };
  const s = new DeepFilterSwitch(deps);
  return { s, deps, warm, quiet: (on: boolean) => (quietSince = on ? Date.now() : null), drop: () => (ready = false) };
}

describe('switching to DeepFilterNet in a pause', () => {
  beforeEach(() => void vi.useFakeTimers({ now: 0 }));
  afterEach(() => void vi.useRealTimers());

  it('warms at once with spare cores and rebuilds only once the microphone was quiet for 300 ms', async () => {
    const r = rig();
    r.s.arm();
    await vi.advanceTimersByTimeAsync(250);
    expect(r.warm).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(r.s.state).toBe('готов');
    expect(r.deps.rebuild).not.toHaveBeenCalled();
    r.quiet(true);
    await vi.advanceTimersByTimeAsync(250);
    expect(r.deps.rebuild).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(250);
    expect(r.deps.rebuild).toHaveBeenCalledTimes(1);
    expect(r.s.armed).toBe(false);
  });

  it.each([
    ['a 300 ms pause', (r: ReturnType<typeof rig>) => r.quiet(true), 500],
    ['60 s of speech', () => undefined, 60_000],
  ])('with 2 hardware threads warms only after %s', async (_name, act, by) => {
    const r = rig({ hardwareThreads: 2 });
    r.s.arm();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(r.warm).not.toHaveBeenCalled();
    act(r);
    await vi.advanceTimersByTimeAsync(by);
    expect(r.warm).toHaveBeenCalled();
  });

  it('goes cold after three "нет" answers and still switches in a pause', async () => {
    const warm = vi.fn(async (): Promise<SpareAnswer> => 'нет');
    const r = rig({ warm });
    r.s.arm();
    await vi.advanceTimersByTimeAsync(2_000);
    expect(warm).toHaveBeenCalledTimes(3);
    expect(r.s.state).toBe('холодный');
    r.quiet(true);
    await vi.advanceTimersByTimeAsync(500);
    expect(r.deps.rebuild).toHaveBeenCalledTimes(1);
  });

  it('a refusal stops the switch and refuses DeepFilterNet', async () => {
    const r = rig({ warm: async () => ({ отказ: 'движок не встал за 10 с' }) });
    r.s.arm();
    await vi.advanceTimersByTimeAsync(500);
    expect(r.deps.refuse).toHaveBeenCalledWith('движок не встал за 10 с');
    expect(r.s.armed).toBe(false);
  });

  it('a spare lost while ready is warmed again; a wish gone stops and releases it', async () => {
    let wanted = true;
    const r = rig({ stillWanted: () => wanted });
    r.s.arm();
    await vi.advanceTimersByTimeAsync(500);
    r.drop();
    await vi.advanceTimersByTimeAsync(500);
    expect(r.warm).toHaveBeenCalledTimes(2);
    wanted = false;
    await vi.advanceTimersByTimeAsync(250);
    expect(r.deps.release).toHaveBeenCalled();
    expect(r.s.armed).toBe(false);
    expect(r.deps.rebuild).not.toHaveBeenCalled();
  });
});
