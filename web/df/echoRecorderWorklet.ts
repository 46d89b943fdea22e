// Records the raw microphone for the echo-path measurement: every input block goes to the page
// stamped with its position on the context's sample clock, so a burst scheduled at time T sits at
// sample round(T x rate) of the recording and late or dropped blocks do not shift anything.

import { ProcessorBase, registerProcessor, scopeCurrentFrame, type Block } from './workletScope.js';

export class EchoRecorder extends ProcessorBase {
  private stopped = false;

  constructor() {
    super();
    this.port.onmessage = () => {
      this.stopped = true;
    };
  }

  process(inputs: Block): boolean {
    if (this.stopped) return false;
    const input = inputs[0]?.[0];
    // A graph not yet pulled is not silence: invent no samples.
    if (!input || input.length === 0) return true;
    const pcm = input.slice();
    (this.port as unknown as { postMessage(message: unknown, transfer: Transferable[]): void }).postMessage(
      { frame: scopeCurrentFrame(), pcm },
      [pcm.buffer],
    );
    return true;
  }
}

registerProcessor('quoval-echo-recorder', EchoRecorder);
