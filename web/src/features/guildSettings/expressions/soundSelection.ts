// The clip chosen inside a sound file: 200 ms to 5.2 s, moved by its edges in steps of 10 ms, and
// the cut of the file that is uploaded with its start counted inside the cut.
import { SOUNDBOARD_LIMITS } from '../../../shared/limits';
import { sliceMp3, sliceOgg, type SoundProbe } from '../../../shared/audio/soundTools';

const { playMinMs: MIN, playMaxMs: MAX } = SOUNDBOARD_LIMITS;
export const SELECTION_STEP_MS = 10;

export interface Selection {
  startMs: number;
  endMs: number;
}

export const firstSelection = (lengthMs: number): Selection => ({ startMs: 0, endMs: Math.min(MAX, lengthMs) });
export const selectionFits = ({ startMs, endMs }: Selection): boolean => endMs - startMs >= MIN && endMs - startMs <= MAX;
const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The start moved: the end follows when the clip would grow past 5.2 s or shrink under 0.2 s. */
export function moveStart(selection: Selection, startMs: number, lengthMs: number): Selection {
  const start = clamp(startMs, 0, Math.max(0, lengthMs - MIN));
  const length = selection.endMs - start;
  if (length > MAX) return { startMs: start, endMs: start + MAX };
  if (length < MIN) return { startMs: start, endMs: Math.min(lengthMs, start + MIN) };
  return { startMs: start, endMs: selection.endMs };
}

/** The end moved: the start follows the same way. */
export function moveEnd(selection: Selection, endMs: number, lengthMs: number): Selection {
  const end = clamp(endMs, Math.min(MIN, lengthMs), lengthMs);
  const length = end - selection.startMs;
  if (length > MAX) return { startMs: end - MAX, endMs: end };
  if (length < MIN) return { startMs: Math.max(0, end - MIN), endMs: end };
  return { startMs: selection.startMs, endMs: end };
}

/** The whole clip dragged: its length kept, inside the file. */
export function moveWhole(selection: Selection, startMs: number, lengthMs: number): Selection {
  const length = selection.endMs - selection.startMs;
  const start = clamp(startMs, 0, Math.max(0, lengthMs - length));
  return { startMs: start, endMs: start + length };
}

export type Cut = { ok: true; bytes: Uint8Array; startMs: number; endMs: number } | { ok: false; why: 'not-audio' | 'too-large' };

/** The file cut to the selection by its codec's slicer; the clip starts at the cut's lead. */
export function cutForUpload(bytes: Uint8Array, codec: SoundProbe['codec'], selection: Selection): Cut {
  const slice = codec === 'mp3' ? sliceMp3(bytes, selection.startMs, selection.endMs) : sliceOgg(bytes, selection.startMs, selection.endMs);
  if (!slice) return { ok: false, why: 'not-audio' };
  if (slice.bytes.length > SOUNDBOARD_LIMITS.fileBytes) return { ok: false, why: 'too-large' };
  return { ok: true, bytes: slice.bytes, startMs: slice.leadMs, endMs: slice.leadMs + selection.endMs - selection.startMs };
}

/** For each of `columns` columns, the peak absolute value of every fourth sample in its range. */
export function waveformPeaks(samples: Float32Array, columns: number): Float32Array {
  const peaks = new Float32Array(Math.max(0, columns));
  const per = samples.length / Math.max(1, columns);
  for (let column = 0; column < columns; column += 1) {
    let peak = 0;
    for (let at = Math.floor(column * per); at < Math.floor((column + 1) * per); at += 4) peak = Math.max(peak, Math.abs(samples[at]));
    peaks[column] = peak;
  }
  return peaks;
}

/** Seconds with one decimal, written the Russian way: 1,5. */
export const seconds = (ms: number): string => (ms / 1000).toFixed(1).replace('.', ',');
