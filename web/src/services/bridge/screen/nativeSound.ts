// Native screen sound: the shell captures a window's application (or the whole system) and
// streams 48 kHz stereo floats into the page; a worklet turns them back into a track.
import { invoke, isDesktopShell, openChannel } from '../nativeBridge';
import { raceNativeStep, trackNativeCall } from '../nativeSteps';
import { startAckPacer } from './ackPacer';
import { NativeStreamLife } from './streamLife';
import type { RingCounters } from './soundRing';
import { soundPlatform } from './soundPlatform';

const WORKLET_MS = 5000;
const START_MS = 10_000;
const SETTLE_MS = 1500;
const ROUTE_MS = 8000;
const FIRST_SOUND_LIMIT_MS = 9500;
const SILENCE_MS = 3000;
const WATCH_MS = 1000;
const MAX_PID = 4294967295;

export interface SoundStatus {
  code: string;
  stage: string;
  requestId: string;
  epoch?: unknown;
  message: string;
}

export interface NativeSoundHandle {
  дорожка: MediaStreamTrack;
  приборы(): RingCounters | null;
  остановить(): Promise<void>;
  показанияОболочки(): Promise<unknown>;
}

let supported: Promise<boolean> | null = null;

export function nativeScreenSoundSupported(): Promise<boolean> {
  if (!isDesktopShell()) {
    supported = null;
    return Promise.resolve(false);
  }
  supported ??= invoke('screen_audio_supported').then(
    (answer) => answer === true,
    (error: unknown) => {
      supported = null;
      throw error;
    },
  );
  return supported;
}

export const validWindowPid = (pid: unknown): pid is number => typeof pid === 'number' && Number.isInteger(pid) && pid >= 1 && pid <= MAX_PID;

const PASSED_ON = new Set(['epoch-revoked', 'output-owner-changed', 'window-gone', 'page-mute-unconfirmed']);

/** A failure before start as the status the store reads. */
function beforeStartStatus(text: string, requestId: string): SoundStatus {
  const code = text === 'запуск захвата отменён' || text === 'страница захвата закрыта' ? 'epoch-revoked' : PASSED_ON.has(text) ? text : 'capture-failed';
  return { code, stage: 'before-start', requestId, message: text };
}

const statusSchema = (value: unknown, requestId: string): SoundStatus | null => {
  if (!value || typeof value !== 'object') return null;
  const record = value as Record<string, unknown>;
  if (record.requestId !== requestId || typeof record.code !== 'string') return null;
  return { code: record.code, stage: typeof record.stage === 'string' ? record.stage : '', requestId, epoch: record.epoch, message: typeof record.message === 'string' ? record.message : '' };
};

const isAbort = (error: unknown): boolean => error instanceof DOMException && error.name === 'AbortError';
const textOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export async function startNativeScreenSound(
  onFailure: (text: string) => void,
  windowPid?: number | null,
  signal?: AbortSignal,
  windowSourceId?: string | null,
  onStatus?: (status: SoundStatus) => void,
): Promise<NativeSoundHandle | null> {
  if (!isDesktopShell() || signal?.aborted) return null;
  if (windowPid !== undefined && windowPid !== null && !validWindowPid(windowPid)) return null;
  const requestId = crypto.randomUUID();
  const startedAt = Date.now();

  let started = false;
  let failure: SoundStatus | null = null;
  let context: AudioContext | null = null;
  let node: AudioWorkletNode | null = null;
  let destination: MediaStreamAudioDestinationNode | null = null;
  let counters: RingCounters | null = null;
  let received = 0;
  let soundAt = startedAt;
  let firstSound = false;
  let routeDeadline: number | null = null;
  let settleAt = 0;
  let wake: () => void = () => undefined;
  let failStart: (error: Error) => void = () => undefined;
  const startFailed = new Promise<never>((_resolve, reject) => (failStart = reject));
  startFailed.catch(() => undefined);

  const life = new NativeStreamLife(signal, () => {
    try {
      node?.disconnect();
    } catch {
      // Already disconnected.
    }
    destination?.stream.getTracks().forEach((track) => track.stop());
    const closing = context ? trackNativeCall(context.close()).catch(() => undefined) : Promise.resolve();
    const nativeStop = trackNativeCall(invoke('screen_audio_stop', { requestId })).catch(() => undefined);
    return Promise.all([closing, nativeStop]).then(() => undefined);
  });
  const stop = () => life.stop();

  const fail = (status: SoundStatus) => {
    if (failure || life.stopped) return;
    failure = status;
    onStatus?.(status);
    if (!started) {
      failStart(new Error(status.message));
      return;
    }
    void stop();
    onFailure(JSON.stringify(status));
  };

  try {
    context = soundPlatform.context();
    if (context.sampleRate !== 48000) throw new Error(`частота контекста ${context.sampleRate}, а нужна 48000`);
    await raceNativeStep(soundPlatform.loadWorklet(context), life.cancelled, WORKLET_MS, 'узел нативного звука');
    node = soundPlatform.node(context);
    node.port.onmessage = (event: MessageEvent<unknown>) => {
      const data = event.data as { тип?: unknown } | null;
      if (data && data.тип === 'приборы') counters = data as unknown as RingCounters;
    };
    destination = context.createMediaStreamDestination();
    node.connect(destination);
    life.pacer = startAckPacer({ command: 'screen_audio_ack', requestId, count: () => received, live: () => !life.stopped && node !== null });

    const status = openChannel((message) => {
      const parsed = statusSchema(message, requestId);
      if (!parsed || life.stopped) return;
      const now = Date.now();
      if (parsed.code === 'route-changing') {
        routeDeadline = now + ROUTE_MS;
        firstSound = false;
      } else if (parsed.code === 'route-ready') {
        soundAt = now;
        routeDeadline = null;
        settleAt = now + SETTLE_MS;
        firstSound = false;
      } else {
        fail(parsed);
      }
      wake();
    });
    const stream = openChannel((message) => {
      if (life.stopped || !(message instanceof ArrayBuffer) || !node) return;
      soundAt = Date.now();
      if (routeDeadline === null) firstSound = true;
      node.port.postMessage(message, [message]);
      received += 1;
      life.pacer?.nudge();
      wake();
    });
    if (!status || !stream) throw new Error('оболочка не дала канала звука');

    await Promise.race([
      raceNativeStep(trackNativeCall(invoke('screen_audio_start', { heartbeat: true, stream, windowPid: windowPid ?? null, windowSourceId: windowSourceId ?? null, requestId, status })), life.cancelled, START_MS, 'запуск моста звука'),
      startFailed,
    ]);

    settleAt = Math.max(settleAt, Date.now() + SETTLE_MS);
    while (!firstSound || routeDeadline !== null) {
      const now = Date.now();
      const until = Math.min(startedAt + FIRST_SOUND_LIMIT_MS, routeDeadline ?? settleAt);
      if (until <= now) throw new Error('первый кадр звука: истёк срок ожидания маршрута');
      const waitMs = until - now;
      const woke = new Promise<void>((resolve) => (wake = resolve));
      await Promise.race([raceNativeStep(woke, life.cancelled, waitMs, 'первый кадр звука'), startFailed]);
    }

    const track = destination.stream.getAudioTracks()[0];
    if (!track) throw new Error('узел не дал дорожки');
    started = true;
    life.watchTimer = setInterval(() => {
      if (life.stopped || routeDeadline !== null || Date.now() - soundAt < SILENCE_MS) return;
      fail({ code: 'bridge-silence', stage: 'silence', requestId, message: `мост молчит дольше ${SILENCE_MS} мс` });
    }, WATCH_MS);
    return {
      дорожка: track,
      приборы: () => counters,
      остановить: stop,
      показанияОболочки: () => invoke('screen_audio_stats', { requestId }).catch(() => null),
    };
  } catch (error) {
    if (!failure) {
      const status = beforeStartStatus(textOf(error), requestId);
      failure = status;
      onStatus?.(status);
    }
    if (!isAbort(error)) console.warn('[screen] нативный звук не завёлся:', error);
    await stop();
    return null;
  }
}
