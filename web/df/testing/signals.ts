// Synthetic 48 kHz signals for the processing cores' tests and benchmarks.

export const RATE = 48_000;
export const ms = (n: number) => Math.round((RATE * n) / 1000);

/** A repeatable generator in -1..1. */
export function noiseSource(seed = 1): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 31 - 1;
  };
}

export function tone(length: number, amplitude: number, hz: number, phase = 0): Float32Array {
  const out = new Float32Array(length);
  for (let i = 0; i < length; i += 1) out[i] = amplitude * Math.sin((2 * Math.PI * hz * (i + phase)) / RATE);
  return out;
}

export function noise(length: number, rms: number, seed = 1): Float32Array {
  const next = noiseSource(seed);
  const out = new Float32Array(length);
  // Uniform noise in -a..a has RMS a / sqrt(3).
  for (let i = 0; i < length; i += 1) out[i] = next() * rms * Math.sqrt(3);
  return out;
}

/** A voiced vowel: harmonics of a 150 Hz pitch falling off as 1/k up to 4 kHz, at the given RMS. */
export function vowel(length: number, rms: number, pitch = 150): Float32Array {
  const out = new Float32Array(length);
  let power = 0;
  for (let k = 1; k * pitch < 4000; k += 1) power += 0.5 / (k * k);
  const scale = rms / Math.sqrt(power);
  for (let i = 0; i < length; i += 1) {
    let v = 0;
    for (let k = 1; k * pitch < 4000; k += 1) v += Math.sin((2 * Math.PI * k * pitch * i) / RATE) / k;
    out[i] = v * scale;
  }
  return out;
}

export function concat(...parts: Float32Array[]): Float32Array {
  const out = new Float32Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

export function mix(a: Float32Array, b: Float32Array): Float32Array {
  const out = new Float32Array(Math.max(a.length, b.length));
  for (let i = 0; i < out.length; i += 1) out[i] = (a[i] ?? 0) + (b[i] ?? 0);
  return out;
}

/** Runs a block processor over a signal cut into blocks of the given length. */
export function inBlocks(signal: Float32Array, block: number, run: (input: Float32Array, output: Float32Array) => void): Float32Array {
  const out = new Float32Array(signal.length);
  for (let at = 0; at < signal.length; at += block) {
    const input = signal.slice(at, Math.min(signal.length, at + block));
    const output = new Float32Array(input.length);
    run(input, output);
    out.set(output, at);
  }
  return out;
}
