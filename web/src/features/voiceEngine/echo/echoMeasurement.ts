// Measures whether a pair of input and output devices carries echo: three noise bursts played on
// the output while the raw microphone is recorded on the same audio clock, each burst correlated
// with the recording. A measurement whose clean-up cannot be confirmed is never trusted, and the
// recording lives in memory for the correlation alone.
import { routeOutput } from '../../sounds';
import { burst, correlate, decimateTo8k, verdictOf, type BurstMeasure } from './echoArithmetic';
import { captureMatchesInput, currentPair, devicePairKey, needsMeasurement, rememberDefaults, type DeviceEntry } from './echoPaths';
import { savePath, type EchoVerdict } from './echoStore';
import recorderUrl from '../../../../df/echoRecorderWorklet.ts?worker&url';

const LEAD_S = 0.4;
const BURST_MS = 250;
const ECHO_WINDOW_S = 0.3;
const TAIL_S = 0.12;
const SPACING_S = 0.92;
const BURSTS = 3;
const LIMIT_MS = 7160;
const POLL_MS = 50;
const ROOM_FROM_S = 0.25;
const ROOM_TO_S = 0.02;
const AUTOMATIC_ATTEMPTS = 2;
const MAX_LAG_8K = 2400;

export interface MeasureRequest {
  inputId?: string;
  outputId?: string;
  signal?: AbortSignal;
}

/** What the measurement needs of the browser; tests give their own. */
export interface ProbePlatform {
  getUserMedia: ((constraints: MediaStreamConstraints) => Promise<MediaStream>) | null;
  enumerateDevices: () => Promise<DeviceEntry[]>;
  createContext: ((options?: AudioContextOptions) => AudioContext) | null;
  route: (context: AudioContext, outputId: string) => Promise<string>;
  workletUrl: string;
  visible: () => boolean;
  permission: () => Promise<string>;
}

export const browserProbePlatform = (): ProbePlatform => ({
  getUserMedia: typeof globalThis.navigator?.mediaDevices?.getUserMedia === 'function' ? (c) => navigator.mediaDevices.getUserMedia(c) : null,
  enumerateDevices: () => navigator.mediaDevices.enumerateDevices(),
  createContext: typeof AudioContext === 'function' ? (options) => new AudioContext(options) : null,
  route: (context, outputId) => routeOutput(context as unknown as { setSinkId?: (id: string) => Promise<void>; sinkId?: unknown }, outputId === 'default' ? '' : outputId),
  workletUrl: recorderUrl,
  visible: () => document.visibilityState === 'visible',
  permission: async () => (await navigator.permissions.query({ name: 'microphone' as PermissionName })).state,
});

let platform: ProbePlatform | null = null;
const probe = () => (platform ??= browserProbePlatform());

/** Replaces the browser for the measurement; for tests. */
export function useProbePlatform(next: ProbePlatform | null): void {
  platform = next;
}

interface Running {
  key: string;
  result: Promise<EchoVerdict>;
}

let manual: Running | null = null;
let automatic: Running | null = null;
let budget = 0;
const attempts = new Map<string, number>();

// Recorder blocks dropped for their shape.
let malformed = 0;
export const malformedRecorderBlocks = (): number => malformed;

class Resources {
  private pending = 0;
  unknown = false;

  async step<T>(work: () => Promise<T> | T): Promise<T> {
    this.pending += 1;
    try {
      return await work();
    } finally {
      this.pending -= 1;
    }
  }

  cleanUp(work: () => void): void {
    try {
      work();
    } catch {
      this.unknown = true;
    }
  }

  get idle(): boolean {
    return this.pending === 0 && !this.unknown;
  }
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export function measureEchoPath(request: MeasureRequest = {}): Promise<EchoVerdict> {
  const [storedInput, storedOutput] = currentPair();
  const inputId = request.inputId ?? storedInput;
  const outputId = request.outputId ?? storedOutput;
  if (request.signal?.aborted) return Promise.resolve('uncertain');
  const key = devicePairKey(inputId, outputId);
  const running = manual ?? automatic;
  if (running) return running.key === key ? running.result : Promise.resolve('uncertain');
  const record: Running = { key, result: Promise.resolve('uncertain') };
  record.result = runMeasurement(inputId, outputId, pairKeyOf(request), key, request.signal)
    .then((verdict) => {
      // A firm answer refreshes the pair's verdict; an uncertain one never weakens a stored one.
      if (verdict !== 'uncertain' && !request.signal?.aborted) savePath(key, verdict);
      return verdict;
    })
    .finally(() => {
      if (manual === record) manual = null;
    });
  manual = record;
  return record.result;
}

export async function maybeMeasureEchoPath(request: MeasureRequest = {}): Promise<EchoVerdict | null> {
  const p = probe();
  if (!p.visible() || request.signal?.aborted || manual || automatic) return null;
  const [storedInput, storedOutput] = currentPair();
  const inputId = request.inputId ?? storedInput;
  const outputId = request.outputId ?? storedOutput;
  try {
    rememberDefaults(await p.enumerateDevices().catch(() => []));
    const key = devicePairKey(inputId, outputId);
    const tried = attempts.get(key) ?? 0;
    if (!needsMeasurement(key) || tried >= AUTOMATIC_ATTEMPTS) return null;
    // The automatic run never asks for the microphone: without a standing permission it does not start.
    const permission = await p.permission().catch(() => 'unknown');
    if (permission !== 'granted' || !p.visible() || manual || automatic) return null;
    const mine = budget;
    attempts.set(key, tried + 1);
    const record: Running = { key, result: runMeasurement(inputId, outputId, pairKeyOf(request), key, request.signal, true) };
    automatic = record;
    const verdict = await record.result.finally(() => {
      if (automatic === record) automatic = null;
    });
    if (request.signal?.aborted || mine !== budget) {
      if (mine === budget) attempts.set(key, Math.max(0, (attempts.get(key) ?? 1) - 1));
      return null;
    }
    savePath(key, verdict);
    return verdict;
  } catch {
    return null;
  }
}

export function resetMeasurementBudget(): void {
  budget += 1;
  attempts.clear();
}

// The pair key as it reads now: ids the caller left out follow the current choice.
const pairKeyOf = (request: MeasureRequest) => () => devicePairKey(request.inputId ?? currentPair()[0], request.outputId ?? currentPair()[1]);

async function runMeasurement(
  inputId: string,
  outputId: string,
  keyNow: () => string,
  key: string,
  signal: AbortSignal | undefined,
  onlyVisible = false,
): Promise<EchoVerdict> {
  const p = probe();
  if (!p.getUserMedia || !p.createContext) return 'uncertain';
  const resources = new Resources();
  const abort = new AbortController();
  const onAbort = () => abort.abort();
  signal?.addEventListener('abort', onAbort);
  const limit = setTimeout(onAbort, LIMIT_MS);
  const hidden = () => {
    if (onlyVisible && !p.visible()) abort.abort();
  };
  globalThis.document?.addEventListener?.('visibilitychange', hidden);
  let stream: MediaStream | null = null;
  let context: AudioContext | null = null;
  let recorder: AudioWorkletNode | null = null;
  const sources: AudioBufferSourceNode[] = [];
  const blocks: { frame: number; pcm: Float32Array }[] = [];
  let verdict: EchoVerdict;
  try {
    stream = await resources.step(() =>
      p.getUserMedia!({
        audio: {
          echoCancellation: false,
          noiseSuppression: false,
          autoGainControl: false,
          voiceIsolation: false,
          channelCount: 1,
          ...(inputId ? { deviceId: { ideal: inputId } } : {}),
        } as MediaTrackConstraints,
      }),
    );
    const track = stream.getAudioTracks()[0];
    rememberDefaults(await resources.step(() => p.enumerateDevices().catch(() => [])));
    const stillSame = () => !!track && track.readyState !== 'ended' && keyNow() === key && captureMatchesInput(track.getSettings(), inputId);
    if (abort.signal.aborted || !stillSame()) return 'uncertain';

    context = await resources.step(() => {
      try {
        return p.createContext!({ sampleRate: 48_000, latencyHint: 'interactive' });
      } catch {
        return p.createContext!();
      }
    });
    const ctx = context;
    await resources.step(() => ctx.resume());
    await resources.step(() => ctx.audioWorklet.addModule(p.workletUrl));
    const routed = await resources.step(() => p.route(ctx, outputId || 'default'));
    if (routed !== 'доехал' || abort.signal.aborted) return 'uncertain';

    recorder = new AudioWorkletNode(ctx, 'quoval-echo-recorder');
    recorder.port.onmessage = (event: MessageEvent) => {
      const data = event.data as { frame?: unknown; pcm?: unknown } | null;
      if (data && typeof data.frame === 'number' && Number.isInteger(data.frame) && data.frame >= 0 && data.pcm instanceof Float32Array) {
        blocks.push({ frame: data.frame, pcm: data.pcm });
      } else malformed += 1;
    };
    const zero = ctx.createGain();
    zero.gain.value = 0;
    ctx.createMediaStreamSource(stream).connect(recorder);
    recorder.connect(zero).connect(ctx.destination);
    const rate = ctx.sampleRate;
    const starts: number[] = [];
    const played: Float32Array[] = [];
    const first = ctx.currentTime + LEAD_S;
    for (let b = 0; b < BURSTS; b += 1) {
      const seed = Math.floor(Math.random() * 2 ** 31) || b + 1;
      const samples = burst(rate, BURST_MS, 0.06, seed);
      const buffer = ctx.createBuffer(1, samples.length, rate);
      buffer.getChannelData(0).set(samples);
      const source = ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(ctx.destination);
      const start = first + b * SPACING_S;
      source.start(start);
      sources.push(source);
      starts.push(start);
      played.push(samples);
    }
    const until = starts[BURSTS - 1] + BURST_MS / 1000 + ECHO_WINDOW_S + TAIL_S;
    while (ctx.currentTime <= until && !abort.signal.aborted) await resources.step(() => sleep(POLL_MS));
    if (abort.signal.aborted || !stillSame()) return 'uncertain';
    recorder.port.postMessage('stop');
    verdict = verdictOf(analyse(blocks, starts, played, rate));
  } catch {
    verdict = 'uncertain';
  } finally {
    clearTimeout(limit);
    signal?.removeEventListener('abort', onAbort);
    globalThis.document?.removeEventListener?.('visibilitychange', hidden);
    for (const source of sources) resources.cleanUp(() => source.stop());
    const node = recorder;
    if (node) {
      resources.cleanUp(() => node.port.postMessage('stop'));
      resources.cleanUp(() => node.disconnect());
    }
    const tracks = stream?.getTracks() ?? [];
    for (const track of tracks) resources.cleanUp(() => track.stop());
    // The microphone must be seen released, or the page could be left listening.
    if (tracks.some((track) => track.readyState !== 'ended')) resources.unknown = true;
    blocks.length = 0;
    const ctx = context;
    if (ctx) {
      const closing = resources.step(() => ctx.close()).catch(() => {
        resources.unknown = true;
      });
      if (!abort.signal.aborted) await closing;
    }
  }
  return resources.idle ? verdict : 'uncertain';
}

/** Per burst its correlation with the recording; bursts whose window has holes are skipped. */
function analyse(blocks: { frame: number; pcm: Float32Array }[], starts: number[], played: Float32Array[], rate: number): BurstMeasure[] {
  if (blocks.length === 0) return [];
  const first = Math.min(...blocks.map((b) => b.frame));
  const last = Math.max(...blocks.map((b) => b.frame + b.pcm.length));
  const signal = new Float32Array(last - first);
  const covered = new Uint8Array(last - first);
  for (const block of blocks) {
    signal.set(block.pcm, block.frame - first);
    covered.fill(1, block.frame - first, block.frame - first + block.pcm.length);
  }
  const span = Math.round((BURST_MS / 1000 + ECHO_WINDOW_S + TAIL_S) * rate);
  const measures: BurstMeasure[] = [];
  starts.forEach((start, b) => {
    const at = Math.round(start * rate) - first;
    if (at < 0 || at + span > signal.length || covered.subarray(at, at + span).includes(0)) return;
    const roomFrom = at - Math.round(ROOM_FROM_S * rate);
    const roomTo = at - Math.round(ROOM_TO_S * rate);
    let roomRms = 0;
    if (roomFrom >= 0 && !covered.subarray(roomFrom, roomTo).includes(0)) {
      let sum = 0;
      for (let i = roomFrom; i < roomTo; i += 1) sum += signal[i] ** 2;
      roomRms = Math.sqrt(sum / (roomTo - roomFrom));
    }
    const found = correlate(decimateTo8k(played[b], rate), decimateTo8k(signal.subarray(at, at + span), rate), MAX_LAG_8K);
    measures.push({ ncc: found.ncc, prominence: found.prominence, roomRms });
  });
  return measures;
}
