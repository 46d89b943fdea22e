// Entries that drop out of a list stay a moment marked as leaving, so that they can animate away.
import { useEffect, useRef, useState } from 'react';

export const LEAVING_MS = 200;

export function useLeaving<T>(items: readonly T[], keyOf: (item: T) => string): { item: T; leaving: boolean }[] {
  const [gone, setGone] = useState<{ item: T; index: number; key: string }[]>([]);
  const previous = useRef(items);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const running = timers.current;
    return () => running.forEach(clearTimeout);
  }, []);
  const keys = items.map(keyOf).join('\n');
  useEffect(() => {
    const now = new Set(keys.split('\n'));
    const dropped = previous.current.map((item, index) => ({ item, index, key: keyOf(item) })).filter((entry) => !now.has(entry.key));
    previous.current = items;
    if (dropped.length === 0) return;
    setGone((known) => [...known.filter((entry) => !dropped.some((fresh) => fresh.key === entry.key)), ...dropped]);
    // A later change must not cut an earlier entry's time short, so the timers outlive the effect.
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setGone((known) => known.filter((entry) => !dropped.includes(entry)));
    }, LEAVING_MS);
    timers.current.add(timer);
    // Only a change of which entries are listed counts; the items are read through the ref.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [keys]);
  const listed = new Set(items.map(keyOf));
  const shown: { item: T; leaving: boolean }[] = items.map((item) => ({ item, leaving: false }));
  for (const entry of [...gone].sort((a, b) => a.index - b.index)) if (!listed.has(entry.key)) shown.splice(Math.min(entry.index, shown.length), 0, { item: entry.item, leaving: true });
  return shown;
}
