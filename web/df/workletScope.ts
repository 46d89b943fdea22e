// The audio worklet scope's globals, typed for the processors: the browser's lib types lack them.

export interface ProcessorPort {
  postMessage(message: unknown): void;
  onmessage: ((event: { data: unknown }) => void) | null;
}

export interface ProcessorOptions {
  processorOptions?: Record<string, unknown>;
}

export type Block = Float32Array[][];

interface WorkletScope {
  AudioWorkletProcessor: new () => { readonly port: ProcessorPort };
  registerProcessor(name: string, processor: unknown): void;
  sampleRate: number;
  currentFrame: number;
}

const scope = globalThis as unknown as WorkletScope;

export const ProcessorBase = scope.AudioWorkletProcessor;
export const registerProcessor = (name: string, processor: unknown) => scope.registerProcessor(name, processor);
export const scopeSampleRate = () => scope.sampleRate;
export const scopeCurrentFrame = () => scope.currentFrame;
