// The bench pages' shared signal and measures, run in Node from the very files the pages load.
import { describe, expect, it, vi } from 'vitest';

// In the web root the measures import the transform the build compiles into /df/; here, its source.
vi.mock('../public/df/realFft.js', () => import('./realFft'));

interface Word {
  from: number;
  to: number;
}
interface Signal {
  buildSignal(options?: { floorDb?: number; seed?: number }): Float32Array;
  SR: number;
}
interface Metrics {
  envelope(x: Float32Array): Float32Array;
  findWords(env: Float32Array, minMs?: number): { words: Word[] };
  fixed(x: number): string;
  bandEnergy(x: Float32Array, from: number, to: number, lo: number, hi: number): number;
  gapsBetween(words: Word[], margin?: number): Word[];
}

// Held in variables: the benches are plain scripts of the web root, outside the typed sources.
const signalPath = '../public/speech-signal.js';
const metricsPath = '../public/audio-metrics.js';
const { buildSignal, SR } = (await import(/* @vite-ignore */ signalPath)) as Signal;
const { envelope, findWords, fixed, bandEnergy, gapsBetween } = (await import(/* @vite-ignore */ metricsPath)) as Metrics;

/** An envelope that is 1 for `onMs` points after `offMs` quiet ones, then quiet again. */
function run(offMs: number, onMs: number): Float32Array {
  const env = new Float32Array(1000);
  env.fill(1, offMs, offMs + onMs);
  return env;
}

describe('the synthetic voice', () => {
  it('is six seconds with six words on their 900 ms beat', () => {
    const clean = buildSignal({ floorDb: -60 });
    expect(buildSignal()).toHaveLength(288000);
    const { words } = findWords(envelope(clean));
    expect(words).toHaveLength(6);
    words.forEach((word, k) => {
      const onset = 300 + 900 * k;
      expect(word.from).toBeGreaterThanOrEqual(onset - 10);
      expect(word.from).toBeLessThanOrEqual(onset);
      expect(Math.abs(word.to - word.from - 510)).toBeLessThan(25);
    });
  });

  it('same arguments give the same samples; another seed changes the floor and the fricatives only', () => {
    const a = buildSignal();
    expect(buildSignal()).toEqual(a);
    const quiet = buildSignal({ floorDb: -Infinity });
    const reseeded = buildSignal({ floorDb: -Infinity, seed: 1 });
    const vowel = (x: Float32Array) => x.subarray(14400 + 6720, 14400 + 24000);
    expect(vowel(reseeded)).toEqual(vowel(quiet));
    expect(reseeded.subarray(14400, 14400 + 6720)).not.toEqual(quiet.subarray(14400, 14400 + 6720));
    expect(SR).toBe(48000);
  });
});

describe('the measures', () => {
  it.each([
    [100, 2],
    [47, 0],
    [96, 2],
  ])('envelope of %i samples has %i points', (length, points) => {
    expect(envelope(new Float32Array(length))).toHaveLength(points);
  });

  // The 30 ms smoothing holds two of a box's points above the threshold for 27 ms longer than the
  // box: raw boxes of 123 and 124 ms are smoothed runs of exactly 150 and 151 ms.
  it.each([
    [123, []],
    [124, [{ from: 286, to: 437 }]],
  ])('a raw box of %i ms gives the words %j', (length, words) => {
    expect(findWords(run(300, length)).words).toEqual(words);
  });

  it.each([
    [0.05, '0.1'],
    [-0.04, '0.0'],
    [-0.06, '-0.1'],
    [12, '12.0'],
  ])('fixed(%d) prints %s', (value, text) => {
    expect(fixed(value)).toBe(text);
  });

  it('band energy of a range shorter than one frame is 0; a consonant lives in the high band', () => {
    expect(bandEnergy(new Float32Array(4800).fill(0.5), 0, 1023, 300, 3000)).toBe(0);
    const voice = buildSignal({ floorDb: -Infinity });
    const fricative = [14400, 14400 + 6720] as const;
    const vowel = [14400 + 6720, 14400 + 24000] as const;
    expect(bandEnergy(voice, ...fricative, 4000, 8000)).toBeGreaterThan(bandEnergy(voice, ...fricative, 300, 3000));
    expect(bandEnergy(voice, ...vowel, 300, 3000)).toBeGreaterThan(10 * bandEnergy(voice, ...vowel, 4000, 8000));
  });

  it('words closer than twice the margin leave no gap', () => {
    expect(gapsBetween([{ from: 0, to: 100 }, { from: 219, to: 400 }, { from: 600, to: 700 }])).toEqual([{ from: 460, to: 540 }]);
  });
});
