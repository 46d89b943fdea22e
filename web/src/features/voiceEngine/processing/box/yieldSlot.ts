// The noise-suppressor yield stage in the box chain: built at 48 kHz with the engine's 960-sample
// delay, with the veto options in veto mode.
import { YieldStage } from '../../../../../df/yieldStage';

export type YieldMode = 'дальний' | 'вето' | 'нет';
export type { YieldStage };

export function createYieldStage(mode: Exclude<YieldMode, 'нет'>): YieldStage {
  return new YieldStage(48_000, 960, mode === 'вето' ? { вето: {} } : {});
}
