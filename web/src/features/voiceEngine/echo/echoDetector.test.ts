import { describe, expect, it } from 'vitest';
import { EchoDetector } from './echoDetector';

const RATE = 4000;

/** Far speech at 4 kHz: noise in syllables with pauses. */
function farSpeech(seconds: number, seed = 1): Float32Array {
  let state = seed;
  const out = new Float32Array(seconds * RATE);
  for (let i = 0; i < out.length; i += 1) {
    state = (state * 1664525 + 1013904223) >>> 0;
    out[i] = (state / 2 ** 31 - 1) * 0.1 * Math.max(0, Math.sin((2 * Math.PI * 3 * i) / RATE));
  }
  return out;
}

/** Feeds batches of 1024 as the echo watch posts them; the first echo heard and the batch it came in. */
function listen(far: Float32Array, near: Float32Array) {
  const detector = new EchoDetector(RATE);
  for (let at = 0; at + 1024 <= far.length; at += 1024) {
    const heard = detector.push({ far: far.slice(at, at + 1024), near: near.slice(at, at + 1024) });
    if (heard) return { heard, batch: at / 1024, detector };
  }
  return { heard: null, batch: -1, detector };
}

describe('EchoDetector', () => {
  it('hears a delayed, attenuated copy of far speech in the microphone', () => {
    const far = farSpeech(20);
    const near = new Float32Array(far.length);
    // 60 ms late, 26 dB down, over room noise.
    let state = 5;
    for (let i = 0; i < near.length; i += 1) {
      state = (state * 1664525 + 1013904223) >>> 0;
      near[i] = (i >= 240 ? 0.05 * far[i - 240] : 0) + (state / 2 ** 31 - 1) * 1e-3;
    }
    const { heard } = listen(far, near);
    expect(heard).not.toBeNull();
    expect(heard?.delayMs).toBeCloseTo(60, 0);
    expect(heard?.db).toBeCloseTo(-26, 0);
  });

  it('hears nothing when the microphone carries only the near talker', () => {
    expect(listen(farSpeech(20, 1), farSpeech(20, 9)).heard).toBeNull();
  });

  it('drops batches of the wrong shape and cleans non-finite samples', () => {
    const detector = new EchoDetector(RATE);
    for (const message of [null, 'stop', { far: new Float32Array(4), near: new Float32Array(5) }, { far: [1], near: [1] }]) {
      expect(detector.push(message)).toBeNull();
    }
    expect(detector.malformed).toBe(4);
    expect(detector.push({ far: new Float32Array(1024).fill(Number.NaN), near: new Float32Array(1024).fill(Infinity) })).toBeNull();
    expect(detector.malformed).toBe(4);
  });
});
