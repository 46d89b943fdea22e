import { describe, expect, it } from 'vitest';
import { EchoStage } from './echoStage';
import { RealFft } from './realFft';
import { runScene, talker } from './testing/threeClocks';

const RATE = 48_000;
const LONG = 120_000;
const silence = (seconds: number) => new Float32Array(seconds * RATE);

function worstDelayedDifference(out: Float32Array, input: Float32Array, delay: number): number {
  let worst = 0;
  for (let i = delay; i < out.length; i += 1) worst = Math.max(worst, Math.abs(out[i] - input[i - delay]));
  return worst;
}

/** Energy in Hz ranges over one second of signal starting at `from`. */
function rangeEnergy(x: Float32Array, from: number, ranges: [number, number][]): number[] {
  const fft = new RealFft(RATE);
  const re = new Float64Array(RATE / 2 + 1);
  const im = new Float64Array(RATE / 2 + 1);
  fft.forward(x.subarray(from, from + RATE), re, im);
  return ranges.map(([a, b]) => {
    let sum = 0;
    for (let k = a; k < b; k += 1) sum += re[k] ** 2 + im[k] ** 2;
    return sum;
  });
}

const db = (a: number, b: number) => 10 * Math.log10(a / b);

describe('EchoStage on three clocks', () => {
  it.each([
    ['48 kHz', 48_000],
    ['44.1 kHz, resampled', 44_100],
  ])('with the far end silent passes the browser output delayed by 240 samples (raw at %s)', (_, rawRate) => {
    const near = talker(5, 0.05, 1, [[0, 5]]);
    const run = runScene(new EchoStage(), { seconds: 5, near, far: silence(5), rawRate });
    expect(run.report.lag).not.toBeNull();
    expect(run.report.rawRate).toBe(rawRate);
    expect(run.report.hold).toBe(0);
    expect(worstDelayedDifference(run.out, run.browser, EchoStage.LATENCY)).toBeLessThan(1e-6);
  }, LONG);

  it('refuses raw audio at 7999 Hz and passes the processed stream unchanged', () => {
    const near = talker(2, 0.05, 1, [[0, 2]]);
    const run = runScene(new EchoStage(), { seconds: 2, near, far: talker(2, 0.1, 2, [[0, 2]]), rawRate: 7999 });
    expect(run.report.rawRefused).toBe('частота 7999');
    expect(run.report.stageBlocks).toBe(0);
    expect(worstDelayedDifference(run.out, run.browser, EchoStage.LATENCY)).toBeLessThan(1e-6);
  }, LONG);

  it('restores the speech bands the browser lost in double talk, never the lowest ones', () => {
    // Near talk (the lag locks), far talk alone (the filter learns the echo), then double talk in
    // which the browser output drops 12 dB below the near talker.
    const near = talker(9, 0.05, 1, [[0, 3], [7, 9]]);
    const far = talker(9, 0.1, 2, [[3, 9]]);
    const run = runScene(new EchoStage(), { seconds: 9, near, far, browserGain: (t) => (t >= 7 * RATE ? 0.25 : 1) });
    expect(run.report.restored).toBeGreaterThan(0);
    const ranges: [number, number][] = [[20, 100], [300, 3000]];
    const [lowOut, speechOut] = rangeEnergy(run.out, 8 * RATE, ranges);
    const [lowIn, speechIn] = rangeEnergy(run.browser, 8 * RATE - EchoStage.LATENCY, ranges);
    expect(db(speechOut, speechIn)).toBeGreaterThan(6);
    expect(Math.abs(db(lowOut, lowIn))).toBeLessThan(0.5);
    // Near speech is flagged for the yield stage's veto during double talk, far speech before it.
    expect(Array.from(run.flags.subarray(400, 700))).not.toContain(1);
    expect(Array.from(run.flags.subarray(720, 900))).toContain(1);
  }, LONG);

  it('restores nothing while the browser suppresses near speech without far talk', () => {
    const near = talker(10, 0.05, 1, [[0, 5], [8, 10]]);
    const far = talker(10, 0.1, 2, [[5, 10]]);
    const browserGain = (t: number) => (t >= 3 * RATE && t < 5 * RATE ? 0.05 : t >= 8 * RATE ? 0.25 : 1);
    const run = runScene(new EchoStage(), { seconds: 10, near, far, browserGain });
    expect(run.report.foreignHolds).toBe(1);
    expect(run.report.restored).toBe(0);
  }, LONG);

  it('adopts a 1000-sample lag step only after two agreeing confident searches', () => {
    const near = talker(14, 0.05, 1, [[0, 14]]);
    const lag = (p: number) => (p < 2 * RATE ? 200 : 1200);
    const run = runScene(new EchoStage(), { seconds: 14, near, far: silence(14), lag });
    const lags = run.searches.map((r) => r.lag);
    const switched = lags.indexOf(1200);
    expect(switched).toBeGreaterThan(0);
    expect(lags[switched - 1]).toBe(200);
    expect(run.searches[switched].lagSwitches).toBe(1);
    // The search before the switch already saw the new lag but did not take it alone.
    expect(run.searches[switched].lagSearches - run.searches[switched - 1].lagSearches).toBe(1);
    expect(lags.slice(0, switched).every((l) => l === null || l === 200)).toBe(true);
  }, LONG);

  it('follows a playback clock that runs 100 ppm fast', () => {
    const near = talker(16, 0.05, 1, [[0, 16]]);
    const far = talker(16, 0.1, 2, [[0, 16]]);
    const run = runScene(new EchoStage(), { seconds: 16, near, far, farPpm: 100 });
    expect(run.report.driftFits).toBeGreaterThan(3);
    expect(Math.abs(run.report.driftPpm - 100)).toBeLessThan(10);
    expect(Math.abs(run.report.farPpm - 100)).toBeLessThan(10);
    expect(run.report.farResyncs).toBe(0);
    expect(run.report.farUnderrun).toBe(0);
  }, LONG);

  it('survives bad input: odd block lengths, non-finite samples, backwards timestamps and malformed far batches', () => {
    const stage = new EchoStage();
    const out = new Float32Array(EchoStage.maxOut(2000));
    const flags = new Uint8Array(8);
    const input: number[] = [];
    const output: number[] = [];
    for (let k = 0; k < 40; k += 1) {
      const block = new Float32Array(k % 3 === 0 ? 441 : 480).map((_, i) => Math.sin(k + i / 7));
      if (k === 5) block.fill(Number.NaN, 0, 10);
      if (k === 6) block[3] = Infinity;
      const raw = new Float32Array(480).fill(k === 7 ? Number.NaN : 0.01);
      // Timestamps go backwards at k = 20.
      stage.pushRaw(raw, 48_000, (k === 20 ? 0 : k * 10_000), k * 10);
      stage.pushFar(k * 480, 480, k === 8 ? new Float32Array(480).fill(-Infinity) : null, k * 10);
      stage.pushFar(Number.NaN, -3, null, k * 10);
      const n = stage.process(block, 0, k * 10, out, flags);
      expect(n % 480).toBe(0);
      input.push(...Array.from(block, (v) => (Number.isFinite(v) ? v : 0)));
      output.push(...out.subarray(0, n));
    }
    expect(output.every(Number.isFinite)).toBe(true);
    const report = stage.report();
    expect(report.passIrregular).toBeGreaterThan(0);
    expect(report.rawResets).toBe(1);
    // Assembled into whole blocks, the stream still comes out 240 samples late and otherwise unchanged.
    for (let i = 240; i < output.length; i += 1) expect(output[i]).toBeCloseTo(input[i - 240], 5);
  });
});
