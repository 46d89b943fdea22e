// The page side of the microphone worker: the capture as a stream of frames, a generated track fed
// by the worker, a session that must bring audio within its limit, settings forwarded, and a stop
// that parks a healthy DeepFilterNet worker as the spare.

import type { DeepFilterAssets } from '../deepFilterAssets';
import { captureMismatches } from '../captureChecks';
import { boxAvailable, browserBoxEnv, type BoxEnv, type WorkerPort } from './boxEnv';
import { deepFilterStart, parkWorker, takeSpare } from './spareWorker';
import { workerMessage, type WorkerStats } from './workerMessages';
import type { YieldMode } from './yieldSlot';

export const RUNNING_LIMIT_MS = 3_000;
export const RUNNING_LIMIT_COLD_DF_MS = 10_000;
const TERMINATE_AFTER_MS = 250;
const RAW_RELEASE_WAIT_MS = 400;
const TRACK_BUFFER = 2;
const RAW_BUFFER = 4;

export interface BoxMeter {
  level: number;
  outLevel: number;
  floor: number;
  slowBlocks: number;
}

export interface BoxTransportOptions {
  denoise: boolean;
  engine?: 'rnnoise' | 'deepfilter';
  хозяин?: object;
  aec?: { deviceId?: string; holdMax?: number };
  уступ?: YieldMode;
  agc?: { initialGainDb: number | null };
  boost?: number;
  pttOpen?: boolean;
  gate?: Record<string, unknown>;
  onSilence?: (silent: boolean) => void;
  onMeter?: (meter: BoxMeter) => void;
  onStats?: (stats: WorkerStats) => void;
  onDead?: (reason: string) => void;
}

export interface BoxTransport {
  kind: 'box';
  processedTrack: MediaStreamTrack;
  setGateThreshold(open: number, close: number, browserNoisePass?: boolean): void;
  setBrowserNoisePass(on: boolean): void;
  setPtt(open: boolean): void;
  setBoost(factor: number): void;
  setFarTalking(on: boolean, allowYield?: boolean): void;
  aecFar(port: MessagePort): void;
  отпуститьСырой(): Promise<void>;
  вернутьСырой(): void;
  неИсправен(): void;
  /** Messages dropped for their shape or for naming another session. */
  dropped(): number;
  stop(): void;
}

let sessions = 0;

const RAW_PROFILE = { echoCancellation: false, noiseSuppression: false, autoGainControl: false, voiceIsolation: false };

export async function startBoxTransport(track: MediaStreamTrack, options: BoxTransportOptions, env: BoxEnv = browserBoxEnv): Promise<BoxTransport> {
  if (!boxAvailable(env)) throw new Error('breakout box unavailable');
  const engine = options.denoise ? (options.engine ?? 'rnnoise') : 'none';
  let assets: DeepFilterAssets | null = null;
  let wasm: ArrayBuffer | undefined;
  if (engine === 'deepfilter') {
    assets = env.deepFilter();
    if (!assets) throw new Error('deepfilter: движок ещё не загружен');
  } else if (engine === 'rnnoise') {
    wasm = (await env.rnnoiseBytes()).slice(0);
  }

  const readable = env.reader(track, TRACK_BUFFER);
  const generator = env.generator();
  const spare = assets ? takeSpare(options.хозяин, assets) : null;
  let worker: WorkerPort;
  try {
    worker = spare?.worker ?? env.makeWorker();
  } catch (error) {
    void readable.cancel().catch(() => undefined);
    generator.track.stop();
    throw error;
  }
  sessions += 1;
  const сеанс = sessions;
  const limit = engine === 'deepfilter' && !spare?.готовСейчас ? RUNNING_LIMIT_COLD_DF_MS : RUNNING_LIMIT_MS;

  let started = false;
  let stopped = false;
  let healthy = true;
  let inputSeen = false;
  let dropped = 0;
  let settle: { resolve: () => void; reject: (error: Error) => void } | null = null;
  const running = new Promise<void>((resolve, reject) => (settle = { resolve, reject }));
  const fail = (reason: string) => {
    healthy = false;
    settle?.reject(new Error(reason));
    settle = null;
  };

  worker.onmessage = ({ data }) => {
    if (stopped) return;
    const parsed = workerMessage.safeParse(data);
    // Only this session's messages count; the spare's answers are not the transport's.
    if (!parsed.success || parsed.data.type === 'prepared' || parsed.data.type === 'prepare-failed' || parsed.data.сеанс !== сеанс) {
      dropped += 1;
      return;
    }
    const m = parsed.data;
    switch (m.type) {
      case 'running':
        started = true;
        settle?.resolve();
        settle = null;
        return;
      case 'unsupported':
        fail(m.reason);
        return;
      case 'ended':
        healthy = false;
        if (!started) return fail(m.reason);
        console.warn('[mic] breakout box pipe ended:', m.reason);
        options.onDead?.(m.reason);
        return;
      case 'silence':
        options.onSilence?.(m.silent);
        return;
      case 'meter':
        options.onMeter?.({ level: m.level, outLevel: m.outLevel, floor: m.floor, slowBlocks: m.slowBlocks });
        return;
      case 'stats':
        if (m.framesIn > 0) inputSeen = true;
        options.onStats?.(m);
        return;
      default:
        return;
    }
  };
  worker.onerror = (event) => {
    if (stopped) return;
    if (!started) return fail(`worker: ${event.message || 'failed to start'}`);
    healthy = false;
    console.warn('[mic] воркер коробки бросил ошибку:', event.message);
    options.onDead?.(`worker: ${event.message || 'uncaught error'}`);
  };

  // The raw capture for the echo stage: a generation per request, so a late answer is stopped.
  let raw: MediaStreamTrack | null = null;
  let rawPending: Promise<void> | null = null;
  let rawGeneration = 0;
  let rawReleased = false;
  const openRaw = () => {
    const aec = options.aec;
    if (!aec || stopped) return;
    rawGeneration += 1;
    const mine = rawGeneration;
    const audio: MediaTrackConstraints = { ...RAW_PROFILE, ...(aec.deviceId ? { deviceId: { exact: aec.deviceId } } : {}) };
    const pending = env
      .openRaw({ audio })
      .then((stream) => {
        const got = stream.getAudioTracks()[0];
        if (stopped || mine !== rawGeneration || rawReleased) {
          stream.getTracks().forEach((t) => t.stop());
          return;
        }
        if (!got || got.readyState === 'ended') throw new Error('сырая дорожка пришла уже погашенной');
        const mismatches = captureMismatches(got, RAW_PROFILE);
        if (mismatches.length > 0) {
          stream.getTracks().forEach((t) => t.stop());
          throw new Error(`сырой пришёл с обработкой — ${mismatches.join('; ')}`);
        }
        raw = got;
        const rawReadable = env.reader(got, RAW_BUFFER);
        worker.postMessage({ type: 'aec-raw', сеанс, readable: rawReadable }, [rawReadable as unknown as Transferable]);
      })
      .catch((error: unknown) => console.warn('[mic] сырой захват для ступени эха не открылся:', error))
      .finally(() => {
        if (rawPending === pending) rawPending = null;
      });
    rawPending = pending;
  };
  const stopRaw = () => {
    rawGeneration += 1;
    raw?.stop();
    raw = null;
  };

  const teardown = () => {
    stopped = true;
    worker.onmessage = worker.onerror = null;
    stopRaw();
    generator.track.stop();
  };

  try {
    const start = {
      type: 'start',
      сеанс,
      pageTimeOrigin: env.timeOrigin(),
      engine,
      readable,
      writable: generator.writable,
      wasm,
      deepFilter: assets && !spare ? deepFilterStart(assets, env) : undefined,
      gate: options.gate,
      boost: options.boost,
      pttOpen: options.pttOpen,
      aec: options.aec ? { holdMax: options.aec.holdMax } : undefined,
      уступ: options.уступ,
      agc: options.agc,
    };
    const transfer: Transferable[] = [readable as unknown as Transferable, generator.writable as unknown as Transferable];
    if (wasm) transfer.push(wasm);
    worker.postMessage(start, transfer);
    let timer: ReturnType<typeof setTimeout> | undefined;
    const timeout = new Promise<never>((_, reject) => {
      timer = setTimeout(() => {
        const s = limit / 1000;
        reject(new Error(engine === 'deepfilter' && !inputSeen ? `deepfilter: вход не дал звука за ${s} с` : `breakout box produced no audio in ${s}s`));
      }, limit);
    });
    try {
      await Promise.race([running, timeout]);
    } finally {
      clearTimeout(timer);
    }
  } catch (error) {
    teardown();
    void readable.cancel().catch(() => undefined);
    worker.postMessage({ type: 'stop' });
    worker.terminate();
    throw error;
  }
  openRaw();

  return {
    kind: 'box',
    processedTrack: generator.track,
    setGateThreshold(open, close, browserNoisePass) {
      worker.postMessage({ type: 'gate', openThreshold: open, closeThreshold: close, ...(browserNoisePass === undefined ? {} : { browserNoisePass }) });
    },
    setBrowserNoisePass: (on) => worker.postMessage({ type: 'browser-noise-pass', on }),
    setPtt: (open) => worker.postMessage({ type: 'ptt', open }),
    setBoost: (factor) => worker.postMessage({ type: 'boost', factor }),
    setFarTalking: (on, allowYield = true) => worker.postMessage({ type: 'far', on, allowYield, сеанс }),
    aecFar(port) {
      if (stopped || !options.aec) return port.close();
      worker.postMessage({ type: 'aec-far', сеанс, port }, [port]);
    },
    async отпуститьСырой() {
      rawReleased = true;
      stopRaw();
      const pending = rawPending;
      if (pending) await Promise.race([pending, new Promise((r) => setTimeout(r, RAW_RELEASE_WAIT_MS))]);
    },
    вернутьСырой() {
      rawReleased = false;
      if (!raw && !rawPending) openRaw();
    },
    неИсправен: () => void (healthy = false),
    dropped: () => dropped,
    stop() {
      if (stopped) return;
      teardown();
      if (assets && started && healthy && env.deepFilter() === assets) {
        worker.postMessage({ type: 'end', сеанс });
        if (parkWorker(options.хозяин, worker, assets)) return;
      }
      worker.postMessage({ type: 'stop' });
      setTimeout(() => worker.terminate(), TERMINATE_AFTER_MS);
    },
  };
}
