// A list that keeps its removed items a moment longer, marked as leaving, so they can fade out.
import { useEffect, useRef, useState } from 'react';

export type Lingering<T> = T & { уходит: boolean };

interface Gone<T> {
  id: string;
  item: T;
  index: number;
}

const FRAME_MS = 16;

export function useLingeringList<T>(items: readonly T[], key: (item: T) => string, ms: number): Lingering<T>[] {
  const [kept, setKept] = useState<{ items: readonly T[]; gone: Gone<T>[] }>({ items, gone: [] });
  // Compared by keys: a caller's fresh but equal list must not update the state again and again.
  if (kept.items.map(key).join('\n') !== items.map(key).join('\n')) {
    const present = new Set(items.map(key));
    const stillGone = kept.gone.filter((entry) => !present.has(entry.id));
    const leaving = kept.items.flatMap((item, index) => {
      const id = key(item);
      return present.has(id) || stillGone.some((entry) => entry.id === id) ? [] : [{ id, item, index }];
    });
    setKept({ items, gone: [...stillGone, ...leaving] });
  }

  // Each leaving item goes one frame after its time is up.
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const running = timers.current;
    for (const [id, timer] of running) {
      if (kept.gone.some((entry) => entry.id === id)) continue;
      clearTimeout(timer);
      running.delete(id);
    }
    for (const { id } of kept.gone) {
      if (running.has(id)) continue;
      running.set(
        id,
        setTimeout(() => {
          running.delete(id);
          setKept((current) => ({ ...current, gone: current.gone.filter((entry) => entry.id !== id) }));
        }, ms + FRAME_MS),
      );
    }
  }, [kept.gone, ms]);
  useEffect(() => {
    const running = timers.current;
    return () => running.forEach((timer) => clearTimeout(timer));
  }, []);

  const list: Lingering<T>[] = items.map((item) => ({ ...item, уходит: false }));
  for (const entry of [...kept.gone].sort((a, b) => a.index - b.index)) list.splice(Math.min(entry.index, list.length), 0, { ...entry.item, уходит: true });
  return list;
}
