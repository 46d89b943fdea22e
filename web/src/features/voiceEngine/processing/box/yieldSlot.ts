// The place the noise-suppressor yield stage takes in the box chain: built at 48 kHz with the
// engine's 960-sample delay, veto options in veto mode. The stage itself is a shared processing
// core; until it is linked in, no chain carries one and the output is the suppressed signal.

export type YieldMode = 'дальний' | 'вето' | 'нет';

export interface YieldStage {
  push(samples: Float32Array, flags: Uint8Array | null): void;
  mix(output: Float32Array): void;
  setFarTalking(on: boolean): void;
  reset(): void;
  readonly окнаУступа: number;
  readonly окнаВето: number;
}

export function createYieldStage(): YieldStage | null {
  return null;
}
