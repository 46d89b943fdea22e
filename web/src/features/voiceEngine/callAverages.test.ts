import { describe, expect, it } from 'vitest';
import { BUFFER_PEAK_MS, CallAverages, type PollFigures } from './callAverages';

const poll = (over: Partial<PollFigures> = {}): PollFigures => ({ overTcp: false, concealment: null, tempo: null, ...over });

describe('CallAverages', () => {
  it('tells the TCP share and the heard loss only after five polls', () => {
    const averages = new CallAverages();
    for (let index = 0; index < 4; index += 1) averages.observe(poll({ overTcp: index < 2, concealment: 0.01 * index }));
    expect([averages.tcpShare(), averages.heardLoss()]).toEqual([null, null]);
    averages.observe(poll({ concealment: 0.04 }));
    expect(averages.tcpShare()).toBeCloseTo(0.4);
    expect(averages.heardLoss()).toBeCloseTo(0.02);
  });

  it('has no TCP share when no poll went over TCP', () => {
    const averages = new CallAverages();
    for (let index = 0; index < 6; index += 1) averages.observe(poll());
    expect(averages.tcpShare()).toBeNull();
  });

  it('averages the tempo shares of the polls that measured them', () => {
    const averages = new CallAverages();
    averages.observe(poll({ tempo: { inserted: 0.02, removed: 0 } }));
    averages.observe(poll());
    averages.observe(poll({ tempo: { inserted: 0, removed: 0.01 } }));
    expect(averages.tempoShares()).toEqual({ inserted: 0.01, removed: 0.005 });
  });

  it('keeps the largest buffer of the last minute', () => {
    const averages = new CallAverages();
    averages.markBuffer({ at: 0, bufferMs: 300, needMs: 80, name: 'а' });
    averages.markBuffer({ at: 10_000, bufferMs: 150, needMs: null, name: 'б' });
    averages.markBuffer({ at: 20_000, bufferMs: 90, needMs: null, name: 'в' });
    expect(averages.bufferPeak(BUFFER_PEAK_MS - 1)?.name).toBe('а');
    expect(averages.bufferPeak(BUFFER_PEAK_MS)?.name).toBe('б');
    averages.reset();
    expect(averages.bufferPeak(BUFFER_PEAK_MS)).toBeNull();
  });
});
