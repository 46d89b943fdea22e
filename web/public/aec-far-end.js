// The echo probe's far ends: 10 s of 16-bit mono PCM at 48 kHz in a WAV container, longer than
// settle plus record so that they never run out.
import { SR, buildSignal, lcg } from './speech-signal.js';

const LENGTH = 10 * SR;
const clamp = (x) => Math.max(-1, Math.min(1, x));

/** Low-passed noise with a 220 Hz tone under it. */
export function noiseFarEnd() {
  const next = lcg(12345);
  const out = new Int16Array(LENGTH);
  let lp = 0;
  for (let i = 0; i < LENGTH; i++) {
    const w = (next() / 2 ** 31 - 1) * 0.5;
    lp = 0.8 * lp + 0.2 * w;
    out[i] = Math.trunc(clamp(lp + 0.25 * Math.sin((2 * Math.PI * 220 * i) / SR)) * 26000);
  }
  return out;
}

/** A second voice with its own pitch and formants, talking over itself half a word later. */
export function speechFarEnd() {
  const voice = buildSignal({ floorDb: -60, seed: 0x2f19b3, voiceScale: 1.37 });
  const shift = Math.round(0.45 * SR);
  const n = voice.length;
  const mix = new Float32Array(LENGTH);
  let peak = 0;
  for (let i = 0; i < LENGTH; i++) {
    mix[i] = voice[i % n] + voice[(((i - shift) % n) + n) % n];
    peak = Math.max(peak, Math.abs(mix[i]));
  }
  const scale = peak > 0 ? 0.7 / peak : 0;
  return Int16Array.from(mix, (x) => Math.trunc(clamp(x * scale) * 32767));
}

export function wavBytes(pcm) {
  const bytes = new Uint8Array(44 + 2 * pcm.length);
  const view = new DataView(bytes.buffer);
  const text = (at, s) => [...s].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
  text(0, 'RIFF');
  view.setUint32(4, 36 + 2 * pcm.length, true);
  text(8, 'WAVEfmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, SR, true);
  view.setUint32(28, 2 * SR, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  text(36, 'data');
  view.setUint32(40, 2 * pcm.length, true);
  pcm.forEach((sample, i) => view.setInt16(44 + 2 * i, sample, true));
  return bytes;
}
