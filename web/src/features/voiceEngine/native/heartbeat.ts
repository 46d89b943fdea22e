// Heartbeats of a running native session: ticks from a worker file of our own origin, or from a
// page timer (sent as slow) when no worker can run. One in flight at a time; three misses in a
// row, or one that says the session is gone, end the session.
const TICK_MS = 2000;
const MISSES_TO_END = 3;
const NO_SESSION = 'сеанса нет';

export interface Ticker {
  /** Tells the worker the page finished the tick it posted. */
  done(): void;
  stop(): void;
}

export type TickerFactory = (onTick: () => void, onFailure: () => void) => Ticker | null;

/** The module worker built from heartbeatWorker.ts; null where workers cannot be made. */
export const workerTicker: TickerFactory = (onTick, onFailure) => {
  if (typeof Worker === 'undefined') return null;
  let worker: Worker;
  try {
    worker = new Worker(new URL('./heartbeatWorker.ts', import.meta.url), { type: 'module' });
  } catch {
    return null;
  }
  worker.onmessage = () => onTick();
  worker.onerror = () => onFailure();
  worker.postMessage('start');
  return {
    done: () => worker.postMessage('done'),
    stop: () => worker.terminate(),
  };
};

export interface HeartbeatOptions {
  send(slow: boolean): Promise<unknown>;
  /** The session is dead: the caller delivers "ended" and stops it. */
  onDead(text: string): void;
  ticker?: TickerFactory;
}

const textOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export function startHeartbeats(options: HeartbeatOptions): () => void {
  let stopped = false;
  let inFlight = false;
  let misses = 0;
  let pageTimer: ReturnType<typeof setInterval> | null = null;
  let ticker: Ticker | null = null;

  const beat = (slow: boolean): Promise<void> => {
    if (stopped || inFlight) return Promise.resolve();
    inFlight = true;
    return options.send(slow).then(
      () => {
        inFlight = false;
        misses = 0;
      },
      (error: unknown) => {
        inFlight = false;
        if (stopped) return;
        misses += 1;
        const text = textOf(error);
        if (text.includes(NO_SESSION) || misses >= MISSES_TO_END) {
          console.warn('[натив-голос] сердцебиение: сеанс мёртв —', text);
          stop();
          options.onDead(text);
        } else {
          console.warn('[натив-голос] сердцебиение не прошло:', text);
        }
      },
    );
  };

  const fallToPageTimer = () => {
    ticker?.stop();
    ticker = null;
    if (stopped || pageTimer !== null) return;
    pageTimer = setInterval(() => void beat(true), TICK_MS);
  };

  const stop = () => {
    stopped = true;
    ticker?.stop();
    ticker = null;
    if (pageTimer !== null) clearInterval(pageTimer);
    pageTimer = null;
  };

  ticker = (options.ticker ?? workerTicker)(() => void beat(false).finally(() => ticker?.done()), fallToPageTimer);
  if (!ticker) fallToPageTimer();
  return stop;
}
