// The place the rational resampler to 48 kHz takes in the microphone worker. The resampler is a
// shared processing core; until it is linked in, only 48 kHz captures are supported here.

export interface RateConverter {
  push(input: Float32Array, output: Float32Array): number;
  maxOut(n: number): number;
  reset(): void;
}

export function converterTo48k(): RateConverter | null {
  return null;
}
