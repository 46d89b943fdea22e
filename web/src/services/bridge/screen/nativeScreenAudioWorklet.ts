// The audio worklet that plays native screen sound from the shell's stream.
import { SoundRing } from './soundRing';

declare const sampleRate: number;
declare const currentTime: number;
declare function registerProcessor(name: string, processor: unknown): void;
declare class AudioWorkletProcessor {
  readonly port: MessagePort;
}

class NativeScreenAudio extends AudioWorkletProcessor {
  private readonly ring = new SoundRing(sampleRate);
  private reportedAt = -Infinity;

  constructor() {
    super();
    this.port.onmessage = (event: MessageEvent<unknown>) => {
      const data = event.data;
      if (data instanceof ArrayBuffer) this.ring.push(new Float32Array(data, 0, Math.floor(data.byteLength / 4)));
      else if (data && typeof data === 'object' && (data as { тип?: unknown }).тип === 'сброс') this.ring.reset();
    };
  }

  process(_inputs: Float32Array[][], outputs: Float32Array[][]): boolean {
    const output = outputs[0];
    if (output?.length) this.ring.render(output);
    if (currentTime - this.reportedAt >= 1) {
      this.reportedAt = currentTime;
      this.port.postMessage({ тип: 'приборы', ...this.ring.counters });
    }
    return true;
  }
}

registerProcessor('native-screen-audio', NativeScreenAudio);
