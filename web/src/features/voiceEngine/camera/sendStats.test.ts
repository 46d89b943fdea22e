import { describe, expect, it, vi } from 'vitest';
import { percentile } from './maskTimings';
import { cameraSendNote, cameraSendSnapshot, watchCameraSendStats, type StatsReport } from './sendStats';

const report = (entries: Record<string, unknown>[]): StatsReport => new Map(entries.map((entry) => [String(entry.id), entry]));
const layer = (id: string, width: number, extra: Record<string, unknown> = {}) => ({ id, type: 'outbound-rtp', kind: 'video', frameWidth: width, frameHeight: (width * 9) / 16, framesPerSecond: 30, ...extra });

describe('the camera send report', () => {
  it('reads the widest live layer, its encode time per frame and its limit', () => {
    const before = report([layer('f', 1280, { timestamp: 1000, framesEncoded: 100, totalEncodeTime: 0.5 })]);
    const now = report([
      layer('q', 320, { timestamp: 3000, framesEncoded: 160, totalEncodeTime: 0.1 }),
      layer('f', 1280, { timestamp: 3000, framesEncoded: 160, totalEncodeTime: 0.8, qualityLimitationReason: 'bandwidth' }),
      layer('x', 1920, { active: false }),
    ]);
    const snapshot = cameraSendSnapshot(now, { p50: 7.25, p95: 12, quality: 'light' }, before);
    expect(snapshot).toMatchObject({ width: 1280, height: 720, fps: 30, limitation: 'bandwidth' });
    expect(snapshot!.encodeMs).toBeCloseTo(5);
    expect(cameraSendNote(snapshot)).toBe('1280×720 · 30 к/с · кодирование 5.0 мс · фон p50 7.3 / p95 12.0 мс · облегчённая · ограничение bandwidth');
  });

  it('says what is not measured yet, and gives no encode time without a moved timestamp', () => {
    const same = report([{ id: 'f', type: 'outbound-rtp', kind: 'video', timestamp: 5, framesEncoded: 9, totalEncodeTime: 1 }]);
    const snapshot = cameraSendSnapshot(same, null, same);
    expect(snapshot!.encodeMs).toBeNull();
    expect(cameraSendNote(snapshot)).toBe('размер ещё не измерен · к/с ещё не измерены');
    expect(cameraSendSnapshot(report([{ id: 'a', type: 'outbound-rtp', kind: 'audio' }]), null, null)).toBeNull();
  });

  it('takes the percentile at min(n − 1, ceil(n·p) − 1)', () => {
    expect([percentile([1, 2, 3, 4], 0.5), percentile([1, 2, 3, 4], 0.95), percentile([5], 0.95)]).toEqual([2, 4, 5]);
  });
});

describe('the camera send watch', () => {
  it('reads every 2000 ms after the previous read finished, reports a failed read as null, and stops', async () => {
    vi.useFakeTimers();
    const seen: (string | null)[] = [];
    let reads = 0;
    let finish: (() => void) | null = null;
    const read = () => {
      reads += 1;
      if (reads === 2) return Promise.reject(new Error('stats'));
      if (reads === 3) return new Promise<string>((done) => (finish = () => done('slow')));
      return Promise.resolve(`read ${reads}`);
    };
    const stop = watchCameraSendStats(read, (note) => seen.push(note));
    await vi.advanceTimersByTimeAsync(0);
    expect(seen).toEqual(['read 1']);
    await vi.advanceTimersByTimeAsync(1999);
    expect(reads).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(seen).toEqual(['read 1', null]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(reads).toBe(3);
    // The next read waits for this one, however long it takes.
    await vi.advanceTimersByTimeAsync(6000);
    expect(reads).toBe(3);
    finish!();
    await vi.advanceTimersByTimeAsync(0);
    expect(seen.at(-1)).toBe('slow');
    stop();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(reads).toBe(3);
    vi.useRealTimers();
  });
});
