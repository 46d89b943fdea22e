// A short-lived cache for read requests; identical requests in flight are joined.
import { useCallback, useEffect, useState } from 'react';
import { createGeneration } from '../../shared/generation';
import { useLatest } from '../../shared/useLatest';

const MAX_ENTRIES = 100;
const JOIN_WINDOW_MS = 15_000;

const entries = new Map<string, { значение: unknown; до: number }>();
const inFlight = new Map<string, { promise: Promise<unknown>; startedAt: number }>();
const generation = createGeneration();

export function cachedRead<T>(key: string, lifetimeMs: number, loader: () => Promise<T | null>): Promise<T | null> {
  const now = Date.now();
  const entry = entries.get(key);
  if (entry && entry.до > now) return Promise.resolve(entry.значение as T | null);
  const running = inFlight.get(key);
  if (running && now - running.startedAt < JOIN_WINDOW_MS) return running.promise as Promise<T | null>;
  const startedIn = generation.capture();
  const record = { promise: Promise.resolve(null as unknown), startedAt: now };
  record.promise = (async () => {
    let value: T | null;
    try {
      value = await loader();
    } catch {
      value = null;
    }
    if (value !== null && startedIn() && inFlight.get(key) === record) {
      entries.delete(key);
      entries.set(key, { значение: value, до: Date.now() + lifetimeMs });
      while (entries.size > MAX_ENTRIES) entries.delete(entries.keys().next().value as string);
    }
    if (inFlight.get(key) === record) inFlight.delete(key);
    return value;
  })();
  inFlight.set(key, record);
  return record.promise as Promise<T | null>;
}

export function forgetCached(key: string): void {
  entries.delete(key);
}

export function resetReadCache(): void {
  generation.advance();
  entries.clear();
  inFlight.clear();
}

export function peekCached<T>(key: string): T | undefined {
  return entries.get(key)?.значение as T | undefined;
}

export function isFresh(key: string): boolean {
  const entry = entries.get(key);
  return entry !== undefined && entry.до > Date.now();
}

export function useCachedRead<T>(key: string | null, lifetimeMs: number, loader: () => Promise<T | null>) {
  const loaderRef = useLatest(loader);
  const [round, setRound] = useState(0);
  // The answer counts only for the key and round it was loaded for; until then the cache is shown.
  const [answer, setAnswer] = useState<{ key: string; round: number; данные: T | null; сломалось: boolean } | null>(null);

  useEffect(() => {
    if (key === null) return;
    let alive = true;
    void cachedRead(key, lifetimeMs, () => loaderRef.current()).then((value) => {
      if (!alive) return;
      const held = peekCached<T>(key);
      setAnswer({ key, round, данные: value ?? held ?? null, сломалось: value === null && held === undefined });
    });
    return () => {
      alive = false;
    };
  }, [key, lifetimeMs, round, loaderRef]);

  const повторить = useCallback(() => {
    if (key !== null) forgetCached(key);
    setRound((n) => n + 1);
  }, [key]);
  if (key === null) return { данные: null, сломалось: false, едет: false, повторить };
  if (answer !== null && answer.key === key && answer.round === round) {
    return { данные: answer.данные, сломалось: answer.сломалось, едет: false, повторить };
  }
  const cached = peekCached<T>(key);
  return { данные: cached ?? null, сломалось: false, едет: cached === undefined, повторить };
}
