// "Эмодзи" and "Стикеры": every server's own items, newest first, each deletable; a grid emptied
// by deletions while more existed starts again from the first page.
import { Trash } from '@phosphor-icons/react';
import { useState } from 'react';
import { ConfirmDialog } from '../../../kit/confirm';
import { запрос } from '../../../services/api/apiClient';
import { consoleDelete } from '../consoleActions';
import { ListStates } from '../ListStates';
import { useConsoleRead } from '../useConsoleRead';
import type { ExpressionKind, ExpressionRow } from './expressionKinds';

type Page<T> = { rows: T[]; more: boolean };
type Older<T> = { rows: T[]; more: boolean; state: 'idle' | 'loading' | 'failed' };

function Grid<T extends ExpressionRow>({ kind, first, onEmptied }: { kind: ExpressionKind<T>; first: Page<T>; onEmptied: () => void }) {
  const [older, setOlder] = useState<Older<T>>({ rows: [], more: first.more, state: 'idle' });
  const [gone, setGone] = useState<ReadonlySet<string>>(new Set());
  const shown = [...first.rows, ...older.rows].filter((row) => !gone.has(row.id));
  const more = async () => {
    const last = shown.at(-1);
    if (!last || older.state === 'loading') return;
    setOlder((current) => ({ ...current, state: 'loading' }));
    const outcome = await запрос(`${kind.path}?${new URLSearchParams({ before: last.createdAt, beforeId: last.id })}`);
    const parsed = outcome.ok ? kind.schema.safeParse(await outcome.json()) : null;
    setOlder((current) => {
      if (!parsed?.success) return { ...current, state: 'failed' };
      const known = new Set(current.rows.map((row) => row.id));
      return { rows: [...current.rows, ...parsed.data.rows.filter((row) => !known.has(row.id))], more: parsed.data.more, state: 'idle' };
    });
  };
  const remove = async (row: T) => {
    const { title, message } = kind.confirm(row);
    if (!(await ConfirmDialog({ title, message, confirmLabel: 'Удалить', danger: true }))) return;
    if (!(await consoleDelete(`${kind.path}/${encodeURIComponent(row.id)}`, kind.deleteTitle))) return;
    setGone((current) => new Set(current).add(row.id));
    if (shown.length === 1 && older.more) onEmptied();
  };
  if (shown.length === 0) return <p className="admin-muted">{kind.empty}</p>;
  return (
    <>
      <ul className="admin-expressions">
        {shown.map((row) => (
          <li key={row.id} className="admin-expression">
            <kind.Picture row={row} />
            <strong>{kind.label(row)}</strong>
            <span className="admin-muted">{kind.place(row)}</span>
            <button type="button" className="icon-button" aria-label={`Удалить ${kind.label(row)}`} title="Удалить" onClick={() => void remove(row)}>
              <Trash size={16} />
            </button>
          </li>
        ))}
      </ul>
      {older.more ? (
        <button type="button" className="admin-button" disabled={older.state === 'loading'} onClick={() => void more()}>
          {older.state === 'failed' ? 'Не догрузилось — ещё раз' : older.state === 'loading' ? 'Загрузка…' : 'Показать ещё'}
        </button>
      ) : null}
    </>
  );
}

export function ExpressionsTab<T extends ExpressionRow>({ kind }: { kind: ExpressionKind<T> }) {
  const read = useConsoleRead(kind.path, kind.schema);
  return (
    <div className="admin-tab">
      <h2 className="admin-heading">{kind.heading}</h2>
      <ListStates read={read} rows={4} skeleton={kind.skeleton} failure={kind.failure} stale="Список мог устареть — обновить не вышло.">
        {(page) => <Grid key={read.version} kind={kind} first={page} onEmptied={read.reload} />}
      </ListStates>
    </div>
  );
}
