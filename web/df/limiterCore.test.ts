import { describe, expect, it } from 'vitest';
import { LIMITER_CEILING, LIMITER_DELAY, OutputLimiterCore, limiterGain } from './limiterCore';
import { inBlocks, noise, tone } from './testing/signals';

const limit = (signal: Float32Array, block: number, core = new OutputLimiterCore()) =>
  inBlocks(signal, block, (input, output) => {
    output.set(input);
    core.process(output);
  });

describe('output limiter', () => {
  it('passes quiet audio bit-identical, 47 samples late', () => {
    const quiet = tone(4800, 0.7, 440);
    const out = limit(quiet, 128);
    expect(out.subarray(0, LIMITER_DELAY).every((v) => v === 0)).toBe(true);
    expect(out.subarray(LIMITER_DELAY)).toEqual(quiet.subarray(0, quiet.length - LIMITER_DELAY));
  });

  it('gives bit-identical output for 128- and 480-sample blocks', () => {
    const hot = noise(48_000, 0.8, 7);
    expect(limit(hot, 128)).toEqual(limit(hot, 480));
    expect(limit(hot, 128)).toEqual(limit(hot, 1));
  });

  it('never exceeds -2 dBFS on a full-scale square burst', () => {
    const square = new Float32Array(9600);
    for (let i = 0; i < 4800; i += 1) square[1000 + i] = Math.floor(i / 24) % 2 === 0 ? 1 : -1;
    const core = new OutputLimiterCore();
    const out = limit(square, 480, core);
    expect(Math.max(...out.map(Math.abs))).toBeLessThanOrEqual(LIMITER_CEILING);
    expect(core.зажато).toBe(0);
    expect(core.наибольшееСнижениеДб).toBeGreaterThan(1.9);
  });

  it('turns a NaN into zero without touching the envelope', () => {
    const signal = tone(2400, 0.5, 300);
    const poisoned = signal.slice();
    poisoned[1000] = NaN;
    const clean = limit(signal, 128);
    const out = limit(poisoned, 128);
    expect(out[1000 + LIMITER_DELAY]).toBe(0);
    out[1000 + LIMITER_DELAY] = clean[1000 + LIMITER_DELAY];
    expect(out).toEqual(clean);
  });

  it('drains the last word and then gives zeros; reset forgets everything', () => {
    const core = new OutputLimiterCore();
    const word = tone(480, 0.5, 300);
    const first = word.slice();
    core.process(first);
    const tail = new Float32Array(128);
    core.process(tail);
    expect(tail.subarray(0, LIMITER_DELAY)).toEqual(word.subarray(480 - LIMITER_DELAY));
    expect(tail.subarray(LIMITER_DELAY).every((v) => v === 0)).toBe(true);
    core.reset();
    const again = word.slice();
    core.process(again);
    expect(again).toEqual(first);
  });

  it.each([
    [0.5, 1],
    [NaN, 1],
    [LIMITER_CEILING * 4, 0.25],
  ])('gain for level %f is %f', (level, gain) => {
    expect(limiterGain(level)).toBeCloseTo(gain, 9);
  });
});
