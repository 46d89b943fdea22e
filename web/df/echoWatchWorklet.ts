// Ships what is played (input 0) and the raw microphone (input 1), decimated to about 4 kHz, to
// the page's echo guard. It runs on the audio thread so the batches keep coming in a hidden tab.

import { ProcessorBase, registerProcessor, scopeSampleRate, type Block, type ProcessorOptions } from './workletScope.js';

export const ECHO_WATCH_BATCH = 1024;
const TARGET_RATE = 4000;

type TransferPort = { postMessage(message: unknown, transfer: Transferable[]): void };

export class EchoWatchProcessor extends ProcessorBase {
  private readonly factor: number;
  private far = new Float32Array(ECHO_WATCH_BATCH);
  private near = new Float32Array(ECHO_WATCH_BATCH);
  private fill = 0;
  private step = 0;
  private farSum = 0;
  private nearSum = 0;
  private done = false;

  constructor(options?: ProcessorOptions) {
    super();
    const asked = Number(options?.processorOptions?.factor);
    this.factor = Number.isFinite(asked) && asked >= 1 ? Math.round(asked) : Math.max(1, Math.round(scopeSampleRate() / TARGET_RATE));
    this.port.onmessage = () => {
      this.done = true;
    };
  }

  process(inputs: Block): boolean {
    if (this.done) return false;
    const far = inputs[0]?.[0];
    const near = inputs[1]?.[0];
    const length = far?.length || near?.length || 128;
    for (let i = 0; i < length; i += 1) {
      const f = far?.[i] ?? 0;
      const n = near?.[i] ?? 0;
      this.farSum += Number.isFinite(f) ? f : 0;
      this.nearSum += Number.isFinite(n) ? n : 0;
      this.step += 1;
      if (this.step < this.factor) continue;
      this.far[this.fill] = this.farSum / this.factor;
      this.near[this.fill] = this.nearSum / this.factor;
      this.fill += 1;
      this.step = 0;
      this.farSum = 0;
      this.nearSum = 0;
      if (this.fill === ECHO_WATCH_BATCH) this.ship();
    }
    return true;
  }

  private ship(): void {
    const far = this.far;
    const near = this.near;
    (this.port as unknown as TransferPort).postMessage({ far, near }, [far.buffer, near.buffer]);
    this.far = new Float32Array(ECHO_WATCH_BATCH);
    this.near = new Float32Array(ECHO_WATCH_BATCH);
    this.fill = 0;
  }
}

registerProcessor('quoval-echo-watch', EchoWatchProcessor);
