// The sender's encodings for the send mode and the uplink: the top step's scale, frame rate and
// bitrate, which steps are active, temporal layering.
import type { SendMode } from './shareOptions';

export type LayerWish = 'low' | 'medium' | 'high';

export interface EncodingPlan {
  mode: SendMode;
  narrow: boolean;
  cap: number;
  /** The first 3750 ms after publication with a small uplink: the top starts at the lowest step's scale. */
  smallStart: boolean;
  measure: number | null;
  /** The SDK's layer wishes (quality → enabled), null without any. */
  wishes: ReadonlyMap<LayerWish, boolean> | null;
  oneTemporalLayer: boolean;
}

type Encoding = RTCRtpEncodingParameters & { scalabilityMode?: string };

const scaleOf = (encoding: Encoding) => encoding.scaleResolutionDownBy ?? 1;
const qualityOf = (rid: string | undefined): LayerWish => (rid === 'q' ? 'low' : rid === 'h' ? 'medium' : 'high');

/** The SDK's placeholder for a disabled layer. */
export const isPlaceholder = (encoding: Encoding): boolean => encoding.active === false && encoding.scaleResolutionDownBy === 4 && encoding.maxBitrate === 10;

const same = (a: Encoding, b: Encoding) => a.active === b.active && a.maxBitrate === b.maxBitrate && a.maxFramerate === b.maxFramerate && scaleOf(a) === scaleOf(b) && a.scalabilityMode === b.scalabilityMode;

/** The bases to build from: a remembered base stays while the encoding is one we wrote (or the SDK's placeholder). */
export function basesFor(current: readonly Encoding[], bases: readonly Encoding[] | null, written: readonly Encoding[] | null): Encoding[] {
  return current.map((encoding, index) => {
    const base = bases?.[index];
    if (base && (same(encoding, base) || (written?.[index] && same(encoding, written[index])) || isPlaceholder(encoding))) return base;
    return { ...encoding };
  });
}

export function shareSteps(bases: readonly Encoding[], plan: EncodingPlan): Encoding[] {
  const next = bases.map((base) => ({ ...base }));
  if (next.length === 0) return next;
  let top = 0;
  let lowest = 0;
  next.forEach((encoding, index) => {
    if (scaleOf(encoding) < scaleOf(next[top])) top = index;
    if (scaleOf(encoding) > scaleOf(next[lowest])) lowest = index;
  });
  const low = bases[lowest];
  const upper = next[top];
  if (plan.mode === 'текст') {
    upper.maxBitrate = Math.min(upper.maxBitrate ?? plan.cap, plan.cap);
    if (plan.smallStart && plan.narrow) upper.scaleResolutionDownBy = scaleOf(low);
  } else if (plan.narrow) {
    upper.scaleResolutionDownBy = scaleOf(low);
    if (low.maxFramerate !== undefined) upper.maxFramerate = low.maxFramerate;
    const lowBitrate = low.maxBitrate ?? plan.cap;
    upper.maxBitrate = plan.cap >= 2_000_000 ? Math.max(lowBitrate, plan.cap) : Math.min(lowBitrate, 0.7 * (plan.measure ?? plan.cap / 0.35));
  }
  const single = plan.mode === 'текст' || plan.narrow;
  next.forEach((encoding, index) => {
    if (single) {
      if (index !== top) encoding.active = false;
      else if (plan.wishes) encoding.active = [...plan.wishes.values()].some(Boolean);
      return;
    }
    encoding.active = plan.wishes ? plan.wishes.get(qualityOf(encoding.rid)) ?? false : true;
  });
  if (plan.oneTemporalLayer) for (const encoding of next) encoding.scalabilityMode = 'L1T1';
  return next;
}

/** A short reading of the encodings for log lines: rid:scale@kbit, off ones in brackets. */
export const stepsInWords = (encodings: readonly Encoding[]): string =>
  encodings.map((encoding) => {
    const word = `${encoding.rid ?? '·'}:${scaleOf(encoding)}@${Math.round((encoding.maxBitrate ?? 0) / 1000)}`;
    return encoding.active === false ? `(${word})` : word;
  }).join(' ');

export const differ = (a: readonly Encoding[], b: readonly Encoding[]): boolean => a.length !== b.length || a.some((encoding, index) => !same(encoding, b[index]));
