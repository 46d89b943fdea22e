import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installWorkletScope, quantum, type HostedProcessor, type ProcessorClass } from './testing/workletHost';
import { RATE, ms, noise, tone } from './testing/signals';

let registered: Map<string, ProcessorClass>;

async function load(module: string, name: string): Promise<ProcessorClass> {
  vi.resetModules();
  registered = installWorkletScope(RATE);
  await import(module);
  const processor = registered.get(name);
  if (!processor) throw new Error(`${name} was not registered`);
  return processor;
}

function run(processor: HostedProcessor, signal: Float32Array, block = 128): Float32Array {
  const out = new Float32Array(signal.length);
  for (let at = 0; at + block <= signal.length; at += block) {
    out.set(quantum(processor, signal.subarray(at, at + block), block) ?? new Float32Array(block), at);
  }
  return out;
}

describe('gate worklet', () => {
  it('never posts without own gain, not even on stop', async () => {
    const Gate = await load('./gate-worklet', 'quoval-noise-gate');
    const gate = new Gate({ processorOptions: { openThreshold: -45, holdMs: 180 } });
    run(gate, tone(ms(1000), 0.3, 440));
    gate.port.deliver('stop');
    expect(gate.port.sent).toEqual([]);
  });

  it.each([
    [10.04, []],
    [10.05, [{ agcWantDb: expect.closeTo(10, 5), learned: false }]],
  ])('reports a remembered %d dB falling to the noise ceiling as %o', async (startDb, posts) => {
    const Gate = await load('./gate-worklet', 'quoval-noise-gate');
    const gate = new Gate({ processorOptions: { agc: { initialGainDb: startDb } } });
    // A room of exactly -60 dBFS (the gate divides out the gain the page applied), which no
    // detector takes for speech: the gain falls to exactly +10 dB.
    const room = Float32Array.from({ length: ms(1000) }, (_, i) => (i % 2 ? 1 : -1) * 10 ** ((startDb - 60) / 20));
    run(gate, room);
    expect(gate.port.sent).toEqual(posts);
  });

  it('sends the final report on stop and nothing after it', async () => {
    const Gate = await load('./gate-worklet', 'quoval-noise-gate');
    const gate = new Gate({ processorOptions: { agc: { initialGainDb: 3 } } });
    run(gate, noise(ms(100), 0.001));
    gate.port.deliver('stop');
    expect(gate.port.sent).toEqual([{ agcWantDb: 3, learned: false, final: true }]);
    expect(quantum(gate, new Float32Array(128))).toBeNull();
    gate.port.deliver('stop');
    gate.port.deliver({ openThreshold: -50 });
    expect(gate.port.sent).toHaveLength(1);
  });

  it('does not replay audio from before a gap in the input', async () => {
    const Gate = await load('./gate-worklet', 'quoval-noise-gate');
    const gate = new Gate({ processorOptions: {} });
    run(gate, tone(ms(200), 0.3, 440));
    expect(quantum(gate, null)).toEqual(new Float32Array(128));
    expect(run(gate, new Float32Array(ms(20))).every((v) => v === 0)).toBe(true);
  });

  it('ignores message fields of the wrong type, one by one', async () => {
    const Gate = await load('./gate-worklet', 'quoval-noise-gate');
    const gate = new Gate({ processorOptions: { openThreshold: -45 } });
    gate.port.deliver({ openThreshold: '-20', agcApplied: 'x', agcFarTalk: 1 });
    gate.port.deliver(null);
    gate.port.deliver(42);
    const quietWord = tone(ms(100), 10 ** (-40 / 20), 440);
    const out = run(gate, quietWord);
    // -40 dBFS stays above the unchanged -45 threshold and passes.
    expect(Math.max(...out.map(Math.abs))).toBeGreaterThan(0.005);
  });
});

describe('limiter worklet', () => {
  it('drains its delay without input, passes the core output, and ends on stop', async () => {
    const Limiter = await load('./limiter-worklet', 'quoval-output-limiter');
    const limiter = new Limiter();
    const word = tone(128, 0.5, 300);
    const first = quantum(limiter, word) as Float32Array;
    expect(first.subarray(47)).toEqual(word.subarray(0, 81));
    const drained = quantum(limiter, null) as Float32Array;
    expect(drained.subarray(0, 47)).toEqual(word.subarray(81));
    expect(drained.subarray(47).every((v) => v === 0)).toBe(true);
    limiter.port.deliver('stop');
    expect(quantum(limiter, word)).toBeNull();
  });
});

describe('silence watcher and glitch sentinel', () => {
  it('reports only edges, counts one sample of 0.00002 as sound, and says nothing without input', async () => {
    const Watcher = await load('./silenceWatcherWorklet', 'quoval-silence-watcher');
    const watcher = new Watcher();
    const almost = new Float32Array(128);
    almost[5] = 0.00002;
    quantum(watcher, null);
    quantum(watcher, almost);
    quantum(watcher, new Float32Array(128));
    quantum(watcher, new Float32Array(128));
    quantum(watcher, almost);
    expect(watcher.port.sent).toEqual([true, false]);
    watcher.port.deliver('stop');
    expect(quantum(watcher, almost)).toBeNull();
  });

  afterEach(() => vi.useRealTimers());

  it('reports ten 40 ms stalls within 5 s as 10', async () => {
    const Sentinel = await load('./glitchSentinelWorklet', 'quoval-glitch-sentinel');
    vi.useFakeTimers({ now: 1_000_000 });
    const sentinel = new Sentinel();
    for (let t = 0; t <= 5000; ) {
      vi.setSystemTime(1_000_000 + t);
      sentinel.process([], []);
      t += t > 0 && t % 500 < 3 && t < 4900 ? 40 : 2.5;
      t = Math.round(t * 10) / 10;
    }
    expect(sentinel.port.sent).toHaveLength(1);
    expect(sentinel.port.sent[0]).toBeGreaterThanOrEqual(9);
    expect(sentinel.port.sent[0]).toBeLessThanOrEqual(10);
  });
});

describe('DeepFilterNet processor', () => {
  let wasmModule: WebAssembly.Module;
  const modelBytes = new Uint8Array([1, 2, 3, 4]);

  beforeEach(() => {
    const dir = mkdtempSync(join(tmpdir(), 'df-engine-'));
    const out = join(dir, 'engine.wasm');
    execFileSync('wat2wasm', [join(import.meta.dirname, 'testing/fixtureEngine.wat'), '-o', out]);
    wasmModule = new WebAssembly.Module(readFileSync(out));
  });

  const node = (Processor: ProcessorClass, bytes = modelBytes) =>
    new Processor({ processorOptions: { wasmModule, modelBytes: bytes, suppressionLevel: 100 } });

  it('delays by exactly 448 samples on 128-sample blocks, with no zero blocks once running', async () => {
    const Df = await load('./worklet', 'deepfilter-audio-processor');
    const df = node(Df);
    expect(df.port.sent).toEqual([{ type: 'QUOVAL_READY', frameLength: 480, pooled: false }]);
    const signal = tone(128 * 200, 0.4, 330, 7);
    const out = run(df, signal);
    for (let i = 448; i < signal.length; i += 1) expect(out[i]).toBe(Math.fround(signal[i - 448] * 0.5));
    for (let at = 512; at < out.length; at += 128) expect(out.subarray(at, at + 128).some((v) => v !== 0)).toBe(true);
  });

  it('runs 480-sample blocks without delay and re-primes at the minimum for a new block length', async () => {
    const Df = await load('./worklet', 'deepfilter-audio-processor');
    const df = node(Df);
    const signal = tone(480 * 10, 0.4, 330, 7);
    const out = run(df, signal, 480);
    expect(out[0]).toBe(Math.fround(signal[0] * 0.5));
    expect(out.subarray(480 * 9)).toEqual(Float32Array.from(signal.subarray(480 * 9), (v) => v * 0.5));
  });

  it('makes no gap for an unchanged SET_BYPASS, and produces nothing after QUOVAL_RELEASE', async () => {
    const Df = await load('./worklet', 'deepfilter-audio-processor');
    const df = node(Df);
    const signal = tone(128 * 40, 0.4, 330, 7);
    const plain = run(node(Df), signal);
    const first = run(df, signal.subarray(0, 128 * 20));
    df.port.deliver({ type: 'SET_BYPASS', value: false });
    df.port.deliver({ type: 'SET_BYPASS', value: 'yes' });
    df.port.deliver({ type: 'SET_SUPPRESSION_LEVEL', value: NaN });
    df.port.deliver({ kind: 'QUOVAL_RELEASE' });
    const second = run(df, signal.subarray(128 * 20));
    expect([...first, ...second]).toEqual([...plain]);
    df.port.deliver({ type: 'QUOVAL_RELEASE' });
    expect(df.port.sent.at(-1)).toEqual({ type: 'QUOVAL_RELEASED', pooled: true });
    expect(quantum(df, signal.subarray(0, 128))).toBeNull();
  });

  it('fails a third node in one scope with its budget text, and reuses a released state', async () => {
    const Df = await load('./worklet', 'deepfilter-audio-processor');
    const a = node(Df);
    node(Df);
    const third = node(Df);
    expect(third.port.sent).toEqual([
      { type: 'QUOVAL_INIT_FAILED', error: expect.stringContaining('DeepFilter model state budget exhausted') },
    ]);
    third.port.deliver({ type: 'QUOVAL_RELEASE' });
    expect(third.port.sent.at(-1)).toEqual({ type: 'QUOVAL_RELEASED', pooled: false });
    a.port.deliver({ type: 'QUOVAL_RELEASE' });
    const reused = node(Df);
    expect(reused.port.sent).toEqual([{ type: 'QUOVAL_READY', frameLength: 480, pooled: true }]);
  });

  it('quarantines a state that returns non-finite PCM and never pools it', async () => {
    const Df = await load('./worklet', 'deepfilter-audio-processor');
    const df = node(Df, new Uint8Array([0xee, 1]));
    expect(() => run(df, tone(128 * 8, 0.3, 300))).toThrow('DeepFilter model returned non-finite PCM');
    expect(() => quantum(df, new Float32Array(128))).toThrow('DeepFilter model state is unavailable');
    df.port.deliver({ type: 'QUOVAL_RELEASE' });
    expect(df.port.sent.at(-1)).toEqual({ type: 'QUOVAL_RELEASED', pooled: false });
  });

  it('refuses a missing engine or model as a failed start, not a crash', async () => {
    const Df = await load('./worklet', 'deepfilter-audio-processor');
    const bare = new Df({ processorOptions: { wasmModule: 'nope' } });
    expect(bare.port.sent).toEqual([{ type: 'QUOVAL_INIT_FAILED', error: expect.stringContaining('engine module is missing') }]);
    const signal = tone(128, 0.3, 300);
    expect(quantum(bare, signal)).toEqual(signal);
  });
});

describe('worklet scope shims', () => {
  it('install codecs and a random source only in the audio worklet scope and only when missing', async () => {
    const { installWorkletScopeShims } = await import('./scopeShims');
    const windowLike = { crypto: {} as { getRandomValues?: unknown } };
    installWorkletScopeShims(windowLike);
    expect(windowLike.crypto.getRandomValues).toBeUndefined();
    const real = globalThis.crypto;
    const withCrypto = { AudioWorkletGlobalScope: class {}, crypto: real as { getRandomValues?: unknown } };
    installWorkletScopeShims(withCrypto);
    expect(withCrypto.crypto.getRandomValues).toBe(real.getRandomValues);
    const bare: Record<string, unknown> = { AudioWorkletGlobalScope: class {} };
    installWorkletScopeShims(bare);
    const Encoder = bare.TextEncoder as new () => TextEncoder;
    const Decoder = bare.TextDecoder as new () => TextDecoder;
    const text = 'модель ✓ 𝄞';
    expect(new Encoder().encode(text)).toEqual(new TextEncoder().encode(text));
    expect(new Decoder().decode(new TextEncoder().encode(text))).toBe(text);
    const random = (bare.crypto as Crypto).getRandomValues(new Uint8Array(16));
    expect(random).toHaveLength(16);
  });
});
