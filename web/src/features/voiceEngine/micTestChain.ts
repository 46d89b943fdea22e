// The call's microphone chain built for the settings page's microphone test: the same processors,
// created with the boost factor, DeepFilterNet giving way to RNNoise as in a call, on the graph.
import type { MicTestChain, MicTestChainInput } from '../../store/voice';
import { DeepFilterProcessor, MicBoostProcessor, RnnoiseProcessor, собратьТракт, type ProcKind } from './processing';

export async function micTestChain(kind: ProcKind, input: MicTestChainInput): Promise<MicTestChain | null> {
  let refusal: string | null = null;
  const got = await собратьТракт(kind, {
    track: input.track,
    audioContext: input.audioContext,
    sender: null,
    boxUsable: false,
    make: (wanted) => {
      const processor = wanted === 'boost' ? new MicBoostProcessor() : wanted === 'rnnoise' ? new RnnoiseProcessor() : new DeepFilterProcessor();
      processor.setBoost(input.boost);
      return processor;
    },
    refuseDeepFilter: (reason) => void (refusal = reason),
    isCurrent: input.isCurrent,
  }).catch((error: unknown) => {
    if (error instanceof DOMException && error.name === 'AbortError') return null;
    throw error;
  });
  const processor = got?.processor as MicBoostProcessor | RnnoiseProcessor | undefined;
  if (!got || !processor?.processedTrack) {
    processor?.destroy();
    return null;
  }
  return { track: processor.processedTrack, kind: got.kind, refusal, floorDb: () => processor.noiseFloorDb(), stop: () => processor.destroy() };
}
