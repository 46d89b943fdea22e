// The latency model for what the page shows: the engine's path and running suppressor in a call,
// the settings' prediction outside one.
import { useShallow } from 'zustand/react/shallow';
import { boxPossible, latencyModel, useVoice, type Denoiser, type LatencyModel } from '../../../../store/voice';

const ENGINES: readonly string[] = ['rnnoise', 'deepfilter'];

export function useLatency(): LatencyModel & { inCall: boolean } {
  const facts = useVoice(
    useShallow((state) => ({
      connected: state.connected,
      denoiser: state.denoiser,
      running: state.шумодавСейчас,
      gateOn: state.gateOn,
      micBoost: state.micBoost,
      shortMicPath: state.shortMicPath,
      micPath: state.micPath,
    })),
  );
  // In a call the panel counts the suppressor that really runs; a chosen one not running yet leaves the browser's.
  const ours = (name: string | null) => name !== null && ENGINES.includes(name);
  const denoiser: Denoiser = !facts.connected ? facts.denoiser : ours(facts.running) ? (facts.running as Denoiser) : ours(facts.denoiser) ? 'browser' : facts.denoiser;
  return { ...latencyModel({ ...facts, denoiser }, boxPossible()), inCall: facts.connected };
}
