// The microphone boost as a wave-shaper curve: linear up to -6 dBFS, then saturating smoothly
// toward the limiter's -2 dBFS ceiling.

import { LIMITER_CEILING } from '../../../../df/limiterCore';
import { makeSoftClipCurve } from '../softClip';

export const PTT_OPEN_GAIN = 0.5;
// The shaper sees half the signal, so peaks up to twice full scale are shaped, not hard-clipped.
export const SHAPER_INPUT_HEADROOM = 2;

export function micOutputCurve(boost: number): Float32Array<ArrayBuffer> {
  if (boost > 1.0001) return makeSoftClipCurve(SHAPER_INPUT_HEADROOM * boost, 0.5, 4096, LIMITER_CEILING);
  return new Float32Array([-2, 2]);
}
