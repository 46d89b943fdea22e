// A small audio worklet scope for Node: processors register into it and talk through fake ports.

export class FakePort {
  onmessage: ((event: { data: unknown }) => void) | null = null;
  readonly sent: unknown[] = [];
  postMessage(message: unknown): void {
    this.sent.push(message);
  }
  deliver(data: unknown): void {
    this.onmessage?.({ data });
  }
}

export interface HostedProcessor {
  port: FakePort;
  process(inputs: Float32Array[][], outputs: Float32Array[][]): boolean;
}

export type ProcessorClass = new (options?: { processorOptions?: Record<string, unknown> }) => HostedProcessor;

/** Installs the scope's globals; import the processor module afterwards (after vi.resetModules). */
export function installWorkletScope(rate = 48_000): Map<string, ProcessorClass> {
  const registered = new Map<string, ProcessorClass>();
  const scope = globalThis as Record<string, unknown>;
  scope.AudioWorkletProcessor = class {
    port = new FakePort();
  };
  scope.registerProcessor = (name: string, processor: ProcessorClass) => registered.set(name, processor);
  scope.sampleRate = rate;
  scope.currentFrame = 0;
  return registered;
}

/** Runs one quantum through a processor: the output block, or null when the processor ended. */
export function quantum(processor: HostedProcessor, input: Float32Array | null, length = 128): Float32Array | null {
  const output = new Float32Array(length);
  const alive = processor.process(input ? [[input]] : [[]], [[output]]);
  return alive ? output : null;
}

/** Moves the scope's sample clock, as the audio thread does between render quanta. */
export function setCurrentFrame(frame: number): void {
  (globalThis as Record<string, unknown>).currentFrame = frame;
}
