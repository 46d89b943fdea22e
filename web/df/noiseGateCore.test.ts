import { describe, expect, it } from 'vitest';
import { NoiseGateCore, QUIET_GAIN } from './noiseGateCore';
import { RATE, concat, inBlocks, mix, ms, noise, tone } from './testing/signals';

const LOOKAHEAD = ms(6);
// A -70 dBFS probe under everything shows the applied gain as output / delayed input.
const probe = (length: number) => tone(length, 10 ** (-70 / 20) * Math.SQRT2, 1000);

function gateTrack(signal: Float32Array, block = 128, gate = new NoiseGateCore(RATE)) {
  const out = inBlocks(signal, block, (input, output) => gate.process(input, output));
  const gain = new Float64Array(signal.length);
  for (let i = LOOKAHEAD; i < signal.length; i += 1) {
    const x = signal[i - LOOKAHEAD];
    gain[i] = Math.abs(x) > 1e-6 ? out[i] / x : NaN;
  }
  return { out, gain };
}

// Gain read near sample i, skipping the probe's zero crossings.
const gainNear = (gain: Float64Array, i: number) => {
  for (let k = i; k < i + 48; k += 1) if (!Number.isNaN(gain[k])) return gain[k];
  return NaN;
};

describe('noise gate', () => {
  it('holds a click for the 20 ms minimum, not the envelope decay', () => {
    const clickAt = ms(100);
    const click = concat(new Float32Array(clickAt), new Float32Array(ms(1)).fill(1), new Float32Array(ms(300)));
    const { gain } = gateTrack(mix(click, probe(click.length)));
    const clickEnd = clickAt + ms(1);
    // Open through the 3 ms loudness memory and the 20 ms hold, at the floor once the 4 ms ramp ran.
    expect(gainNear(gain, clickEnd + ms(3 + 19))).toBeCloseTo(1, 3);
    expect(gainNear(gain, clickEnd + ms(3 + 20 + 4) + 2)).toBeCloseTo(QUIET_GAIN, 3);
  });

  it('holds 180 ms after a word, then sits at -20 dB and turns to exact zero after 1200 ms', () => {
    const wordAt = ms(100);
    const word = concat(new Float32Array(wordAt), tone(ms(500), 0.3, 440), new Float32Array(ms(2000)));
    const signal = mix(word, probe(word.length));
    const { out, gain } = gateTrack(signal);
    const wordEnd = wordAt + ms(500);
    let closedAt = wordEnd;
    while (!(gain[closedAt] < 1)) closedAt += 1;
    // The envelope needs about 47 ms to fall from 0.3 below the open threshold; then the hold runs.
    expect(closedAt - wordEnd).toBeGreaterThan(ms(180 + 40));
    expect(closedAt - wordEnd).toBeLessThan(ms(180 + 55));
    expect(gainNear(gain, closedAt + ms(600))).toBeCloseTo(QUIET_GAIN, 6);
    expect(gainNear(gain, closedAt + ms(1190))).toBeCloseTo(QUIET_GAIN, 6);
    expect(out.subarray(closedAt + ms(1201)).every((v) => v === 0)).toBe(true);
  });

  it('keeps the zero countdown running across reset()', () => {
    const gate = new NoiseGateCore(RATE);
    const word = concat(tone(ms(300), 0.3, 440), new Float32Array(ms(900)));
    const quiet = probe(ms(2000));
    gate.process(mix(word, probe(word.length)), new Float32Array(word.length));
    gate.reset();
    const out = new Float32Array(quiet.length);
    gate.process(quiet, out);
    // The word closed about 526 ms into the first run, so zero comes some 526 ms into this one.
    expect(Math.max(...out.subarray(ms(400), ms(500)).map(Math.abs))).toBeGreaterThan(0);
    expect(out.subarray(ms(560)).every((v) => v === 0)).toBe(true);
  });

  it('turns one NaN into one zero and changes nothing else', () => {
    const signal = tone(ms(200), 0.3, 440);
    const poisoned = signal.slice();
    poisoned[ms(100)] = NaN;
    const clean = gateTrack(signal).out;
    const out = gateTrack(poisoned).out;
    expect(out[ms(100) + LOOKAHEAD]).toBe(0);
    out[ms(100) + LOOKAHEAD] = clean[ms(100) + LOOKAHEAD];
    expect(out).toEqual(clean);
  });

  it('runs identically on 128-sample quanta and 480-sample frames', () => {
    const speechy = concat(noise(ms(200), 0.001), tone(ms(300), 0.2, 220), noise(ms(1500), 0.002, 3));
    const options = { openThreshold: -45, expandRatio: 1.5, agc: { initialGainDb: 6 } };
    const gateA = new NoiseGateCore(RATE, options);
    const gateB = new NoiseGateCore(RATE, options);
    const a = inBlocks(speechy, 128, (i, o) => gateA.process(i, o));
    const b = inBlocks(speechy, 480, (i, o) => gateB.process(i, o));
    expect(a).toEqual(b);
  });

  it('expands an open gate by (ratio - 1) x the distance below the knee, never below the floor', () => {
    const level = -54;
    const rms = 10 ** (level / 20);
    const steady = new Float32Array(ms(300)).fill(rms);
    const open = (expandRatio: number) => {
      const gate = new NoiseGateCore(RATE, { openThreshold: -60, expandRatio });
      gate.process(steady, new Float32Array(steady.length));
      return gate.цельРасширителя();
    };
    expect(open(1)).toBe(1);
    expect(20 * Math.log10(open(1.5))).toBeCloseTo(-10, 1);
    expect(open(4)).toBe(QUIET_GAIN);
  });

  it.each([
    [{ expandRatio: 0.5 }, 1],
    [{ expandRatio: NaN }, 1],
    [{ expandRatio: '2' }, 1],
    [{ expandThresholdDb: -200, expandRatio: 2 }, 2],
  ])('treats expander settings %o as ratio %d', (options, ratio) => {
    const gate = new NoiseGateCore(RATE, options);
    expect(gate.expandRatio).toBe(ratio);
    expect(typeof gate.expandThresholdDb === 'number' && gate.expandThresholdDb >= -80).toBe(true);
  });

  it('ignores the browser-noise pass while the expander is on, and passes a first word on a cold start', () => {
    const word = concat(tone(ms(200), 0.3, 440));
    const expanding = new NoiseGateCore(RATE, { expandRatio: 1.5 });
    expanding.setBrowserNoisePass(true, true);
    const cold = new NoiseGateCore(RATE);
    cold.setBrowserNoisePass(true, true);
    const a = new Float32Array(word.length);
    const b = new Float32Array(word.length);
    expanding.process(word, a);
    cold.process(word, b);
    // Born closed, a gate ramps in over 4 ms; the cold pass lets the delayed word through untouched.
    expect(a[LOOKAHEAD]).toBe(0);
    expect(b.subarray(LOOKAHEAD)).toEqual(word.subarray(0, word.length - LOOKAHEAD));
  });

  it('blends the gate away over a loud steady residual and leaves it alone over a quiet one', () => {
    const run = (rms: number) => {
      const gate = new NoiseGateCore(RATE);
      gate.setBrowserNoisePass(true, true);
      const room = noise(ms(3000), rms, 5);
      const out = new Float32Array(room.length);
      gate.process(room, out);
      const tail = ms(2500);
      return out[tail] / room[tail - LOOKAHEAD];
    };
    expect(run(10 ** (-62 / 20))).toBeCloseTo(1, 6);
    expect(run(10 ** (-85 / 20))).toBeLessThan(0.2);
  });

  it('measures own gain on the raw scale and reports it only once learned', () => {
    const gate = new NoiseGateCore(RATE, { agc: { initialGainDb: null } });
    expect(gate.agcGainDb()).toBeNull();
    expect(gate.agcMemoryDb()).toBeNull();
    gate.setAgcApplied(-1);
    gate.setAgcApplied(NaN);
    expect(gate.agcWantLin()).toBe(1);
    const remembered = new NoiseGateCore(RATE, { agc: { initialGainDb: 12 } });
    expect(remembered.agcGainDb()).toBe(12);
    expect(remembered.agcMemoryDb()).toBeNull();
    expect(new NoiseGateCore(RATE).agcWantLin()).toBe(1);
  });
});
