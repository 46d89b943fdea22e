// "Журнал": what operators did, for everyone or for one person, newest first.
import { ArrowClockwise } from '@phosphor-icons/react';
import { useEffect, useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { запрос } from '../../../services/api/apiClient';
import { auditPageSchema, type AuditEntry } from '../consoleWire';
import type { z } from 'zod';
import { ListStates } from '../ListStates';
import { useConsoleRead } from '../useConsoleRead';
import { dateTimeText } from '../users/userWords';
import { actionLabel, metadataPhrase, targetLabel } from './auditWords';

const FILTER_DELAY_MS = 300;
type AuditPage = z.infer<typeof auditPageSchema>;

function Entry({ entry }: { entry: AuditEntry }) {
  const phrase = metadataPhrase(entry);
  return (
    <li className="admin-row">
      <Avatar name={entry.actorName} seed={entry.actorId} size={28} />
      <span className="admin-row-main">
        <strong>
          {entry.actorName} · {actionLabel(entry.action)}
        </strong>
        <span className="admin-muted">
          {targetLabel(entry.targetType)} · {entry.targetId ?? '—'}
          {phrase ? ` · ${phrase}` : ''}
        </span>
      </span>
      <span className="admin-muted">{dateTimeText(entry.createdAt)}</span>
    </li>
  );
}

/** The first page and the older ones it leads to; a new first page starts them again. */
function Pages({ first, target }: { first: AuditPage; target: string }) {
  const [older, setOlder] = useState<{ rows: AuditEntry[]; cursor: string | null; state: 'idle' | 'loading' | 'failed' }>({ rows: [], cursor: first.nextCursor, state: 'idle' });
  const more = async () => {
    if (older.cursor === null || older.state === 'loading') return;
    setOlder((current) => ({ ...current, state: 'loading' }));
    const outcome = await запрос(`/api/admin/audit?limit=50&cursor=${encodeURIComponent(older.cursor)}${target ? `&targetId=${encodeURIComponent(target)}` : ''}`);
    const parsed = outcome.ok ? auditPageSchema.safeParse(await outcome.json()) : null;
    setOlder((current) => (parsed?.success ? { rows: [...current.rows, ...parsed.data.items], cursor: parsed.data.nextCursor, state: 'idle' } : { ...current, state: 'failed' }));
  };
  return (
    <>
      {first.items.length === 0 ? <p className="admin-muted">Действий пока не было.</p> : null}
      <ul className="admin-rows">
        {[...first.items, ...older.rows].map((entry) => (
          <Entry key={entry.id} entry={entry} />
        ))}
      </ul>
      {older.cursor !== null ? (
        <button type="button" className="admin-button" disabled={older.state === 'loading'} onClick={() => void more()}>
          {older.state === 'failed' ? 'Не догрузилось — ещё раз' : older.state === 'loading' ? 'Загрузка…' : 'Показать ещё'}
        </button>
      ) : null}
    </>
  );
}

export function AuditTab() {
  const [typed, setTyped] = useState('');
  const [target, setTarget] = useState('');
  useEffect(() => {
    const timer = setTimeout(() => setTarget(typed.trim()), FILTER_DELAY_MS);
    return () => clearTimeout(timer);
  }, [typed]);
  const read = useConsoleRead(`/api/admin/audit?limit=50${target ? `&targetId=${encodeURIComponent(target)}` : ''}`, auditPageSchema);
  return (
    <div className="admin-tab">
      <div className="admin-toolbar">
        <input className="admin-search" type="search" value={typed} placeholder="История по одному человеку — вставьте SteamID…" aria-label="История по одному человеку — вставьте SteamID…" onChange={(event) => setTyped(event.target.value)} />
        <strong>{target ? 'Действия по этому человеку' : 'Действия администраторов'}</strong>
        <button type="button" className="icon-button" aria-label="Обновить журнал" title="Обновить журнал" onClick={read.reload}>
          <ArrowClockwise size={18} />
        </button>
      </div>
      <ListStates read={read} skeleton="Загружаем журнал…" failure="Журнал не загрузился — это не «действий не было»." stale="Журнал мог устареть — обновить не вышло.">
        {(page) => <Pages key={`${target}|${read.version}`} first={page} target={target} />}
      </ListStates>
    </div>
  );
}
