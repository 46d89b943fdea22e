// Counts how often the audio thread was starved, on the same thread as the noise model, and
// reports the count every 5 s.

import { ProcessorBase, registerProcessor } from './workletScope.js';

export const STALL_MS = 30;
export const REPORT_MS = 5000;

export class GlitchSentinel extends ProcessorBase {
  private last: number | null = null;
  private stalls = 0;
  private report = 0;
  private stopped = false;

  constructor() {
    super();
    this.port.onmessage = (event) => {
      if (event.data === 'stop') this.stopped = true;
    };
  }

  process(): boolean {
    if (this.stopped) return false;
    const now = Date.now();
    if (this.last === null) {
      this.report = now;
    } else if (now - this.last > STALL_MS) {
      this.stalls += 1;
    }
    this.last = now;
    if (now - this.report >= REPORT_MS) {
      this.port.postMessage(this.stalls);
      this.stalls = 0;
      this.report = now;
    }
    return true;
  }
}

registerProcessor('quoval-glitch-sentinel', GlitchSentinel);
