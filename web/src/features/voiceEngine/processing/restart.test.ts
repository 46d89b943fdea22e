import { afterEach, describe, expect, it, vi } from 'vitest';
import { RESTART_TIMEOUT_MS, restartProcessor, type RestartTarget } from './restart';

class FakeTrack {
  enabled = true;
  readyState: 'live' | 'ended' = 'live';
  clones: FakeTrack[] = [];
  stop() {
    this.readyState = 'ended';
  }
  clone() {
    const copy = new FakeTrack();
    this.clones.push(copy);
    return copy;
  }
}

function target(build: RestartTarget['build'], extra: Partial<RestartTarget> = {}) {
  const held: MediaStreamTrack[] = [];
  let destroyed = 0;
  const t: RestartTarget & { held: MediaStreamTrack[]; destroyed: () => number } = {
    destroy: () => void (destroyed += 1),
    build,
    isAlive: () => true,
    holdSilent: (raw, processed) => void held.push(raw, processed),
    held,
    destroyed: () => destroyed,
    ...extra,
  };
  return t;
}

const track = () => new FakeTrack() as unknown as MediaStreamTrack;

afterEach(() => vi.useRealTimers());

describe('processor restart', () => {
  it('brings back a chain that builds in time', async () => {
    const out = track();
    const t = target(async () => out);
    await expect(restartProcessor(t, track(), undefined)).resolves.toBe(out);
  });

  it('holds a silent clone and calls onRestartFailed when the build hangs 20 s', async () => {
    vi.useFakeTimers();
    const failed = vi.fn();
    const t = target(() => new Promise(() => undefined), { onRestartFailed: failed });
    const raw = track();
    const restarting = restartProcessor(t, raw, undefined);
    await vi.advanceTimersByTimeAsync(RESTART_TIMEOUT_MS);
    const silent = (await restarting) as unknown as FakeTrack;
    expect(silent).toBe((raw as unknown as FakeTrack).clones[0]);
    expect(silent.enabled).toBe(false);
    expect(raw.enabled).toBe(false);
    expect(raw.readyState).toBe('live');
    expect(failed).toHaveBeenCalledWith(raw);
    expect(t.held).toEqual([raw, silent]);
  });

  it('stops both tracks when nobody takes the failure', async () => {
    const raw = track();
    const t = target(async () => null, {
      onRestartFailed: () => {
        throw new Error('owner gone');
      },
    });
    const silent = await restartProcessor(t, raw, undefined);
    expect(raw.readyState).toBe('ended');
    expect(silent.readyState).toBe('ended');
  });

  it('fails an older restart with "mic restart superseded" once a newer one began', async () => {
    let release: (t: MediaStreamTrack) => void = () => undefined;
    const first = new Promise<MediaStreamTrack>((resolve) => (release = resolve));
    const builds = [() => first, async () => track()];
    const t = target(() => (builds.shift() as () => Promise<MediaStreamTrack>)());
    const older = restartProcessor(t, track(), undefined);
    const newer = restartProcessor(t, track(), undefined);
    release(track());
    await expect(older).rejects.toMatchObject({ name: 'AbortError', message: 'mic restart superseded' });
    await expect(newer).resolves.toBeTruthy();
  });
});
