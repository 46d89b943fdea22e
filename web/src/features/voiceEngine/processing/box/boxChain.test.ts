import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it, vi } from 'vitest';
import { digest } from '../../../../../df/testing/digest';
import { concat, mix, ms, noise, tone, vowel } from '../../../../../df/testing/signals';
import { NoiseGateCore } from '../../../../../df/noiseGateCore';
import { MIC_STAGE_ORDER, type MicStage } from '../stageOrder';
import { MicChain } from './boxChain';
import { HighPass } from './highPass';
import { createRnnoiseEngine } from './rnnoiseEngine';

const wasm = readFileSync(join(import.meta.dirname, '../../../../../node_modules/@sapphi-red/web-noise-suppressor/dist/rnnoise.wasm'));

/** Runs a signal through the chain in 480-sample frames and joins what came out. */
function run(chain: MicChain, signal: Float32Array, frame = 480): Float32Array {
  const parts: Float32Array[] = [];
  for (let at = 0; at + frame <= signal.length; at += frame) parts.push(chain.process(signal.subarray(at, at + frame)).audio);
  return concat(...parts);
}

/** Speech and a pause over a quiet room, then a hot burst, with the far end talking in the middle. */
function sceneOut(chain: MicChain): Float32Array {
  const speech = mix(vowel(ms(1500), 0.08), noise(ms(1500), 0.003, 2));
  const scene = concat(speech, noise(ms(600), 0.002, 3), noise(ms(300), 0.7, 4), speech);
  scene[ms(100)] = Number.NaN;
  const parts: Float32Array[] = [];
  for (let at = 0, k = 0; at + 480 <= scene.length; at += 480, k += 1) {
    if (k === 100) chain.setFarTalking(true);
    if (k === 200) chain.setFarTalking(false);
    const result = chain.process(scene.subarray(at, at + 480));
    parts.push(Float32Array.of(result.level, result.outLevel, result.floor, result.silenceEdge === null ? -1 : +result.silenceEdge), Float32Array.from(result.audio));
  }
  return concat(...parts);
}

const peak = (s: Float32Array) => s.reduce((m, x) => Math.max(m, Math.abs(x)), 0);

describe('box chain with the real RNNoise', () => {
  it('fades in a straight line to exact zero within 20 ms on "ptt" false and back with the 8 ms time constant on true', async () => {
    // A twin chain kept open gives the reference: the ratio of the two outputs is the transmit gain.
    const chains = [0, 1].map(async () => MicChain.create({ engine: await createRnnoiseEngine(wasm), engineBorrowed: false, gate: { openThreshold: -70 } }));
    const [gated, open] = await Promise.all(chains);
    const speech = vowel(ms(400), 0.1);
    const both = (signal: Float32Array) => [run(gated, signal), run(open, signal)];
    const LIMITER_LAG = 47;
    const gainOf = (out: Float32Array, ref: Float32Array) => (atMs: number) => {
      let a = 0;
      let b = 0;
      for (let i = ms(atMs) + LIMITER_LAG - 24; i < ms(atMs) + LIMITER_LAG + 24; i += 1) {
        a += Math.abs(out[i]);
        b += Math.abs(ref[i]);
      }
      return a / b;
    };
    both(speech);
    gated.setPtt(false);
    const [shut, shutRef] = both(speech.subarray(0, ms(150)));
    const shutGain = gainOf(shut, shutRef);
    expect(shutGain(5)).toBeCloseTo(0.75, 1);
    expect(shutGain(10)).toBeCloseTo(0.5, 1);
    // The release ends in digital zero once the limiter's look-ahead has passed the 20 ms fade.
    expect(shut.subarray(ms(18), ms(19)).some((x) => x !== 0)).toBe(true);
    expect(shut.subarray(ms(20) + LIMITER_LAG).every((x) => x === 0)).toBe(true);
    expect(shutRef.subarray(ms(100)).some((x) => x !== 0)).toBe(true);
    gated.setPtt(true);
    const [back, backRef] = both(speech.subarray(ms(150), ms(250)));
    const gain = gainOf(back, backRef);
    expect(gain(8)).toBeCloseTo(1 - Math.exp(-1), 1);
    expect(gain(16)).toBeCloseTo(1 - Math.exp(-2), 1);
    expect(gain(60)).toBeGreaterThan(0.99);
    gated.destroy();
    open.destroy();
  });

  it('outputs only whole model frames and survives non-finite input', async () => {
    const chain = MicChain.create({ engine: await createRnnoiseEngine(wasm), engineBorrowed: false });
    expect(chain.process(new Float32Array(128)).audio.length).toBe(0);
    const bad = new Float32Array(480).fill(Number.NaN);
    bad[3] = Number.POSITIVE_INFINITY;
    const result = chain.process(bad);
    expect(result.audio.length).toBe(480);
    expect(result.audio.every(Number.isFinite)).toBe(true);
    chain.destroy();
    expect(() => chain.engine?.process(new Float32Array(480))).toThrow('rnnoise: engine is unavailable');
  });

  // Pinned as they were before the chain's loops were made cheaper: the same bits, levels and edges.
  it.each([
    ['with its defaults', {}, '188760:3e59c975'],
    ['with the gain, the yield stage and a boost', { agc: { initialGainDb: 3 }, уступ: 'дальний' as const, boost: 1.5 }, '188760:144fafab'],
  ])('gives the same output as before %s', async (_name, options, expected) => {
    const chain = MicChain.create({ engine: await createRnnoiseEngine(wasm), engineBorrowed: false, ...options });
    expect(digest(sceneOut(chain))).toBe(expected);
    chain.destroy();
  });

  it('leaves a lent engine alive when the chain goes', async () => {
    const engine = await createRnnoiseEngine(wasm);
    MicChain.create({ engine, engineBorrowed: true }).destroy();
    expect(engine.process(new Float32Array(480)).length).toBe(480);
    engine.destroy();
  });
});

describe('box chain without a model', () => {
  it.each([
    [1, 0.2],
    [3, 0.596],
  ])('a boost of %d maps a 0.2 peak to about %d', (boost, expected) => {
    const chain = MicChain.create({ engine: null, engineBorrowed: false, boost, gate: { openThreshold: -70, expandRatio: 1 } });
    const out = run(chain, tone(ms(500), 0.2, 1000));
    expect(peak(out.subarray(ms(300)))).toBeCloseTo(expected, 2);
  });

  it('gives the same output as before, with the expander and the gain', () => {
    const chain = MicChain.create({ engine: null, engineBorrowed: false, agc: { initialGainDb: null }, boost: 2 });
    expect(digest(sceneOut(chain))).toBe('188760:06f74bb4');
  });

  it('resets on a frame 200 ms or more after the previous one, never before', () => {
    const chain = MicChain.create({ engine: null, engineBorrowed: false });
    expect([0, 10, 209, 410, 420].map((t) => chain.учестьКадр(t))).toEqual([false, false, false, true, false]);
  });

  it('reports each silence edge once', () => {
    const chain = MicChain.create({ engine: null, engineBorrowed: false, gate: { openThreshold: -70, expandRatio: 1 } });
    const loud = tone(480, 0.2, 1000);
    const edges = (blocks: number) => Array.from({ length: blocks }, () => chain.process(loud).silenceEdge).filter((e) => e !== null);
    expect(edges(20)).toEqual([]);
    chain.setPtt(false);
    expect(edges(30)).toEqual([true]);
    chain.setPtt(true);
    expect(edges(30)).toEqual([false]);
  });
});

describe('box chain stage order', () => {
  it('runs its stages in the one order the graph paths wire', () => {
    const engine = { kind: 'rnnoise' as const, process: vi.fn((samples: Float32Array) => Float32Array.from(samples)), reset: () => undefined, destroy: () => undefined };
    const spies: Record<MicStage, { mock: { invocationCallOrder: number[] } }> = {
      highPass: vi.spyOn(HighPass.prototype, 'process'),
      model: engine.process,
      gate: vi.spyOn(NoiseGateCore.prototype, 'process'),
    };
    try {
      MicChain.create({ engine, engineBorrowed: true }).process(tone(480, 0.2, 1000));
      const ran = [...MIC_STAGE_ORDER].sort((a, b) => spies[a].mock.invocationCallOrder[0] - spies[b].mock.invocationCallOrder[0]);
      expect(MIC_STAGE_ORDER.every((stage) => spies[stage].mock.invocationCallOrder.length === 1)).toBe(true);
      expect(ran).toEqual(MIC_STAGE_ORDER);
    } finally {
      vi.restoreAllMocks();
    }
  });
});
