// Tells from the audio thread whether the microphone signal is literally digital zero, so the
// sender can pause for free; reports only the edges. It never judges loudness.

import { ProcessorBase, registerProcessor, type Block } from './workletScope.js';

export const SILENCE_THRESHOLD = 1e-5;

export class SilenceWatcher extends ProcessorBase {
  // Starts in the safe direction: anything that goes wrong leaves the sender transmitting.
  private silent = false;
  private stopped = false;

  constructor() {
    super();
    this.port.onmessage = (event) => {
      if (event.data === 'stop') this.stopped = true;
    };
  }

  process(inputs: Block): boolean {
    if (this.stopped) return false;
    const input = inputs[0]?.[0];
    // A graph that is not pulled is not silence.
    if (!input || input.length === 0) return true;
    let silent = true;
    for (let i = 0; i < input.length; i += 1) {
      if (!(input[i] <= SILENCE_THRESHOLD && input[i] >= -SILENCE_THRESHOLD)) {
        silent = false;
        break;
      }
    }
    if (silent !== this.silent) {
      this.silent = silent;
      this.port.postMessage(silent);
    }
    return true;
  }
}

registerProcessor('quoval-silence-watcher', SilenceWatcher);
