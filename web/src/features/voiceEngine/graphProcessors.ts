// The graph processors by kind; loaded only when a call first builds one, since their worklet
// packages need the Web Audio classes of a page.
import { DeepFilterProcessor } from './processing/deepFilterProcessor';
import { MicBoostProcessor } from './processing/micBoostProcessor';
import type { ProcKind } from './processing/micAssembly';
import { RnnoiseProcessor } from './processing/rnnoiseProcessor';

export function graphProcessor(kind: ProcKind, boost: number): DeepFilterProcessor | RnnoiseProcessor | MicBoostProcessor {
  const graph = kind === 'deepfilter' ? new DeepFilterProcessor() : kind === 'rnnoise' ? new RnnoiseProcessor() : new MicBoostProcessor();
  graph.setBoost(boost);
  return graph;
}
