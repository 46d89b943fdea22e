// The rational resampler to 48 kHz of the microphone worker; null for a rate it cannot convert.
import { RateTo48k } from '../../../../../df/rateTo48k';

export type RateConverter = RateTo48k;

export function converterTo48k(rate: number): RateConverter | null {
  return RateTo48k.supports(rate) ? new RateTo48k(rate) : null;
}
