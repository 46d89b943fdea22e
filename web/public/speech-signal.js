// The synthetic voice every audio bench measures against: six words, each a quiet fricative and a
// loud vowel, over a steady noise floor. No imports, so an offline harness can write the same
// signal into the file the fake microphone plays.
export const SR = 48000;
export const DURATION_S = 6;
export const WORDS = 6;
export const WORD_EVERY_S = 0.9;
export const FIRST_WORD_S = 0.3;
export const CONSONANT_S = 0.14;
export const VOWEL_S = 0.36;
export const CLICK_MS = 7;
export const CLICK_DB = -30;

/** The published Mulberry32 generator: uniform numbers in [0, 1). */
export function mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** The benches' linear congruential generator s ← (1664525·s + 1013904223) mod 2³²: each call
 * returns the next state; each bench scales it as its signal says. */
export function lcg(seed) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(1664525, s) + 1013904223) >>> 0;
    return s;
  };
}

function resonate(x, f, bw) {
  const r = Math.exp((-Math.PI * bw) / SR);
  const c = 2 * r * Math.cos((2 * Math.PI * f) / SR);
  const y = new Float32Array(x.length);
  let y1 = 0;
  let y2 = 0;
  for (let n = 0; n < x.length; n++) {
    const v = x[n] + c * y1 - r * r * y2;
    y[n] = v;
    y2 = y1;
    y1 = v;
  }
  return y;
}

function vowel(length, voiceScale) {
  const pulses = new Float32Array(length);
  let phase = 0;
  for (let i = 0; i < length; i++) {
    const f0 = voiceScale * (115 + 15 * Math.sin((2 * Math.PI * i) / (0.5 * SR)));
    phase += f0 / SR;
    if (phase >= 1) {
      phase -= 1;
      pulses[i] = 1;
    }
  }
  let v = resonate(pulses, 700 * voiceScale, 90);
  v = resonate(v, 1220 * voiceScale, 110);
  v = resonate(v, 2600 * voiceScale, 160);
  let peak = 0;
  for (const s of v) peak = Math.max(peak, Math.abs(s));
  const scale = peak > 0 ? 0.25 / peak : 0;
  for (let i = 0; i < length; i++) v[i] *= scale * Math.min(1, i / (0.008 * SR)) * Math.min(1, (length - i) / (0.03 * SR));
  return v;
}

export function buildSignal({ floorDb = -45, hum = false, seed = 0x5b7a1c, voiceScale = 1 } = {}) {
  const total = SR * DURATION_S;
  const out = new Float32Array(total);
  const rnd = mulberry32(seed);
  const floor = 10 ** (floorDb / 20);
  let pink = 0;
  for (let i = 0; i < total; i++) {
    const w = 2 * rnd() - 1;
    pink = 0.97 * pink + 0.03 * w;
    out[i] = pink * 12 * floor;
    if (hum) {
      const t = i / SR;
      out[i] += floor * 3 * (Math.sin(2 * Math.PI * 50 * t) + 0.4 * Math.sin(2 * Math.PI * 100 * t) + 0.2 * Math.sin(2 * Math.PI * 150 * t));
    }
  }
  const consonant = Math.round(CONSONANT_S * SR);
  const vowelLength = Math.round(VOWEL_S * SR);
  const spoken = vowel(vowelLength, voiceScale);
  for (let k = 0; k < WORDS; k++) {
    const start = Math.round(FIRST_WORD_S * SR) + Math.round(WORD_EVERY_S * SR) * k;
    let hp = 0;
    let prev = 0;
    for (let i = 0; i < consonant; i++) {
      const white = 2 * rnd() - 1;
      hp = 0.85 * (hp + white - prev);
      prev = white;
      const at = start + i;
      if (at >= total) continue;
      out[at] += hp * Math.min(1, i / (0.006 * SR)) * Math.min(1, (consonant - i) / (0.01 * SR)) * 0.05;
    }
    for (let i = 0; i < vowelLength; i++) {
      const at = start + consonant + i;
      if (at < total) out[at] += spoken[i];
    }
  }
  return out;
}

/** Adds one keyboard click: a sharp attack and a 1.5 ms decay, peaking at CLICK_DB. */
export function renderClick(out, atSample, rnd) {
  const a = 10 ** (CLICK_DB / 20);
  const length = Math.round((SR * CLICK_MS) / 1000);
  for (let i = 0; i < length && atSample + i < out.length; i++) out[atSample + i] += (2 * rnd() - 1) * a * Math.exp(-i / (0.0015 * SR)) * 3;
}
