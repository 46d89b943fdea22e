import { describe, expect, it } from 'vitest';
import { InputJitterJudge } from './inputJitterJudge';

const T = 10_000;
const LATENCY = 3_000;

/** Steady frames: each arrives 3 ms after its timestamp to an idle worker. */
function steady(judge: InputJitterJudge, from: number, count: number): number {
  for (let i = 0; i < count; i += 1) judge.frame((from + i) * T, T, (from + i) * T + LATENCY, 1_000);
  return from + count;
}

describe('judging the input delivery', () => {
  it('counts a late frame once per step it reaches', () => {
    const judge = new InputJitterJudge();
    const n = steady(judge, 0, 50);
    judge.frame(n * T, T, n * T + LATENCY + 12_000, 1_000);
    steady(judge, n + 1, 10);
    expect(judge.counts).toMatchObject({ опоздали5мс: 1, опоздали10мс: 1, опоздали20мс: 0, выброшеноМкс: 0, дырВходаМкс: 0 });
  });

  it.each([
    ['a gap of a late frame is dropped input', 6_000, { выброшеноМкс: 2 * T, дырВходаМкс: 0 }],
    ['a gap of a frame on time is a hole in the input', 0, { выброшеноМкс: 0, дырВходаМкс: 2 * T }],
  ])('%s', (_name, late, expected) => {
    const judge = new InputJitterJudge();
    const n = steady(judge, 0, 50);
    // Two frames never came; the next one arrives on its own time plus `late`.
    judge.frame((n + 2) * T, T, (n + 2) * T + LATENCY + late, 1_000);
    expect(judge.counts).toMatchObject(expected);
  });

  it.each([
    ['found the worker idle: a new usual latency', 1_000, { сдвигов: 1, сдвигОбычногоМкс: 60_000, отвергнутоСерий: 0, опоздали40мс: 0 }],
    ['the worker was busy: late frames, no shift', 0, { сдвигов: 0, отвергнутоСерий: 1, опоздали40мс: 20 }],
  ])('a lasting 60 ms delay whose frames %s', (_name, idle, expected) => {
    const judge = new InputJitterJudge();
    const n = steady(judge, 0, 50);
    for (let i = 0; i < 20; i += 1) judge.frame((n + i) * T, T, (n + i) * T + LATENCY + 60_000, idle);
    expect(judge.counts).toMatchObject(expected);
  });
});
