// The microphone's own AudioContext: 48 kHz for the noise models, "interactive" latency, and kept
// running whenever the browser suspends or interrupts it.
import { keepContextRunning } from './processing/keepRunning';

export function newMicContext(): AudioContext | null {
  let ctx: AudioContext;
  try {
    ctx = new AudioContext({ sampleRate: 48_000, latencyHint: 'interactive' });
  } catch {
    try {
      ctx = new AudioContext();
    } catch {
      return null;
    }
  }
  keepContextRunning(ctx);
  return ctx;
}
