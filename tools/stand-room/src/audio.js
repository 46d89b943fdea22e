// What the room hears on a track: the level and the dominant frequency of its last 4096 samples.
const WINDOW = 4096;

export function createAnalyser() {
  const ring = new Float32Array(WINDOW);
  let written = 0;
  let sampleRate = 48000;
  return {
    push({ samples, sampleRate: rate, channelCount }) {
      sampleRate = rate;
      for (let i = 0; i < samples.length; i += channelCount) {
        ring[written % WINDOW] = samples[i] / 32768;
        written += 1;
      }
    },
    get frames() {
      return written;
    },
    // dBFS of the last 100 ms; -Infinity is reported as null so the state stays valid JSON.
    level() {
      const n = Math.min(written, Math.round(sampleRate / 10), WINDOW);
      if (n === 0) return null;
      let sum = 0;
      for (let k = 1; k <= n; k += 1) {
        const v = ring[(written - k) % WINDOW];
        sum += v * v;
      }
      const db = 10 * Math.log10(sum / n);
      return Number.isFinite(db) ? Math.round(db * 10) / 10 : null;
    },
    dominantHz() {
      if (written < WINDOW) return null;
      const re = new Float64Array(WINDOW);
      const im = new Float64Array(WINDOW);
      for (let k = 0; k < WINDOW; k += 1) {
        const hann = 0.5 - 0.5 * Math.cos((2 * Math.PI * k) / (WINDOW - 1));
        re[k] = ring[(written + k) % WINDOW] * hann;
      }
      fft(re, im);
      let best = 1;
      let bestPower = 0;
      const power = (b) => re[b] * re[b] + im[b] * im[b];
      for (let b = 1; b < WINDOW / 2; b += 1) {
        if (power(b) > bestPower) {
          bestPower = power(b);
          best = b;
        }
      }
      if (bestPower < 1e-6) return null;
      // Parabolic interpolation between neighbouring bins (on log power) refines the 11.7 Hz bin.
      const [a, b, c] = [best - 1, best, best + 1].map((x) => Math.log(power(x) + 1e-30));
      const shift = (a - c) / (2 * (a - 2 * b + c) || 1);
      return Math.round(((best + shift) * sampleRate) / WINDOW);
    },
  };
}

function fft(re, im) {
  const n = re.length;
  for (let i = 1, j = 0; i < n; i += 1) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      [re[i], re[j]] = [re[j], re[i]];
      [im[i], im[j]] = [im[j], im[i]];
    }
  }
  for (let len = 2; len <= n; len <<= 1) {
    const angle = (-2 * Math.PI) / len;
    for (let i = 0; i < n; i += len) {
      for (let k = 0; k < len / 2; k += 1) {
        const wr = Math.cos(angle * k);
        const wi = Math.sin(angle * k);
        const xr = re[i + k + len / 2] * wr - im[i + k + len / 2] * wi;
        const xi = re[i + k + len / 2] * wi + im[i + k + len / 2] * wr;
        re[i + k + len / 2] = re[i + k] - xr;
        im[i + k + len / 2] = im[i + k] - xi;
        re[i + k] += xr;
        im[i + k] += xi;
      }
    }
  }
}
