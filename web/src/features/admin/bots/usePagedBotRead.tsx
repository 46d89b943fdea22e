// A paged read of the bot desk: the cursors walked so far, the page they lead to, and the two
// buttons that move back to the start or on to the next page.
import { useState } from 'react';
import type { z } from 'zod';
import { useBotRead, type BotRead } from './useBotRead';

type Paged = { nextCursor: string | null };

export function usePagedBotRead<S extends z.ZodType<Paged>>(base: string, schema: S): BotRead<z.infer<S>> & { cursors: string[]; setCursors: (next: string[]) => void } {
  const [cursors, setCursors] = useState<string[]>([]);
  const cursor = cursors.at(-1);
  const path = cursor === undefined ? base : `${base}${base.includes('?') ? '&' : '?'}cursor=${encodeURIComponent(cursor)}`;
  return { ...useBotRead(path, schema), cursors, setCursors };
}

export function Pager({ read }: { read: { data: Paged | null; cursors: string[]; setCursors: (next: string[]) => void } }) {
  const next = read.data?.nextCursor ?? null;
  if (read.cursors.length === 0 && next === null) return null;
  return (
    <div className="admin-actions">
      {read.cursors.length > 0 ? (
        <button type="button" className="admin-button" onClick={() => read.setCursors([])}>
          В начало списка
        </button>
      ) : null}
      {next !== null ? (
        <button type="button" className="admin-button" onClick={() => read.setCursors([...read.cursors, next])}>
          Следующая страница
        </button>
      ) : null}
    </div>
  );
}
