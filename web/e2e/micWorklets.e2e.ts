// The microphone's worklets in a real audio worklet scope: the gate and limiter modules load by
// their "/df/" paths and shape a tone, the RNNoise package's worklet answers its readiness
// handshake with the pinned wasm, and the DeepFilterNet processor starts a stand-in engine.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { useHarness } from './harness';
import { WEB_OUT } from './webOut';

const h = useHarness(['--autoplay-policy=no-user-gesture-required']);

const asset = (pattern: RegExp) => {
  const name = readdirSync(join(WEB_OUT, 'assets')).find((n) => pattern.test(n));
  if (!name) throw new Error(`no built asset matches ${pattern}`);
  return `/assets/${name}`;
};

function fixtureEngine(): number[] {
  const out = join(mkdtempSync(join(tmpdir(), 'df-engine-')), 'engine.wasm');
  execFileSync('wat2wasm', [join(import.meta.dirname, '../df/testing/fixtureEngine.wat'), '-o', out]);
  return [...readFileSync(out)];
}

describe('microphone worklets in Chromium', () => {
  it('gate and limiter pass a tone 6 ms plus 47 samples late and keep it under -2 dBFS', async () => {
    await h.page.goto(`${h.service.origin}/offline.html`);
    const result = await h.page.evaluate(async () => {
      const ctx = new OfflineAudioContext(1, 48_000, 48_000);
      await ctx.audioWorklet.addModule('/df/gate-worklet.js');
      await ctx.audioWorklet.addModule('/df/limiter-worklet.js');
      const tone = new OscillatorNode(ctx, { frequency: 440 });
      const level = new GainNode(ctx, { gain: 1.5 });
      const gate = new AudioWorkletNode(ctx, 'quoval-noise-gate', { channelCount: 1, channelCountMode: 'explicit', outputChannelCount: [1], processorOptions: { openThreshold: -45, holdMs: 180 } });
      const limiter = new AudioWorkletNode(ctx, 'quoval-output-limiter', { channelCount: 1, channelCountMode: 'explicit', outputChannelCount: [1] });
      tone.connect(level).connect(gate).connect(limiter).connect(ctx.destination);
      tone.start();
      const out = (await ctx.startRendering()).getChannelData(0);
      let first = -1;
      let peak = 0;
      out.forEach((v, i) => {
        if (first < 0 && v !== 0) first = i;
        peak = Math.max(peak, Math.abs(v));
      });
      return { first, peak, tail: Math.max(...out.subarray(24_000).map(Math.abs)) };
    });
    expect(result.first).toBe(288 + 47 + 1);
    expect(result.peak).toBeLessThanOrEqual(10 ** (-2 / 20));
    expect(result.tail).toBeGreaterThan(0.7);
  });

  it('the RNNoise worklet answers "QUOVAL_READY" for the pinned wasm and "QUOVAL_INIT_FAILED" for garbage', async () => {
    const worklet = asset(/^worklet-ready-0\.3\.5-[0-9a-f]{8}\.js$/);
    const wasm = asset(/^rnnoise-[0-9a-f]{8}\.wasm$/);
    const answers = await h.page.evaluate(
      async ({ worklet, wasm }) => {
        const ctx = new AudioContext({ sampleRate: 48_000 });
        await ctx.audioWorklet.addModule(worklet);
        const answer = (wasmBinary: ArrayBuffer) =>
          new Promise<unknown>((resolve) => {
            const node = new AudioWorkletNode(ctx, '@sapphi-red/web-noise-suppressor/rnnoise', { processorOptions: { maxChannels: 1, wasmBinary } });
            node.port.onmessage = (event) => resolve((event.data as { type: string }).type);
            setTimeout(() => resolve('silent'), 10_000);
          });
        const good = await answer(await (await fetch(wasm)).arrayBuffer());
        const bad = await answer(new Uint8Array([0, 97, 115, 109, 9, 9]).buffer);
        await ctx.close();
        return [good, bad];
      },
      { worklet, wasm },
    );
    expect(answers).toEqual(['QUOVAL_READY', 'QUOVAL_INIT_FAILED']);
  });

  it('the DeepFilterNet processor starts the stand-in engine, keeps the window its own random source, and refuses a third state', async () => {
    const engine = fixtureEngine();
    const result = await h.page.evaluate(async (bytes) => {
      const nativeRandom = crypto.getRandomValues;
      const ctx = new AudioContext({ sampleRate: 48_000 });
      await ctx.audioWorklet.addModule('/df/worklet.js');
      const wasmModule = await WebAssembly.compile(new Uint8Array(bytes));
      const start = () =>
        new Promise<unknown>((resolve) => {
          const node = new AudioWorkletNode(ctx, 'deepfilter-audio-processor', {
            channelCount: 1,
            channelCountMode: 'explicit',
            outputChannelCount: [1],
            processorOptions: { wasmModule, modelBytes: new Uint8Array([1, 2, 3]), suppressionLevel: 100 },
          });
          node.port.onmessage = (event) => resolve(event.data);
          setTimeout(() => resolve('silent'), 10_000);
        });
      const answers = [await start(), await start(), await start()];
      await ctx.close();
      return { answers, windowRandomKept: crypto.getRandomValues === nativeRandom };
    }, engine);
    expect(result.answers[0]).toEqual({ type: 'QUOVAL_READY', frameLength: 480, pooled: false });
    expect(result.answers[1]).toEqual({ type: 'QUOVAL_READY', frameLength: 480, pooled: false });
    expect(result.answers[2]).toEqual({ type: 'QUOVAL_INIT_FAILED', error: expect.stringContaining('DeepFilter model state budget exhausted') });
    expect(result.windowRandomKept).toBe(true);
  });
});
