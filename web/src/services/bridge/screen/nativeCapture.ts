// A native screen capture whose frames stream into the page: the shell pushes frame buffers into
// a channel, the frame worker writes them into a generated video track, and the page acknowledges
// what the worker parsed so that the shell can pace the stream and notice a dead page.
import { invoke, isDesktopShell, openChannel } from '../nativeBridge';
import { raceNativeStep, trackNativeCall } from '../nativeSteps';
import { startAckPacer } from './ackPacer';
import { NativeStreamLife } from './streamLife';
import { framePlatform } from './capturePlatform';
import type { FrameCounters } from './frameWriter';

export const MIN_SIDE = 240;
export const MAX_SIDE = 3840;
const WORKER_READY_MS = 5000;
const START_MS = 5000;
const FIRST_FRAME_MS = 2000;
const SILENT_MS = 3000;
const WATCH_MS = 1000;
const ALIVE_SILENT_WARN_MS = 60_000;
const FAILURE_READ_MS = 500;

export const clampMaxSide = (maxSide: number): number => Math.min(MAX_SIDE, Math.max(MIN_SIDE, Number.isFinite(maxSide) ? Math.round(maxSide) : MAX_SIDE));

export interface AckAudit {
  requestId: string;
  calls: number;
  settles: number;
  rejects: number;
  durationSumMs: number;
  durationMaxMs: number;
  lastRequestedWall: number | null;
  lastSettledWall: number | null;
  lastRequestedParsed: number | null;
  lastSettledParsed: number | null;
}

export interface NativeCaptureHandle {
  дорожка: MediaStreamTrack;
  размер: { ширина: number; высота: number };
  pid: number | null;
  приборы(): (Partial<FrameCounters> & { ackAudit?: AckAudit }) | null;
  остановить(): Promise<void>;
  показанияОболочки(): Promise<unknown>;
}

export type CaptureFailure = (message: string, failure?: unknown) => void;

const textOf = (error: unknown): string => (error instanceof Error && error.message ? error.message : typeof error === 'string' && error ? error : 'без объяснения');
const isAbort = (error: unknown): boolean => error instanceof DOMException && error.name === 'AbortError';

const auditOn = (): boolean => (globalThis as { __quorinOwnedCaptureAckAudit?: unknown }).__quorinOwnedCaptureAckAudit === true;

/** The failure the shell recorded for a capture, read from its statistics. */
function failureOf(stats: unknown): { message: string; record: unknown } | null {
  const failure = stats && typeof stats === 'object' ? (stats as { failure?: unknown }).failure : null;
  const message = failure && typeof failure === 'object' ? (failure as { message?: unknown }).message : null;
  return typeof message === 'string' && message ? { message, record: failure } : null;
}

/** The size the page sees: the shell's size scaled under the side ceiling. */
export function shownSize(width: number, height: number, maxSide: number): { ширина: number; высота: number } {
  const scale = Math.min(1, maxSide / Math.max(1, width, height));
  const side = (value: number) => (value === 0 ? 0 : Math.max(1, Math.round(value * scale)));
  return { ширина: side(width), высота: side(height) };
}

export async function startNativeScreenCapture(
  sourceId: string,
  maxSide: number,
  fps: number,
  windowPid: number | null,
  onFailure: CaptureFailure,
  signal?: AbortSignal,
  nativeShareRequestId?: string,
): Promise<NativeCaptureHandle | null> {
  if (!isDesktopShell() || !framePlatform.hasGenerator() || signal?.aborted) return null;
  const side = clampMaxSide(maxSide);
  const requestId = crypto.randomUUID();

  let started = false;
  let failed = false;
  let worker: Worker | null = null;
  let generated: MediaStreamTrack | null = null;
  let counters: Partial<FrameCounters> | null = null;
  let received = 0;
  let parsed = 0;
  let lastFrameAt = Date.now();
  let silenceWarnedAt: number | null = null;
  let aliveWarned = false;
  let watchBusy = false;
  let firstFrame: () => void = () => undefined;
  const firstFrameCame = new Promise<void>((resolve) => (firstFrame = resolve));
  const audit: AckAudit | null = auditOn() ? { requestId, calls: 0, settles: 0, rejects: 0, durationSumMs: 0, durationMaxMs: 0, lastRequestedWall: null, lastSettledWall: null, lastRequestedParsed: null, lastSettledParsed: null } : null;

  const life = new NativeStreamLife(signal, () => {
    const retired = worker;
    worker = null;
    if (retired) {
      retired.onmessage = null;
      retired.onerror = null;
      try {
        retired.postMessage({ стоп: true });
      } catch {
        // The worker is gone already.
      }
      retired.terminate();
    }
    generated?.stop();
    return trackNativeCall(invoke('screen_capture_stop', { requestId })).then(
      () => undefined,
      () => undefined,
    );
  });
  const stop = () => life.stop();

  let failStart: (error: Error) => void = () => undefined;
  const startFailed = new Promise<never>((_resolve, reject) => (failStart = reject));
  startFailed.catch(() => undefined);

  const fail = (message: string, record?: unknown) => {
    if (failed || life.stopped) return;
    failed = true;
    if (!started) {
      failStart(new Error(message));
      return;
    }
    void stop();
    if (record === undefined) onFailure(message);
    else onFailure(message, record);
  };

  try {
    const generator = framePlatform.generator();
    generated = generator.track;
    const current = framePlatform.frameWorker();
    worker = current;
    let ready: () => void = () => undefined;
    const workerReady = new Promise<void>((resolve) => (ready = resolve));
    current.onerror = (event: ErrorEvent) => {
      event.preventDefault?.();
      const text = event.message || 'без объяснения';
      fail(started ? `воркер кадров отказал: ${text}` : `воркер кадров не загрузился: ${text}`);
    };
    current.onmessage = (event: MessageEvent<unknown>) => {
      if (worker !== current) return;
      const data = event.data as { тип?: unknown; parsed?: unknown; почему?: unknown } | null;
      if (!data || typeof data !== 'object') return;
      if (data.тип === 'готов') ready();
      else if (data.тип === 'приборы') counters = data as Partial<FrameCounters>;
      else if (data.тип === 'разобрано') {
        const count = data.parsed;
        if (typeof count !== 'number' || !Number.isInteger(count) || count <= parsed || count > received) return;
        parsed = count;
        life.pacer?.nudge();
      } else if (data.тип === 'обрыв') fail(`дорожка отказала: ${textOf(data.почему)}`);
    };
    current.postMessage({ писать: generator.writable, потолокСтороны: side }, [generator.writable as unknown as Transferable]);
    await Promise.race([raceNativeStep(workerReady, life.cancelled, WORKER_READY_MS, 'воркер кадров'), startFailed]);

    life.pacer = startAckPacer({
      command: 'screen_capture_ack',
      requestId,
      count: () => parsed,
      live: () => !life.stopped && worker === current,
      onSent: (count) => {
        if (!audit) return;
        audit.calls += 1;
        audit.lastRequestedWall = Date.now();
        audit.lastRequestedParsed = count;
      },
      onSettled: (ok, count) => {
        if (!audit) return;
        const settled = Date.now();
        const took = settled - (audit.lastRequestedWall ?? settled);
        if (ok) audit.settles += 1;
        else audit.rejects += 1;
        audit.durationSumMs += took;
        audit.durationMaxMs = Math.max(audit.durationMaxMs, took);
        audit.lastSettledWall = settled;
        audit.lastSettledParsed = count;
      },
    });

    const channel = openChannel((message) => {
      if (life.stopped || !(message instanceof ArrayBuffer) || !worker) return;
      const now = Date.now();
      if (silenceWarnedAt !== null) {
        console.info(`[показ] захват ожил после ${Math.round((now - silenceWarnedAt) / 1000)} с тишины`);
        silenceWarnedAt = null;
      }
      aliveWarned = false;
      lastFrameAt = now;
      received += 1;
      worker.postMessage(message, [message]);
      firstFrame();
    });
    if (!channel) throw new Error('оболочка не дала канала кадров');

    const args: Record<string, unknown> = { heartbeat: true, nativeShareRequestId, requestId, sourceId, maxSide: side, fps, stream: channel };
    if (windowPid !== null) args.windowPid = windowPid;
    const size = await Promise.race([raceNativeStep(trackNativeCall(invoke('screen_capture_start', args)), life.cancelled, START_MS, 'запуск моста картинки'), startFailed]);
    await Promise.race([raceNativeStep(firstFrameCame, life.cancelled, FIRST_FRAME_MS, 'первый кадр картинки'), startFailed]);

    life.watchTimer = setInterval(() => {
      const now = Date.now();
      if (life.stopped || watchBusy || now - lastFrameAt < SILENT_MS) return;
      watchBusy = true;
      invoke('screen_capture_alive', { requestId })
        .then((answer) => answer === true, () => false)
        .then(async (alive) => {
          if (life.stopped || Date.now() - lastFrameAt < SILENT_MS) return;
          if (alive) {
            silenceWarnedAt ??= lastFrameAt;
            if (!aliveWarned && Date.now() - lastFrameAt >= ALIVE_SILENT_WARN_MS) {
              aliveWarned = true;
              console.warn('[показ] захват жив, но молчит 60 с: неподвижный экран или замерший захват — зрителям идёт повтор последнего кадра');
            }
            return;
          }
          const stats = await raceNativeStep(invoke('screen_capture_stats', { requestId }), life.cancelled, FAILURE_READ_MS, 'причина завершения захвата').catch(() => null);
          const failure = failureOf(stats);
          if (failure) fail(failure.message, failure.record);
          else fail('оболочка перестала отдавать кадры');
        })
        .finally(() => (watchBusy = false));
    }, WATCH_MS);

    const [width, height] = Array.isArray(size) ? size.map((value) => (typeof value === 'number' && value >= 0 ? value : 0)) : [0, 0];
    started = true;
    return {
      дорожка: generator.track,
      размер: shownSize(width ?? 0, height ?? 0, side),
      pid: windowPid,
      приборы: () => (counters || audit ? { ...counters, ...(audit ? { ackAudit: { ...audit } } : {}) } : null),
      остановить: stop,
      показанияОболочки: () => invoke('screen_capture_stats', { requestId }).catch(() => null),
    };
  } catch (error) {
    if (!isAbort(error)) console.warn('[показ] нативная картинка не завелась:', error);
    await stop();
    return null;
  }
}
