// The decoration items the service has withdrawn: read for the page, kept fresh while a picker is
// open, and read again at once when any save is refused because its item left the shelf.
import { useEffect } from 'react';
import { z } from 'zod';
import { запрос } from '../../../services/api/apiClient';
import { setOffShelfHandler } from '../../../services/api/handlers';
import { ВИДЫ_УКРАШЕНИЙ, ключПолки, type DecorKind } from '../../../shared/looks';
import { create } from 'zustand';

const FRESH_MS = 60_000;
const shelfAnswer = z.object({ снято: z.array(z.object({ вид: z.enum(ВИДЫ_УКРАШЕНИЙ), вещь: z.string().max(64) })).max(1000) });

interface ShelfState {
  снято: ReadonlySet<string>;
  readAt: number | null;
}

export const useShelfStore = create<ShelfState>(() => ({ снято: new Set(), readAt: null }));

let reading: Promise<void> | null = null;

/** One read at a time; a failed read keeps the set the page already has. */
export function refreshShelf(): Promise<void> {
  reading ??= (async () => {
    try {
      const outcome = await запрос('/api/cosmetics/shelf', { cache: 'no-store' });
      const parsed = outcome.ok ? shelfAnswer.safeParse(await outcome.json()) : null;
      if (parsed?.success) useShelfStore.setState({ снято: new Set(parsed.data.снято.map((item) => ключПолки(item.вид, item.вещь))), readAt: Date.now() });
    } finally {
      reading = null;
    }
  })();
  return reading;
}

export function refreshShelfIfStale(now = Date.now()): Promise<void> | null {
  const read = useShelfStore.getState().readAt;
  return read === null || now - read > FRESH_MS ? refreshShelf() : null;
}

export const isWithdrawn = (kind: DecorKind, item: string): boolean => useShelfStore.getState().снято.has(ключПолки(kind, item));

/** For a picker: refreshes a stale shelf as it opens, and redraws when the set changes. */
export function useShelf(): (kind: DecorKind, item: string) => boolean {
  const set = useShelfStore((state) => state.снято);
  useEffect(() => void refreshShelfIfStale(), []);
  return (kind, item) => set.has(ключПолки(kind, item));
}

setOffShelfHandler(() => void refreshShelf());
