// The noise gate in the Web Audio graph: a thin host around the shared core that also reports the
// own automatic gain's wanted gain to the page, which applies it before the noise model.

import { NoiseGateCore, type GateOptions } from './noiseGateCore.js';
import { ProcessorBase, registerProcessor, scopeSampleRate, type Block, type ProcessorOptions } from './workletScope.js';

export const AGC_POST_DB = 0.05;
export const AGC_POST_QUANTA = 8;
// Wanted gains are sums of 0.06 dB steps; the tolerance keeps 0.05 from failing on rounding.
const POST_TOLERANCE = 1e-6;

const numberOrNull = (v: unknown) => (typeof v === 'number' ? v : null);

function gateOptions(o: Record<string, unknown>): GateOptions {
  const agc = o.agc && typeof o.agc === 'object' ? (o.agc as Record<string, unknown>) : null;
  return {
    openThreshold: numberOrNull(o.openThreshold),
    closeThreshold: numberOrNull(o.closeThreshold),
    holdMs: numberOrNull(o.holdMs),
    // The benches tune these; the application leaves them at the core's defaults.
    releaseMs: numberOrNull(o.releaseMs),
    minHoldMs: numberOrNull(o.minHoldMs),
    quietGain: numberOrNull(o.quietGain),
    zeroAfterMs: numberOrNull(o.zeroAfterMs),
    expandRatio: o.expandRatio,
    agc: agc ? { initialGainDb: numberOrNull(agc.initialGainDb) } : null,
  };
}

export class QuovalNoiseGate extends ProcessorBase {
  private readonly core: NoiseGateCore;
  private stopped = false;
  private agcQuanta = 0;
  private agcPosted: number;

  constructor(options?: ProcessorOptions) {
    super();
    const o = options?.processorOptions ?? {};
    this.core = new NoiseGateCore(scopeSampleRate(), gateOptions(o));
    if (typeof o.browserNoisePass === 'boolean') this.core.setBrowserNoisePass(o.browserNoisePass, true);
    this.agcPosted = this.core.agc ? this.core.agc.gainDb() : 0;
    this.port.onmessage = (event) => this.onMessage(event.data);
  }

  process(inputs: Block, outputs: Block): boolean {
    if (this.stopped) return false;
    const output = outputs[0]?.[0];
    if (!output) return true;
    const input = inputs[0]?.[0];
    if (!input || input.length === 0) {
      // A gap: the 6 ms held in the delay line must not be replayed after it.
      output.fill(0);
      this.core.reset();
      return true;
    }
    this.core.process(input, output);
    const agc = this.core.agc;
    if (agc) {
      this.agcQuanta += 1;
      if (this.agcQuanta >= AGC_POST_QUANTA) {
        this.agcQuanta = 0;
        const want = agc.gainDb();
        if (Math.abs(want - this.agcPosted) >= AGC_POST_DB - POST_TOLERANCE) {
          this.agcPosted = want;
          this.port.postMessage({ agcWantDb: want, learned: agc.heardSpeech() });
        }
      }
    }
    return true;
  }

  private onMessage(data: unknown): void {
    if (this.stopped) return;
    if (data === 'stop') {
      this.stopped = true;
      const agc = this.core.agc;
      if (agc) this.port.postMessage({ agcWantDb: agc.gainDb(), learned: agc.heardSpeech(), final: true });
      return;
    }
    if (!data || typeof data !== 'object') return;
    const m = data as Record<string, unknown>;
    if (typeof m.agcFarTalk === 'boolean') this.core.setAgcFarTalk(m.agcFarTalk);
    if (typeof m.agcApplied === 'number') this.core.setAgcApplied(10 ** (m.agcApplied / 20));
    if (typeof m.openThreshold === 'number') {
      this.core.setThreshold(m.openThreshold, typeof m.closeThreshold === 'number' ? m.closeThreshold : undefined);
    }
    if (typeof m.browserNoisePass === 'boolean') this.core.setBrowserNoisePass(m.browserNoisePass);
  }
}

registerProcessor('quoval-noise-gate', QuovalNoiseGate);
