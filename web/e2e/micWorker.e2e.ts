// The microphone worker path on Chromium's fake microphone: the breakout box feeds the worker, the
// worker feeds the generated track, and the local media room hears the file's tone; the graph
// path is heard the same way, and a graph restart that hangs ends silent on the page's clock. The
// processors and the room client are bundled for the page here, as the voice engine's chunk will
// carry them.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pcmWav } from '../../tools/sfx/pcmWav.mjs';
import { buildDefines } from '../buildDefines';
import { rnnoiseAssets } from '../rnnoiseAssets';
import { fakeMicrophoneFlags } from './callStand';
import { useHarness } from './harness';
import { roomAdmin, roomParticipant, startStandRoom, type StandRoom } from './standRoom';

const scratch = mkdtempSync(join(tmpdir(), 'quorin-mic-worker-'));
const WAV = join(scratch, 'tone.wav');
// 440 Hz at -10 dBFS, looped by the fake capture.
writeFileSync(WAV, pcmWav(48_000, 480_000, (i) => Math.sin((2 * Math.PI * 440 * i) / 48_000) * 0.3 * 32767));
const ROOM = 'mic-worker';

const h = useHarness(fakeMicrophoneFlags(WAV));

let room: StandRoom;
const bundle = join(scratch, 'bundle');

beforeAll(async () => {
  room = await startStandRoom();
  await build({
    configFile: false,
    root: resolve(import.meta.dirname, '..'),
    logLevel: 'silent',
    plugins: [rnnoiseAssets()],
    // The voice engine's settings come through the store: its service client reads the build's
    // names, and its libraries ask for the mode, which only an application build fills in.
    define: { ...buildDefines(), 'process.env.NODE_ENV': JSON.stringify('production') },
    worker: { format: 'es' },
    build: {
      outDir: bundle,
      emptyOutDir: true,
      minify: false,
      target: 'chrome102',
      lib: {
        entry: { 'mic-processing': resolve(import.meta.dirname, '../src/features/voiceEngine/processing/index.ts'), room: resolve(import.meta.dirname, '../node_modules/livekit-client/dist/livekit-client.esm.mjs') },
        formats: ['es'],
      },
    },
  });
  await h.context.route('**/mic-test/**', (route) => {
    const name = new URL(route.request().url()).pathname.replace('/mic-test/', '');
    // The page's policy runs same-origin script files only: a small module hands the bundle over.
    const body =
      name === 'expose.js'
        ? "import * as p from './mic-processing.js'; import * as r from './room.js'; window.__micProcessing = p; window.__room = r;"
        : readFileSync(join(bundle, name));
    return route.fulfill({ body, contentType: 'text/javascript' });
  });
  // The worker file keeps the product's address, "/assets/micWorker-*.js".
  await h.context.route('**/assets/micWorker-*.js', (route) =>
    route.fulfill({ body: readFileSync(join(bundle, new URL(route.request().url()).pathname)), contentType: 'text/javascript' }),
  );
}, 120_000);

afterAll(() => {
  room?.process.kill();
  rmSync(scratch, { recursive: true, force: true });
});

const token = async (identity: string) => (await roomAdmin<{ token: string }>(room, '/token', { identity, room: ROOM, canPublish: true, canSubscribe: true })).token;

async function openPage() {
  await h.page.goto(`${h.service.origin}/offline.html`);
  await h.page.addScriptTag({ url: '/mic-test/expose.js', type: 'module' });
  await h.page.waitForFunction(() => '__micProcessing' in window && '__room' in window);
}

const heard = (identity: string) =>
  expect
    .poll(async () => (await roomParticipant(room, ROOM, identity))?.tracks.find((t) => t.source === 'microphone')?.dominantHz ?? null, { timeout: 30_000, interval: 1000 })
    .toBeCloseTo(440, -1);

describe('the microphone worker path in Chromium', () => {
  it('publishes the box path and the graph path to the media room, which hears the tone; the worker reports every 500 ms', async () => {
    await openPage();
    const [boxToken, graphToken] = await Promise.all([token('box'), token('graph')]);
    const result = await h.page.evaluate(
      async ({ ws, boxToken, graphToken }) => {
        // eslint-disable-next-line @typescript-eslint/no-explicit-any
        const { __micProcessing: p, __room: lk } = window as any;
        const capture = await navigator.mediaDevices.getUserMedia({ audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false } });
        const ctx = new AudioContext({ sampleRate: 48_000 });
        // Chromium's fake device captures at 44.1 kHz; a 48 kHz context gives the box a 48 kHz capture.
        const at48 = ctx.createMediaStreamDestination();
        ctx.createMediaStreamSource(capture).connect(at48);
        const raw = at48.stream.getAudioTracks()[0];
        const publish = async (track: MediaStreamTrack, jwt: string) => {
          const r = new lk.Room();
          await r.connect(ws, jwt);
          await r.localParticipant.publishTrack(track, { source: lk.Track.Source.Microphone, dtx: false });
          return r;
        };
        const box = new p.BoxMicProcessor({ denoise: false });
        const stalls: string[] = [];
        box.onStalled = (reason: string) => stalls.push(reason);
        const boxed = await box.init({ track: raw.clone() });
        await publish(boxed, boxToken);
        const graph = new p.MicBoostProcessor();
        await publish(await graph.init({ track: raw.clone(), audioContext: ctx }), graphToken);
        const before = box.stats().reports;
        const start = performance.now();
        await new Promise((r) => setTimeout(r, 3000));
        const elapsedMs = performance.now() - start;
        const denoised = new p.BoxMicProcessor({ denoise: true });
        const denoisedTrack = await denoised.init({ track: raw.clone() });
        return { reports: box.stats().reports - before, elapsedMs, alive: box.isAlive(), stalls, rnnoiseBox: denoised.name, rnnoiseLive: denoisedTrack.readyState === 'live' && denoised.isAlive() };
      },
      { ws: room.ws, boxToken, graphToken },
    );
    // One report per 500 ms of the wait the page measured (a loaded machine stretches it), give or take the edges.
    expect(result.reports).toBeGreaterThanOrEqual(3);
    expect(result.reports).toBeLessThanOrEqual(Math.ceil(result.elapsedMs / 500) + 1);
    expect(result).toMatchObject({ alive: true, stalls: [], rnnoiseBox: 'rnnoise-box', rnnoiseLive: true });
    await heard('box');
    await heard('graph');
  });

  it('the fake 44.1 kHz capture is resampled on the box path without the echo stage, and refused "sampleRate 44100" with it', async () => {
    await openPage();
    const result = await h.page.evaluate(async () => {
      // eslint-disable-next-line @typescript-eslint/no-explicit-any
      const p = (window as any).__micProcessing;
      // Without the browser's processing the fake device captures at 44.1 kHz.
      const capture = await navigator.mediaDevices.getUserMedia({ audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false } });
      const raw = capture.getAudioTracks()[0];
      const rate = raw.getSettings().sampleRate;
      const plain = new p.BoxMicProcessor({ denoise: false });
      const out = await plain.init({ track: raw.clone() });
      const plainLive = out.readyState === 'live' && plain.isAlive();
      plain.destroy();
      // The echo stage runs on a capture that reports echo cancellation; this one says so at 44.1 kHz.
      const claimed = raw.clone();
      const settings = claimed.getSettings.bind(claimed);
      claimed.getSettings = () => ({ ...settings(), echoCancellation: true });
      const echo = new p.BoxMicProcessor({ denoise: false, эхо: true });
      const refusal = await echo.init({ track: claimed }).then(
        () => null,
        (error: Error) => error.message,
      );
      return { rate, plainLive, refusal };
    });
    expect(result).toEqual({ rate: 44_100, plainLive: true, refusal: 'sampleRate 44100' });
  });

  it('a graph restart hanging 20 s leaves a silent clone and calls onRestartFailed', async () => {
    await openPage();
    await h.page.evaluate(async () => {
      // eslint-disable-next-line @typescript-eslint/no-explicit-any
      const w = window as any;
      const capture = await navigator.mediaDevices.getUserMedia({ audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false } });
      w.__raw = capture.getAudioTracks()[0];
      w.__boost = new w.__micProcessing.MicBoostProcessor();
      w.__failed = [];
      w.__boost.onRestartFailed = (track: MediaStreamTrack) => w.__failed.push(track.id);
      await w.__boost.init({ track: w.__raw.clone(), audioContext: new AudioContext({ sampleRate: 48_000 }) });
    });
    await h.page.clock.install();
    await h.page.evaluate(() => {
      // eslint-disable-next-line @typescript-eslint/no-explicit-any
      const w = window as any;
      // The restart's new context never loads its worklets: the build hangs.
      AudioWorklet.prototype.addModule = () => new Promise(() => undefined);
      w.__next = w.__raw.clone();
      w.__restart = w.__boost.restart({ track: w.__next, audioContext: new AudioContext({ sampleRate: 48_000 }) });
    });
    await h.page.clock.runFor(19_000);
    // eslint-disable-next-line @typescript-eslint/no-explicit-any
    expect(await h.page.evaluate(() => (window as any).__failed.length)).toBe(0);
    await h.page.clock.runFor(1_000);
    const result = await h.page.evaluate(async () => {
      // eslint-disable-next-line @typescript-eslint/no-explicit-any
      const w = window as any;
      const silent: MediaStreamTrack = await w.__restart;
      return { failed: w.__failed, next: w.__next.id, silentIsClone: silent.id !== w.__next.id, silentEnabled: silent.enabled, nextEnabled: w.__next.enabled, alive: w.__boost.isAlive() };
    });
    expect(result).toEqual({ failed: [result.next], next: result.next, silentIsClone: true, silentEnabled: false, nextEnabled: false, alive: false });
  });

  it('switching suppressors live never puts the raw capture on the sender: a disabled clone, then the processed track', async () => {
    await openPage();
    const result = await h.page.evaluate(async () => {
      // eslint-disable-next-line @typescript-eslint/no-explicit-any
      const p = (window as any).__micProcessing;
      const carried: { id: string; enabled: boolean }[] = [];
      const replace = RTCRtpSender.prototype.replaceTrack;
      RTCRtpSender.prototype.replaceTrack = function (track: MediaStreamTrack | null) {
        if (track) carried.push({ id: track.id, enabled: track.enabled });
        return replace.call(this, track);
      };
      const capture = await navigator.mediaDevices.getUserMedia({ audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false } });
      const ctx = new AudioContext({ sampleRate: 48_000 });
      const at48 = ctx.createMediaStreamDestination();
      ctx.createMediaStreamSource(capture).connect(at48);
      const source = at48.stream.getAudioTracks()[0];
      const pc = new RTCPeerConnection();
      const first = source.clone();
      first.enabled = false;
      const sender = pc.addTrack(first, new MediaStream([first]));
      const make = (kind: string, path: string) =>
        path === 'box' ? new p.BoxMicProcessor({ denoise: kind !== 'boost' }) : kind === 'boost' ? new p.MicBoostProcessor() : new p.RnnoiseProcessor();
      const raws: string[] = [];
      const processed: string[] = [];
      const kinds: string[] = [];
      for (const kind of ['rnnoise', 'boost', 'rnnoise']) {
        const raw = source.clone();
        raws.push(raw.id);
        const got = await p.собратьТракт(kind, { track: raw, audioContext: ctx, sender, boxUsable: true, make, refuseDeepFilter: () => undefined, isCurrent: () => true });
        processed.push(got.processor.processedTrack.id);
        kinds.push(`${got.kind}/${got.path}`);
      }
      return { carried, raws, processed, kinds };
    });
    expect(result.kinds).toEqual(['rnnoise/box', 'boost/box', 'rnnoise/box']);
    expect(result.carried.some((c) => result.raws.includes(c.id))).toBe(false);
    // Each switch: a silent clone first, then that switch's processed track.
    expect(result.carried.map((c, i) => (i % 2 === 0 ? c.enabled : c.id === result.processed[(i - 1) / 2]))).toEqual([false, true, false, true, false, true]);
  });
});
