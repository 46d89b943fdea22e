// One pinned file over parallel ranged requests: probes whether the server serves ranges, then
// fetches chunks at the pace's size and slot count, retries what may be retried and refuses any
// answer that does not fit the pin.

import { REPLAN, type DownloadPace, type PaceSession } from './downloadPace';
import { versionedUrl, type PinnedFile } from './deepFilterFiles';

export const STALL_MS = 20_000;
const SLOT_STEP_MS = 5000;
const MAX_SLOTS = 3;
const RETRIES = 3;
const RETRIES_429 = 8;
const FRESH_RETRY_BYTES = 64 * 1024;

export interface DownloadDeps {
  fetch: typeof fetch;
  pace: DownloadPace;
  now(): number;
  sleep(ms: number): Promise<void>;
}

class HttpError extends Error {
  constructor(
    message: string,
    readonly status: number,
  ) {
    super(message);
  }
}

const retryable = (e: unknown) =>
  e instanceof TypeError ||
  (e instanceof DOMException && e.name === 'TimeoutError') ||
  (e instanceof HttpError && (e.status === 408 || e.status === 429 || e.status >= 500));

type Range = [number, number];

export async function downloadFile(file: PinnedFile, session: PaceSession, signal: AbortSignal, deps: DownloadDeps, onBytes: (n: number) => void): Promise<Uint8Array> {
  const buffer = new Uint8Array(file.length);
  const queue: Range[] = [[0, file.length]];
  let ranges = (file.ranged ? null : false) as boolean | null;
  let whole = !file.ranged;
  const active = new Set<Promise<void>>();
  const retries = new Map<number, number>();
  let failure: unknown = null;
  let received = 0;

  const request = async ([start, end]: Range, chunked: boolean): Promise<void> => {
    const controller = new AbortController();
    const onAbort = () => controller.abort(signal.reason);
    signal.addEventListener('abort', onAbort, { once: true });
    if (chunked) session.chunkRequests.add(controller);
    let at = start;
    let countedWhole = false;
    let stall: ReturnType<typeof setTimeout> | undefined;
    const armStall = () => {
      clearTimeout(stall);
      stall = setTimeout(() => controller.abort(new DOMException('сеть молчит 20 с', 'TimeoutError')), STALL_MS);
    };
    try {
      if (chunked) await deps.pace.wait(end - start, controller.signal);
      const sentAt = deps.now();
      session.requestStarted(sentAt);
      armStall();
      try {
        const headers: Record<string, string> = whole ? {} : { Range: `bytes=${start}-${end - 1}` };
        const response = await deps.fetch(versionedUrl(file), {
          headers,
          signal: controller.signal,
          ...(deps.pace.regulated() ? { cache: 'no-store' as const } : {}),
        });
        session.responseTimes.push(deps.now() - sentAt);
        if (!response.ok) throw new HttpError(`${file.path}: сервер ответил ${response.status}`, response.status);
        if (!response.body) throw new Error(`${file.path}: пустой ответ`);
        if (response.status !== 206 || whole) {
          if (start !== 0) throw new Error(`${file.path}: сервер перестал отдавать куски`);
          if (!whole) {
            whole = true;
            ranges = false;
            for (const other of session.chunkRequests) if (other !== controller) other.abort(new DOMException(REPLAN, 'AbortError'));
          }
          end = file.length;
          session.wholeRunning += 1;
          countedWhole = true;
        } else {
          const match = /^bytes (\d+)-(\d+)\/(\d+|\*)$/.exec(response.headers.get('content-range') ?? '');
          if (!match || Number(match[1]) !== start || Number(match[2]) !== end - 1) throw new Error(`${file.path}: сервер отдал не тот кусок`);
          if (Number(match[3]) !== file.length) throw new Error(`${file.path}: файл больше закреплённого (${match[3]} байт)`);
          ranges = true;
        }
        const reader = response.body.getReader();
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          if (at + value.length > end) {
            await reader.cancel().catch(() => undefined);
            throw new Error(`${file.path}: файл больше закреплённого (${file.length} байт)`);
          }
          buffer.set(value, at);
          at += value.length;
          received += value.length;
          session.bytes += value.length;
          onBytes(value.length);
          armStall();
        }
        if (at < end) {
          throw new Error(
            whole ? `${file.path}: пришло ${at - start} байт из ${end - start}` : `${file.path}: кусок оборвался на ${at - start} байт из ${end - start}`,
          );
        }
        if (whole) {
          queue.length = 0;
          received = file.length;
          session.wholeEndedAt = deps.now();
        }
        if (session.slots < MAX_SLOTS && deps.now() - session.lastSlotChange >= SLOT_STEP_MS) {
          session.slots += 1;
          session.lastSlotChange = deps.now();
        }
      } finally {
        if (countedWhole) session.wholeRunning -= 1;
        session.requestEnded(deps.now());
      }
    } catch (error) {
      await settleFailure(error, [at, end], at - start, controller.signal.reason);
    } finally {
      clearTimeout(stall);
      signal.removeEventListener('abort', onAbort);
      session.chunkRequests.delete(controller);
    }
  };

  const settleFailure = async (error: unknown, [from, end]: Range, delivered: number, abortReason: unknown) => {
    if (signal.aborted) return;
    const unfinished: Range = whole ? [0, file.length] : [from, end];
    if (whole) {
      onBytes(-from);
      received -= from;
    }
    if (abortReason instanceof DOMException && abortReason.message === REPLAN) {
      queue.unshift(unfinished);
      return;
    }
    const cause = abortReason instanceof DOMException && abortReason.name === 'TimeoutError' ? abortReason : error;
    if (!retryable(cause)) {
      failure ??= cause;
      return;
    }
    const is429 = cause instanceof HttpError && cause.status === 429;
    if (is429 && active.size > 1) {
      session.slots = Math.max(1, active.size - 1);
      session.lastSlotChange = deps.now();
      queue.unshift(unfinished);
      return;
    }
    const count = delivered >= FRESH_RETRY_BYTES ? 1 : (retries.get(unfinished[0]) ?? 0) + 1;
    retries.set(unfinished[0], count);
    if (count > (is429 ? RETRIES_429 : RETRIES)) {
      failure ??= cause;
      return;
    }
    console.warn('[DeepFilterNet] кусок не дошёл, повторяю:', cause);
    const backoff = is429 ? Math.min(30_000, 1000 * 2 ** (count - 1)) : 500 * 2 ** (count - 1);
    await deps.sleep(backoff);
    queue.unshift(unfinished);
  };

  for (;;) {
    if (failure) throw failure;
    if (signal.aborted) throw signal.reason;
    const tempo = deps.pace.pace();
    const slots = deps.pace.regulated() ? tempo.потоков : session.slots;
    while (
      queue.length > 0 &&
      active.size < slots &&
      (ranges === true || active.size === 0) &&
      !(session.wholeRunning > 0 && deps.pace.regulated())
    ) {
      const [start, end] = queue.shift() as Range;
      const length = whole ? end - start : Math.min(end - start, tempo.кусок);
      if (start + length < end) queue.unshift([start + length, end]);
      const chunked = !whole;
      const running: Promise<void> = request([start, start + length], chunked).finally(() => active.delete(running));
      active.add(running);
    }
    if (queue.length === 0 && active.size === 0) break;
    await Promise.race([...active, deps.pace.changed()]);
  }
  if (failure) throw failure;
  if (received !== file.length) throw new Error(`${file.path}: пришло ${received} байт из ${file.length}`);
  return buffer;
}
