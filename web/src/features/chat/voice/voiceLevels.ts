// Levels of a recording: the peak of the latest samples in decibels mapped to 0..1, and the points
// of the stored waveform, at most 256, each the largest level of its span.
import { сжатьВолну } from '../../../shared/messages';

const FLOOR_DB = -48;
const POINTS_MAX = 256;

export function levelOf(samples: ArrayLike<number>): number {
  let peak = 0;
  for (let i = 0; i < samples.length; i += 1) peak = Math.max(peak, Math.abs(samples[i]));
  const db = 20 * Math.log10(Math.max(peak, 1e-6));
  return Math.min(1, Math.max(0, (db - FLOOR_DB) / -FLOOR_DB));
}

export function waveformPoints(levels: readonly number[]): Uint8Array {
  const bytes = levels.map((level) => Math.round(Math.min(1, Math.max(0, level)) * 255));
  return Uint8Array.from(bytes.length <= POINTS_MAX ? bytes : сжатьВолну(bytes, POINTS_MAX));
}
