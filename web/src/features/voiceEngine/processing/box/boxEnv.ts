// What the box transport takes from the browser: the worker, the breakout-box streams, the model
// bytes and a raw capture. Tests hand in their own.

import { готовыйDeepFilter, type DeepFilterAssets } from '../deepFilterAssets';
import { DF_WORKLET_URL } from '../deepFilterFiles';
import { loadRnnoiseWasm } from '../rnnoiseWasm';

export interface WorkerPort {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  terminate(): void;
  onmessage: ((event: { data: unknown }) => void) | null;
  onerror: ((event: { message?: string }) => void) | null;
}

export interface BoxEnv {
  /** Whether the breakout-box interfaces exist and an audio generator can be made. */
  probe(): boolean;
  makeWorker(): WorkerPort;
  reader(track: MediaStreamTrack, maxBufferSize: number): ReadableStream;
  generator(): { track: MediaStreamTrack; writable: WritableStream };
  rnnoiseBytes(): Promise<ArrayBuffer>;
  deepFilter(): DeepFilterAssets | null;
  workletUrl(): string;
  openRaw(constraints: MediaStreamConstraints): Promise<MediaStream>;
  timeOrigin(): number;
}

interface BreakoutScope {
  MediaStreamTrackProcessor?: new (init: { track: MediaStreamTrack; maxBufferSize?: number }) => { readable: ReadableStream };
  MediaStreamTrackGenerator?: new (init: { kind: 'audio' }) => MediaStreamTrack & { writable: WritableStream };
}

const scope = globalThis as unknown as BreakoutScope;

let rnnoise: Promise<ArrayBuffer> | null = null;

export const browserBoxEnv: BoxEnv = {
  probe() {
    if (!scope.MediaStreamTrackProcessor || !scope.MediaStreamTrackGenerator) return false;
    try {
      new scope.MediaStreamTrackGenerator({ kind: 'audio' }).stop();
      return true;
    } catch {
      return false;
    }
  },
  makeWorker: () => new Worker(new URL('./micWorker.ts', import.meta.url), { type: 'module' }) as unknown as WorkerPort,
  reader(track, maxBufferSize) {
    const Processor = scope.MediaStreamTrackProcessor;
    if (!Processor) throw new Error('breakout box unavailable');
    return new Processor({ track, maxBufferSize }).readable;
  },
  generator() {
    const Generator = scope.MediaStreamTrackGenerator;
    if (!Generator) throw new Error('breakout box unavailable');
    const track = new Generator({ kind: 'audio' });
    return { track, writable: track.writable };
  },
  rnnoiseBytes() {
    rnnoise ??= loadRnnoiseWasm().then((bytes) => {
      if (!WebAssembly.validate(new Uint8Array(bytes))) throw new Error('invalid RNNoise WebAssembly');
      return bytes;
    });
    rnnoise.catch(() => (rnnoise = null));
    return rnnoise;
  },
  deepFilter: () => готовыйDeepFilter(),
  workletUrl: () => new URL(DF_WORKLET_URL, location.href).href,
  openRaw: (constraints) => navigator.mediaDevices.getUserMedia(constraints),
  timeOrigin: () => performance.timeOrigin,
};

const RETRY_NEGATIVE_MS = 30_000;
const known = new WeakMap<BoxEnv, { ok: boolean; at: number }>();

/** Cached; a negative answer is asked again after 30 s. */
export function boxAvailable(env: BoxEnv, now = Date.now()): boolean {
  const last = known.get(env);
  if (last && (last.ok || now - last.at < RETRY_NEGATIVE_MS)) return last.ok;
  const ok = env.probe();
  known.set(env, { ok, at: now });
  return ok;
}
