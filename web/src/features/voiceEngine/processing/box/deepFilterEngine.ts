// DeepFilterNet inside the microphone worker: the worklet processor file is loaded into the worker
// with the three worklet names it expects, and driven one 480-sample frame per call, which makes
// it add no delay.

import { FrameCollector, MODEL_FRAME, type WorkerEngine } from './workerEngine';

export const DF_PROCESSOR_NAME = 'deepfilter-audio-processor';
const WASH_FRAMES = 5;

export interface DeepFilterAssetsMessage {
  wasmModule: WebAssembly.Module;
  modelBytes: Uint8Array;
  suppressionDb: number;
  workletUrl: string;
}

interface RecordingPort {
  posted: unknown[];
  onmessage: ((event: { data: unknown }) => void) | null;
  postMessage(message: unknown): void;
}

interface DfInstance {
  readonly port: RecordingPort;
  process(inputs: Float32Array[][], outputs: Float32Array[][]): boolean;
}

type DfClass = new (options: { processorOptions: Record<string, unknown> }) => DfInstance;

interface Scope {
  sampleRate?: number;
  AudioWorkletProcessor?: unknown;
  registerProcessor?: (name: string, processor: unknown) => void;
}

let registered: DfClass | null = null;

function provideWorkletNames(): void {
  const scope = globalThis as Scope;
  scope.sampleRate ??= 48_000;
  scope.AudioWorkletProcessor ??= class {
    readonly port: RecordingPort = {
      posted: [],
      onmessage: null,
      postMessage(message: unknown) {
        this.posted.push(message);
      },
    };
  };
  scope.registerProcessor ??= (name, processor) => {
    if (name === DF_PROCESSOR_NAME) registered = processor as DfClass;
  };
}

const send = (instance: DfInstance, type: string) => instance.port.onmessage?.({ data: { type } });

function initFailure(instance: DfInstance): string {
  for (const message of instance.port.posted) {
    const m = message as { type?: unknown; error?: unknown };
    if (m?.type === 'QUOVAL_INIT_FAILED') return typeof m.error === 'string' && m.error ? m.error : 'причина не названа';
  }
  return 'причина не названа';
}

export async function createDeepFilterEngine(assets: DeepFilterAssetsMessage): Promise<WorkerEngine> {
  provideWorkletNames();
  await import(/* @vite-ignore */ assets.workletUrl);
  const Processor = registered;
  if (!Processor) throw new Error('deepfilter: файл воркле́та не зарегистрировал узел');
  const instance = new Processor({
    processorOptions: { wasmModule: assets.wasmModule, modelBytes: assets.modelBytes, suppressionLevel: assets.suppressionDb },
  });
  const ready = instance.port.posted.find((m) => (m as { type?: unknown })?.type === 'QUOVAL_READY') as { frameLength?: unknown } | undefined;
  if (!ready) throw new Error(`deepfilter: модель не встала — ${initFailure(instance)}`);
  if (ready.frameLength !== MODEL_FRAME) {
    send(instance, 'QUOVAL_RELEASE');
    throw new Error(`deepfilter: кадр модели ${String(ready.frameLength)}, ждали ${MODEL_FRAME}`);
  }
  const collector = new FrameCollector();
  const output = new Float32Array(MODEL_FRAME);
  let alive = true;
  const frame = (buf: Float32Array) => {
    instance.process([[buf]], [[output]]);
    buf.set(output);
  };
  return {
    kind: 'deepfilter',
    process(samples) {
      if (!alive) throw new Error('deepfilter: движок уже освобождён');
      return collector.run(samples, frame);
    },
    reset() {
      if (!alive) return;
      collector.drop();
      send(instance, 'QUOVAL_RESET');
      const zeros = new Float32Array(MODEL_FRAME);
      for (let i = 0; i < WASH_FRAMES; i += 1) frame(zeros.fill(0));
      send(instance, 'QUOVAL_RESET');
    },
    destroy() {
      if (!alive) return;
      alive = false;
      send(instance, 'QUOVAL_RELEASE');
    },
  };
}
