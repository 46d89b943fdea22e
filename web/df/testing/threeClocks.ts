// A synthetic room for the echo stage: a near talker and a far talker on one true 48 kHz time
// line, a raw capture at its own rate, a browser-processed capture that lags the raw one, and far
// batches numbered by a playback clock that may run fast. Delivery follows a 10 ms tick.

import { EchoStage, type EchoStageReport } from '../echoStage';
import { noiseSource } from './signals';

export interface Scene {
  seconds: number;
  /** Near talker on the true time line. */
  near: Float32Array;
  /** What the far end says, on the true time line. */
  far: Float32Array;
  echoGain?: number;
  echoDelay?: number;
  /** The browser's gain on near speech at a true sample. */
  browserGain?: (t: number) => number;
  /** Processed position minus raw position of the same sound, at a processed position. */
  lag?: (p: number) => number;
  farPpm?: number;
  rawRate?: number;
  /** No far batches at all. */
  noFar?: boolean;
}

export interface Run {
  browser: Float32Array;
  out: Float32Array;
  flags: Uint8Array;
  /** Report after every lag search that did work. */
  searches: EchoStageReport[];
  report: EchoStageReport;
}

const BLOCK = 480;
const FAR_BATCH = 512;

function at(x: Float32Array, t: number): number {
  if (t < 0 || t >= x.length - 1) return 0;
  const i = Math.floor(t);
  const c = t - i;
  return x[i] * (1 - c) + x[i + 1] * c;
}

export function runScene(stage: EchoStage, scene: Scene, onTick?: (tick: number, stage: EchoStage) => void): Run {
  const total = Math.round(scene.seconds * 48_000);
  const ticks = Math.floor(total / BLOCK);
  const gain = scene.echoGain ?? 0.5;
  const delay = scene.echoDelay ?? 2400;
  const rawRate = scene.rawRate ?? 48_000;
  const ppm = (scene.farPpm ?? 0) * 1e-6;
  const lag = scene.lag ?? (() => 200);
  const browserGain = scene.browserGain ?? (() => 1);
  const hiss = noiseSource(99);
  const rawHiss = noiseSource(77);
  const echo = (t: number) => gain * at(scene.far, t - delay);
  const browserAt = (t: number) => at(scene.near, t) * browserGain(Math.floor(t)) + 1e-4 * hiss();
  const browser = new Float32Array(ticks * BLOCK);
  const out = new Float32Array(EchoStage.maxOut(ticks * BLOCK));
  const flags = new Uint8Array(ticks);
  const searches: EchoStageReport[] = [];
  const rawFrame = Math.round(rawRate / 100);
  let rawNext = 0;
  let farNext = 0;
  let written = 0;
  const block = new Float32Array(BLOCK);
  const blockFlags = new Uint8Array(4);
  for (let k = 0; k < ticks; k += 1) {
    const now = (k + 1) * 10;
    const trueNow = (k + 1) * BLOCK;
    while (((rawNext + rawFrame) * 48_000) / rawRate <= trueNow) {
      const samples = new Float32Array(rawFrame);
      for (let j = 0; j < rawFrame; j += 1) {
        const t = ((rawNext + j) * 48_000) / rawRate;
        samples[j] = at(scene.near, t) + echo(t) + 1e-4 * rawHiss();
      }
      stage.pushRaw(samples, rawRate, (rawNext * 1e6) / rawRate, now);
      rawNext += rawFrame;
    }
    while (!scene.noFar && (farNext + FAR_BATCH) / (1 + ppm) <= trueNow) {
      const samples = new Float32Array(FAR_BATCH);
      let any = false;
      for (let j = 0; j < FAR_BATCH; j += 1) {
        samples[j] = at(scene.far, (farNext + j) / (1 + ppm));
        if (samples[j] !== 0) any = true;
      }
      stage.pushFar(farNext, FAR_BATCH, any ? samples : null, now);
      farNext += FAR_BATCH;
    }
    for (let i = 0; i < BLOCK; i += 1) {
      const p = k * BLOCK + i;
      block[i] = browserAt(p - lag(p));
    }
    browser.set(block, k * BLOCK);
    const n = stage.process(block, 0, now, out.subarray(written), blockFlags);
    flags[k] = blockFlags[0];
    written += n;
    if (k % 25 === 24) {
      if (stage.lagStep()) searches.push(stage.report());
      stage.driftStep();
    }
    onTick?.(k, stage);
  }
  return { browser, out: out.subarray(0, written), flags, searches, report: stage.report() };
}

/** Noise bursts shaped like syllables with pauses between them (a seed-dependent 3 to 5 a second), within the spans in seconds. */
export function talker(seconds: number, rms: number, seed: number, spans: [number, number][]): Float32Array {
  const length = Math.round(seconds * 48_000);
  const next = noiseSource(seed);
  const out = new Float32Array(length);
  const syllables = 3 + (seed % 5) * 0.45;
  for (let i = 0; i < length; i += 1) {
    const s = i / 48_000;
    const on = spans.some(([from, to]) => s >= from && s < to);
    const envelope = Math.max(0, Math.sin(2 * Math.PI * syllables * s));
    const v = next() * Math.sqrt(3) * rms * envelope;
    out[i] = on ? v : 0;
  }
  return out;
}
