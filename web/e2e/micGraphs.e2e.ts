// The microphone's graph processors on Chromium's fake microphone: the boost graph lifts a
// -20 dBFS tone by its boost, the RNNoise graph builds and hears the model's "QUOVAL_READY", and a
// 44.1 kHz context is refused. The processors are bundled for the page here, as the voice engine's
// chunk will carry them.
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';
import { beforeAll, describe, expect, it } from 'vitest';
import { pcmWav } from '../../tools/sfx/pcmWav.mjs';
import { buildDefines } from '../buildDefines';
import { rnnoiseAssets } from '../rnnoiseAssets';
import { useHarness } from './harness';

const scratch = mkdtempSync(join(tmpdir(), 'quorin-mic-graphs-'));
const WAV = join(scratch, 'tone.wav');
// -20 dBFS RMS at 440 Hz, looped by the fake capture.
writeFileSync(WAV, pcmWav(48_000, 480_000, (i) => Math.sin((2 * Math.PI * 440 * i) / 48_000) * 0.1 * Math.SQRT2 * 32767));

const h = useHarness([
  '--use-fake-ui-for-media-stream',
  '--use-fake-device-for-media-stream',
  `--use-file-for-fake-audio-capture=${WAV}`,
  '--autoplay-policy=no-user-gesture-required',
]);

const bundle = join(scratch, 'bundle');
beforeAll(async () => {
  await build({
    configFile: false,
    root: resolve(import.meta.dirname, '..'),
    logLevel: 'silent',
    plugins: [rnnoiseAssets()],
    // The voice engine's settings come through the store: its service client reads the build's
    // names, and its libraries ask for the mode, which only an application build fills in.
    define: { ...buildDefines(), 'process.env.NODE_ENV': JSON.stringify('production') },
    build: {
      outDir: bundle,
      emptyOutDir: true,
      minify: false,
      target: 'chrome102',
      lib: { entry: resolve(import.meta.dirname, '../src/features/voiceEngine/processing/index.ts'), formats: ['es'], fileName: 'mic-processing' },
    },
  });
  await h.context.route('**/mic-test/**', (route) => {
    const name = new URL(route.request().url()).pathname.replace('/mic-test/', '');
    // The page's policy runs same-origin script files only: a small module hands the bundle over.
    const body = name === 'expose.js' ? "import * as p from './mic-processing.js'; window.__micProcessing = p;" : readFileSync(join(bundle, name));
    return route.fulfill({ body, contentType: 'text/javascript' });
  });
}, 120_000);

describe('microphone graphs in Chromium', () => {
  it('boosts, builds the RNNoise model graph, and refuses a 44.1 kHz context', async () => {
    await h.page.goto(`${h.service.origin}/offline.html`);
    await h.page.addScriptTag({ url: '/mic-test/expose.js', type: 'module' });
    await h.page.waitForFunction(() => '__micProcessing' in window);
    const result = await h.page.evaluate(async () => {
      // eslint-disable-next-line @typescript-eslint/no-explicit-any
      const processing = (window as any).__micProcessing;
      const capture = await navigator.mediaDevices.getUserMedia({ audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false } });
      const track = capture.getAudioTracks()[0];
      const ctx = new AudioContext({ sampleRate: 48_000 });
      const levelOf = async (processed: MediaStreamTrack) => {
        const analyser = ctx.createAnalyser();
        analyser.fftSize = 8192;
        ctx.createMediaStreamSource(new MediaStream([processed])).connect(analyser);
        await new Promise((r) => setTimeout(r, 1500));
        const data = new Float32Array(analyser.fftSize);
        analyser.getFloatTimeDomainData(data);
        return 10 * Math.log10(data.reduce((s, v) => s + v * v, 0) / data.length);
      };
      const boost = new processing.MicBoostProcessor();
      boost.setBoost(4);
      const boosted = await boost.init({ track: track.clone(), audioContext: ctx });
      const boostedDb = await levelOf(boosted);
      const alive = boost.isAlive();
      boost.destroy();
      const rnnoise = new processing.RnnoiseProcessor();
      const denoised = await rnnoise.init({ track: track.clone(), audioContext: ctx });
      const denoisedLive = denoised.readyState === 'live' && rnnoise.isAlive();
      rnnoise.destroy();
      const refusal = await new processing.RnnoiseProcessor()
        .init({ track: track.clone(), audioContext: new AudioContext({ sampleRate: 44_100 }) })
        .then(() => 'built', (e: Error) => `${e.name}: ${e.message}`);
      return { boostedDb, alive, denoisedLive, refusal };
    });
    expect(result.alive).toBe(true);
    expect(result.boostedDb).toBeGreaterThan(-9.5);
    expect(result.boostedDb).toBeLessThan(-6.5);
    expect(result.denoisedLive).toBe(true);
    expect(result.refusal).toBe('NotSupportedError: Noise model requires a 48 kHz AudioContext');
  });
});
