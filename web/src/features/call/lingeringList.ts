// A list that keeps its removed items a moment longer, marked as leaving, so they can fade out.
import { useEffect, useReducer, useRef } from 'react';

export type Lingering<T> = T & { уходит: boolean };

interface Gone<T> {
  item: T;
  until: number;
  index: number;
}

const FRAME_MS = 16;

export function useLingeringList<T>(items: readonly T[], key: (item: T) => string, ms: number): Lingering<T>[] {
  const gone = useRef(new Map<string, Gone<T>>());
  const before = useRef<readonly T[]>([]);
  const [, rerender] = useReducer((count: number) => count + 1, 0);
  const now = Date.now();
  const present = new Set(items.map(key));
  before.current.forEach((item, index) => {
    const id = key(item);
    if (!present.has(id) && !gone.current.has(id)) gone.current.set(id, { item, until: now + ms, index });
  });
  for (const [id, entry] of gone.current) if (present.has(id) || entry.until <= now) gone.current.delete(id);
  before.current = items;

  const earliest = Math.min(...[...gone.current.values()].map((entry) => entry.until));
  useEffect(() => {
    if (!Number.isFinite(earliest)) return;
    const timer = setTimeout(rerender, Math.max(0, earliest - Date.now()) + FRAME_MS);
    return () => clearTimeout(timer);
  }, [earliest]);

  const list: Lingering<T>[] = items.map((item) => ({ ...item, уходит: false }));
  for (const entry of [...gone.current.values()].sort((a, b) => a.index - b.index)) list.splice(Math.min(entry.index, list.length), 0, { ...entry.item, уходит: true });
  return list;
}
