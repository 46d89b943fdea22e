import { beforeEach, describe, expect, it } from 'vitest';
import { LevelHold, qualityHolds, забытьШагСледа, продлитьСлед, СЛЕДА_ЗАМЕРОВ } from './qualityHold';
import type { QualityLevel } from './roomSeam';

describe('the shown quality level', () => {
  it.each([
    ['a drop lasting 4 s never shows', [[0, 'excellent', 'excellent'], [1000, 'poor', 'excellent'], [4999, 'poor', 'excellent'], [5000, 'excellent', 'excellent'], [9000, 'excellent', 'excellent']]],
    ['a drop lasting 6 s shows after 5 s', [[0, 'excellent', 'excellent'], [1000, 'poor', 'excellent'], [5999, 'poor', 'excellent'], [6000, 'poor', 'poor'], [7000, 'poor', 'poor']]],
    ['a better level shows at once', [[0, 'excellent', 'excellent'], [1000, 'good', 'excellent'], [6000, 'good', 'good'], [6001, 'excellent', 'excellent']]],
    ['the first level after unknown shows at once', [[0, 'poor', 'poor']]],
    ['lost shows at once', [[0, 'excellent', 'excellent'], [100, 'lost', 'lost']]],
    ['a dip between worse levels keeps its first moment', [[0, 'excellent', 'excellent'], [1000, 'poor', 'excellent'], [3000, 'good', 'excellent'], [6000, 'good', 'good']]],
  ] as [string, [number, QualityLevel, QualityLevel][]][])('%s', (_name, steps) => {
    const hold = new LevelHold();
    for (const [at, level, shown] of steps) expect([at, hold.take(level, at)]).toEqual([at, shown]);
  });

  it('shows poor for a confirmed receive impairment and lowers the held level by the round trip again', () => {
    const shown = qualityHolds();
    const update = (quality: QualityLevel, rtt: number | null, confirmedReceiveImpairment = false) => ({ quality, качествоLiveKit: 'excellent' as const, confirmedReceiveImpairment, rtt });
    expect(shown(update('excellent', 40), [], 0).quality).toBe('excellent');
    expect(shown(update('excellent', 200), [], 100).quality).toBe('good');
    expect(shown(update('excellent', 320), [], 200).quality).toBe('poor');
    expect(shown(update('excellent', 40, true), [], 300).quality).toBe('poor');
    expect(shown(update('excellent', 40), [], 400)).toMatchObject({ quality: 'excellent', качествоLiveKit: 'excellent' });
  });

  it('a call the server never rates is judged by its round trip for all of its 20 minutes', () => {
    const shown = qualityHolds();
    const unrated = (rtt: number | null) => ({ quality: 'unknown' as const, качествоLiveKit: 'unknown' as const, confirmedReceiveImpairment: false, rtt });
    expect(shown(unrated(null), [], 0).quality).toBe('unknown');
    const levels = new Set<string>();
    for (let at = 1000; at <= 20 * 60_000; at += 1000) levels.add(shown(unrated(40), [], at).quality);
    expect([...levels]).toEqual(['excellent']);
    expect(shown(unrated(220), [], 20 * 60_000 + 1000).quality).toBe('good');
    expect(shown(unrated(320), [], 20 * 60_000 + 2000).quality).toBe('poor');
    expect(shown(unrated(null), [], 20 * 60_000 + 3000).quality).toBe('unknown');
  });
});

describe('the round-trip trace', () => {
  beforeEach(() => забытьШагСледа());

  it('grows at most every 900 ms and keeps the last 60 values', () => {
    let trace: number[] = [];
    trace = продлитьСлед(trace, 40, 0);
    trace = продлитьСлед(trace, 50, 899);
    trace = продлитьСлед(trace, null, 1000);
    trace = продлитьСлед(trace, 60, 1000);
    expect(trace).toEqual([40, 60]);
    for (let i = 0; i < 70; i += 1) trace = продлитьСлед(trace, i, 2000 + i * 900);
    expect(trace).toHaveLength(СЛЕДА_ЗАМЕРОВ);
    expect(trace.at(-1)).toBe(69);
  });

  it('takes the next value at once after the spacing is forgotten', () => {
    const trace = продлитьСлед([], 40, 0);
    забытьШагСледа();
    expect(продлитьСлед(trace, 41, 10)).toEqual([40, 41]);
  });
});
