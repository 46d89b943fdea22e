// Waits for the download pace through a small same-origin timer worker; a wake that is 3 s late, or
// a worker that cannot start, switches to ordinary timers for a minute.

const LATE_MS = 3000;
const FALLBACK_MS = 60_000;

let worker: Worker | null = null;
let fallbackUntil = 0;
let nextId = 1;
const waiting = new Map<number, () => void>();

function timerWorker(): Worker | null {
  if (Date.now() < fallbackUntil || typeof Worker === 'undefined') return null;
  if (worker) return worker;
  try {
    worker = new Worker(new URL('./paceTimer.worker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = (event: MessageEvent<{ id: number }>) => {
      waiting.get(event.data.id)?.();
    };
    worker.onerror = () => fallBack();
  } catch {
    fallBack();
  }
  return worker;
}

function fallBack(): void {
  fallbackUntil = Date.now() + FALLBACK_MS;
  worker?.terminate();
  worker = null;
  for (const wake of waiting.values()) wake();
}

export function paceSleep(ms: number): Promise<void> {
  return new Promise((resolve) => {
    const w = timerWorker();
    if (!w) {
      setTimeout(resolve, ms);
      return;
    }
    const id = nextId++;
    const guard = setTimeout(() => {
      fallBack();
    }, ms + LATE_MS);
    waiting.set(id, () => {
      waiting.delete(id);
      clearTimeout(guard);
      resolve();
    });
    w.postMessage({ id, ms });
  });
}
