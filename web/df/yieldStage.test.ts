import { describe, expect, it } from 'vitest';
import { concat, ms, noise, RATE, vowel } from './testing/signals';
import { YieldStage, type YieldOptions } from './yieldStage';

const DELAY = 960;
const BLOCK = 480;

/** Runs the stage as the chain does: the block before suppression in, the suppressed block (the engine's output, `DELAY` later) mixed. */
function run(stage: YieldStage, before: Float32Array, suppressed: Float32Array, flags?: Uint8Array): Float32Array {
  const out = suppressed.slice();
  for (let at = 0; at + BLOCK <= before.length; at += BLOCK) {
    stage.push(before.subarray(at, at + BLOCK), flags?.subarray(at, at + BLOCK));
    stage.mix(out.subarray(at, at + BLOCK));
  }
  return out;
}

/** What a suppressor with the chain's delay leaves of the input: a tenth, 960 samples later. */
function suppress(before: Float32Array): Float32Array {
  const out = new Float32Array(before.length);
  for (let i = DELAY; i < before.length; i += 1) out[i] = 0.1 * before[i - DELAY];
  return out;
}

const quietThenVoice = (rms: number, floorRms = 1e-3) => concat(noise(ms(1000), floorRms, 3), vowel(ms(200), rms), noise(ms(400), floorRms, 4));
const VOICE_START = ms(1000) + DELAY;

describe('YieldStage', () => {
  it('without far talk leaves the suppressed signal bit for bit', () => {
    const before = quietThenVoice(0.1);
    const suppressed = suppress(before);
    const stage = new YieldStage(RATE, DELAY);
    expect(run(stage, before, suppressed)).toEqual(suppressed);
    expect(stage.окнаУступа).toBe(0);
  });

  it('during far talk fades a voiced window to the audio before suppression and back after it', () => {
    const before = quietThenVoice(0.1);
    const stage = new YieldStage(RATE, DELAY);
    stage.setFarTalking(true);
    const out = run(stage, before, suppress(before));
    // A window well inside the voice is wholly the unsuppressed audio.
    for (let i = VOICE_START + 960; i < VOICE_START + 1440; i += 1) expect(out[i]).toBeCloseTo(before[i - DELAY], 6);
    expect(stage.окнаУступа).toBeGreaterThan(10);
    // One window after the voice the output is the suppressed signal again.
    const after = VOICE_START + ms(200) + 2 * 480;
    const suppressed = suppress(before);
    for (let i = after; i < after + 480; i += 1) expect(out[i]).toBe(suppressed[i]);
    expect(stage.уступает).toBe(false);
  });

  it.each([
    ['a click: one loud window, then two 20 dB quieter', concat(noise(ms(1000), 1e-3, 5), noise(ms(10), 0.3, 6), noise(ms(20), 0.03, 7), noise(ms(300), 1e-3, 8))],
    ['a voice below -50 dBFS', quietThenVoice(0.002, 1e-5)],
  ])('does not yield to %s', (_, before) => {
    const stage = new YieldStage(RATE, DELAY);
    stage.setFarTalking(true);
    const suppressed = suppress(before);
    expect(run(stage, before, suppressed)).toEqual(suppressed);
    expect(stage.окнаУступа).toBe(0);
  });

  it.each([
    [1, true],
    [2, false],
  ])('in veto mode, windows flagged %i by the echo stage yield: %s', (flag, yields) => {
    const before = quietThenVoice(0.1);
    const flags = new Uint8Array(before.length).fill(flag);
    const stage = new YieldStage(RATE, DELAY, { вето: { подряд: 1 } });
    run(stage, before, suppress(before), flags);
    expect(stage.окнаУступа > 0).toBe(yields);
    expect(stage.окнаВето > 0).toBe(!yields);
  });

  it('counts non-finite samples as silence and starts over on reset', () => {
    const before = quietThenVoice(0.1);
    before.fill(Number.NaN, ms(1000), ms(1100));
    const stage = new YieldStage(RATE, DELAY);
    stage.setFarTalking(true);
    const out = run(stage, before, suppress(before.map((v) => (Number.isFinite(v) ? v : 0))));
    expect(out.every(Number.isFinite)).toBe(true);
    expect(stage.окнаУступа).toBeGreaterThan(0);
    stage.reset();
    expect(stage.окнаУступа).toBe(0);
    expect(stage.уступает).toBe(false);
  });

  it.each<[number, YieldOptions, string]>([
    [900, {}, 'уступ: задержки 900 отсч. мало на два окна вперёд по 480'],
    [900, { отбор: false, вето: { подряд: 4 } }, 'уступ: задержки 900 отсч. мало на 4 окон подтверждения по 480'],
  ])('refuses a delay of %i that cannot see far enough ahead', (delay, options, text) => {
    expect(() => new YieldStage(RATE, delay, options)).toThrow(text);
  });
});
