// Saved keys are written with a throttle per key: at once when the key's last write is 250 ms old,
// else together 250 ms later. Reads prefer a waiting value.
const GAP_MS = 250;
// Values wait unserialised: a burst of changes to one key costs one serialisation.
const waiting = new Map<string, unknown>();
const lastWrite = new Map<string, number>();
let timer: ReturnType<typeof setTimeout> | null = null;
let stopped = false;

function put(key: string, value: unknown) {
  try {
    if (value === null || value === undefined) localStorage.removeItem(key);
    else localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // Quota or private mode: memory stays authoritative.
  }
  lastWrite.set(key, Date.now());
}

export function writeLocal(key: string, value: unknown): void {
  if (stopped) return;
  const last = lastWrite.get(key) ?? -Infinity;
  if (Date.now() - last >= GAP_MS && !waiting.has(key)) {
    put(key, value);
    return;
  }
  waiting.set(key, value);
  timer ??= setTimeout(flushLocalWrites, GAP_MS);
}

export function readLocal<T>(key: string, fallback: T): T {
  try {
    if (waiting.has(key)) return (waiting.get(key) ?? fallback) as T;
    const text = localStorage.getItem(key);
    return text === null ? fallback : (JSON.parse(text) as T);
  } catch {
    return fallback;
  }
}

export function flushLocalWrites(): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  for (const [key, value] of waiting) put(key, value);
  waiting.clear();
}

// A hidden page may be discarded without ever seeing a pagehide.
if (typeof document !== 'undefined') {
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') flushLocalWrites();
  });
}

/** Sign-out: this tab writes nothing more and drops what waits. */
export function закрытьЗаписиВкладки(): void {
  stopped = true;
  if (timer !== null) clearTimeout(timer);
  timer = null;
  waiting.clear();
}

export function openTabWrites(): void {
  stopped = false;
  lastWrite.clear();
}
