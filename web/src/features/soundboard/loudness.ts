// Integrated loudness of a played segment (K-weighted, gated 400 ms blocks every 100 ms) and the
// gain that brings it to −20 LUFS without boosting past a limit or pushing the peak over −1 dBFS.
export interface Biquad {
  b0: number;
  b1: number;
  b2: number;
  a1: number;
  a2: number;
}

const TARGET_LUFS = -20;
const PEAK_CEILING_DB = -1;
const ABSOLUTE_GATE = -70;
const RELATIVE_GATE = -10;
const BLOCK_HOPS = 4;
export const UPLOAD_BOOST_DB = 15;
export const BUILTIN_BOOST_DB = 60;

/** The two K-weighting stages (the high shelf, then the high pass) designed for `sampleRate`. */
export function kWeighting(sampleRate: number): [Biquad, Biquad] {
  const shelfK = Math.tan((Math.PI * 1681.974450955533) / sampleRate);
  const shelfQ = 0.7071752369554196;
  const vh = 10 ** (3.999843853973347 / 20);
  const vb = vh ** 0.4996667741545416;
  const shelfA0 = 1 + shelfK / shelfQ + shelfK * shelfK;
  const shelf: Biquad = {
    b0: (vh + (vb * shelfK) / shelfQ + shelfK * shelfK) / shelfA0,
    b1: (2 * (shelfK * shelfK - vh)) / shelfA0,
    b2: (vh - (vb * shelfK) / shelfQ + shelfK * shelfK) / shelfA0,
    a1: (2 * (shelfK * shelfK - 1)) / shelfA0,
    a2: (1 - shelfK / shelfQ + shelfK * shelfK) / shelfA0,
  };
  const passK = Math.tan((Math.PI * 38.13547087602444) / sampleRate);
  const passQ = 0.5003270373238773;
  const passA0 = 1 + passK / passQ + passK * passK;
  const pass: Biquad = { b0: 1, b1: -2, b2: 1, a1: (2 * (passK * passK - 1)) / passA0, a2: (1 - passK / passQ + passK * passK) / passA0 };
  return [shelf, pass];
}

/** Squared K-weighted samples of one channel, summed per hop of `hop` samples (the last hop may be short). */
function hopEnergies(samples: Float32Array, from: number, to: number, hop: number, [s, p]: [Biquad, Biquad], into: Float64Array): void {
  const { b0: sb0, b1: sb1, b2: sb2, a1: sa1, a2: sa2 } = s;
  const { b0: pb0, b1: pb1, b2: pb2, a1: pa1, a2: pa2 } = p;
  let sx1 = 0, sx2 = 0, sy1 = 0, sy2 = 0, py1 = 0, py2 = 0;
  for (let index = 0, at = from; at < to; index++, at += hop) {
    const stop = Math.min(to, at + hop);
    let sum = 0;
    for (let i = at; i < stop; i++) {
      const x = samples[i];
      const y = sb0 * x + sb1 * sx1 + sb2 * sx2 - sa1 * sy1 - sa2 * sy2;
      sx2 = sx1;
      sx1 = x;
      const z = pb0 * y + pb1 * sy1 + pb2 * sy2 - pa1 * py1 - pa2 * py2;
      sy2 = sy1;
      sy1 = y;
      py2 = py1;
      py1 = z;
      sum += z * z;
    }
    into[index] += sum;
  }
}

const lufs = (meanSquare: number) => -0.691 + 10 * Math.log10(meanSquare);

/** Integrated loudness in LUFS of `[from, to)` over every channel; −Infinity for silence. */
export function integratedLoudness(channels: readonly Float32Array[], sampleRate: number, from = 0, to = channels[0]?.length ?? 0): number {
  const length = Math.max(0, to - from);
  if (channels.length === 0 || length === 0) return -Infinity;
  const filters = kWeighting(sampleRate);
  const hop = Math.round(sampleRate / 10);
  const hops = new Float64Array(Math.ceil(length / hop) + 1);
  for (const channel of channels) hopEnergies(channel, from, to, hop, filters, hops);
  if (length < hop * BLOCK_HOPS) {
    let total = 0;
    for (const energy of hops) total += energy;
    const whole = lufs(total / length);
    return whole > ABSOLUTE_GATE ? whole : -Infinity;
  }
  const blockCount = Math.floor(length / hop) - BLOCK_HOPS + 1;
  const blocks = new Float64Array(blockCount);
  const blockLength = hop * BLOCK_HOPS;
  for (let j = 0; j < blockCount; j++) blocks[j] = (hops[j] + hops[j + 1] + hops[j + 2] + hops[j + 3]) / blockLength;
  const gatedMean = (threshold: number): number => {
    let sum = 0;
    let count = 0;
    for (const block of blocks) {
      if (lufs(block) <= threshold) continue;
      sum += block;
      count++;
    }
    return count === 0 ? 0 : sum / count;
  };
  const absolute = gatedMean(ABSOLUTE_GATE);
  if (absolute === 0) return -Infinity;
  const kept = gatedMean(lufs(absolute) + RELATIVE_GATE);
  return kept === 0 ? -Infinity : lufs(kept);
}

/** The largest absolute sample of `[from, to)`. */
export function peakOf(channels: readonly Float32Array[], from = 0, to = channels[0]?.length ?? 0): number {
  let peak = 0;
  for (const channel of channels) for (let i = from; i < to; i++) peak = Math.max(peak, Math.abs(channel[i]));
  return peak;
}

export function normalisationGain(loudness: number, peak: number, boostDb: number): number {
  if (!Number.isFinite(loudness) || !(peak > 0)) return 1;
  return Math.min(10 ** ((TARGET_LUFS - loudness) / 20), 10 ** (boostDb / 20), 10 ** (PEAK_CEILING_DB / 20) / peak);
}
