// The place the noise-suppressor yield stage takes in the box chain. The stage itself is a shared
// processing core; until it is linked in, no chain carries one and the output is the suppressed
// signal unchanged.

export type YieldMode = 'дальний' | 'вето' | 'нет';

export interface YieldStage {
  push(samples: Float32Array, flags: Uint8Array | null): void;
  mix(output: Float32Array): void;
  setFarTalking(on: boolean): void;
  reset(): void;
  readonly окнаУступа: number;
  readonly окнаВето: number;
}

export const YIELD_DELAY = 960;

export function createYieldStage(_rate: number, _delay: number, _mode: Exclude<YieldMode, 'нет'>): YieldStage | null {
  return null;
}
