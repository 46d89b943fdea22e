// The echo tests' room and their measure of how far a compiled output is from its reference.

import { noiseSource, RATE } from './signals';
import { talker } from './threeClocks';

/** Difference energy against the reference's energy, in dB. */
export function errorDb(got: ArrayLike<number>, reference: ArrayLike<number>): number {
  let diff = 0;
  let power = 0;
  for (let i = 0; i < reference.length; i += 1) {
    diff += (got[i] - reference[i]) ** 2;
    power += reference[i] ** 2;
  }
  return 10 * Math.log10(diff / power);
}

// A room: the far talker heard through a decaying echo path of 40 ms, a near talker in double
// talk, the far end falling silent long enough for the idle path, then the echo path moving.
export function room(seconds: number): { near: Float32Array; far: Float32Array } {
  const far = talker(seconds, 0.1, 2, [[0, 4], [6, seconds]]);
  const talk = talker(seconds, 0.03, 1, [[3, 5], [8, 9]]);
  const next = noiseSource(5);
  const path = Float32Array.from({ length: 1920 }, (_, i) => next() * Math.exp(-i / 300) * 0.3);
  const near = new Float32Array(far.length);
  for (let t = 0; t < far.length; t += 1) {
    let echo = 0;
    const moved = t > 7 * RATE ? 37 : 0;
    for (let i = 0; i < path.length; i += 8) if (t - i - moved >= 0) echo += path[i] * far[t - i - moved];
    near[t] = echo + talk[t] + 1e-4 * next();
  }
  return { near, far };
}
