// "Лимиты" on the user card: the person's own numbers in place of their level's, set or taken off
// one at a time with a reason for the journal, and the history of those changes.
import { useCallback, useEffect, useState } from 'react';
import { запрос } from '../../../services/api/apiClient';
import { auditPageSchema, type AuditEntry } from '../consoleWire';
import { FailureNote } from '../ListStates';
import { dateTimeText } from './userWords';
import { capitalised, historyText, loadFailureText, personalAnswerSchema, personalRowsSchema, saveFailureText, savedText, typedRefusal, valueText, type PersonalRow } from './personalCeilingWords';

type Loaded<T> = { data: T } | { failure: string } | null;

function useRead<T>(path: string, read: (body: unknown) => T | null): [Loaded<T>, () => void] {
  const [state, setState] = useState<Loaded<T>>(null);
  const [round, setRound] = useState(0);
  useEffect(() => {
    let live = true;
    void (async () => {
      const outcome = await запрос(path, undefined, { retry: false });
      const data = outcome.ok ? read(await outcome.json()) : null;
      if (live) setState(data !== null ? { data } : { failure: loadFailureText(outcome) });
    })();
    return () => {
      live = false;
    };
  }, [path, read, round]);
  return [state, useCallback(() => setRound((n) => n + 1), [])];
}

const readRows = (body: unknown) => personalRowsSchema.safeParse(body).data?.строки ?? null;
const readHistory = (body: unknown) => auditPageSchema.safeParse(body).data?.items ?? null;

function Row({ row, reason, busy, onSave }: { row: PersonalRow; reason: string; busy: boolean; onSave: (key: string, value: number | null) => Promise<boolean> }) {
  const [typed, setTyped] = useState('');
  const refusal = typedRefusal(row.ключ, typed, reason);
  const reasoned = reason.trim().length >= 2;
  const save = async (value: number | null) => {
    if (await onSave(row.ключ, value)) setTyped('');
  };
  return (
    <li className="admin-ceiling-row">
      <strong>{capitalised(row.ключ)}</strong>
      <span>{valueText(row)}</span>
      {row.личное ? (
        <span className="admin-muted">
          Автор: {row.личное.ктоИмя ?? row.личное.кто}, {dateTimeText(row.личное.когда)} — «{row.личное.причина}»
        </span>
      ) : null}
      {row.нельзя !== undefined ? (
        <span className="admin-muted">Лично не правится: {row.нельзя}</span>
      ) : (
        <div className="admin-actions">
          <input type="number" min={1} max={row.верх} step={1} placeholder={String(row.итог)} aria-label={capitalised(row.ключ)} value={typed} onChange={(event) => setTyped(event.target.value)} />
          <button type="button" className="admin-button" disabled={busy || typed.trim() === '' || refusal !== null} onClick={() => void save(Number(typed))}>
            Поставить
          </button>
          {row.личное ? (
            <button type="button" className="admin-button" disabled={busy || !reasoned} onClick={() => void save(null)}>
              Снять личное
            </button>
          ) : null}
          {refusal !== null ? <span className="admin-error">{refusal}</span> : null}
        </div>
      )}
    </li>
  );
}

function History({ path }: { path: string }) {
  const [history] = useRead(path, readHistory);
  if (history === null) return null;
  if ('failure' in history) return <p className="admin-error">История не загрузилась. {history.failure}</p>;
  if (history.data.length === 0) return <p className="admin-muted">Личных правок у этого человека не было.</p>;
  return (
    <ul className="admin-plain">
      {history.data.map((entry: AuditEntry) => (
        <li key={entry.id}>
          {historyText(entry.metadata)}{' '}
          <span className="admin-muted">
            {dateTimeText(entry.createdAt)} · {entry.actorName}
          </span>
        </li>
      ))}
    </ul>
  );
}

export function PersonalCeilings({ id, onClose }: { id: string; onClose: () => void }) {
  const base = `/api/admin/users/${encodeURIComponent(id)}/ceilings`;
  const [rows, reload] = useRead(base, readRows);
  const [reason, setReason] = useState('');
  const [busy, setBusy] = useState(false);
  const [line, setLine] = useState<{ text: string; bad: boolean } | null>(null);
  const [history, setHistory] = useState<number | null>(null);

  const save = async (key: string, value: number | null): Promise<boolean> => {
    setBusy(true);
    setLine(null);
    const outcome = await запрос(base, { method: 'POST', body: JSON.stringify({ ключ: key, значение: value, причина: reason.trim() }) }, { retry: false });
    setBusy(false);
    if (!outcome.ok) {
      setLine({ text: saveFailureText(outcome), bad: true });
      return false;
    }
    setLine({ text: savedText(key, personalAnswerSchema.safeParse(await outcome.json()).data ?? null), bad: false });
    reload();
    setHistory((round) => (round === null ? null : round + 1));
    return true;
  };

  return (
    <section aria-label="Лимиты" className="admin-panel admin-ceilings">
      <h4>Лимиты</h4>
      {rows === null ? <p className="admin-muted">Загружаю лимиты…</p> : null}
      {rows !== null && 'failure' in rows ? <FailureNote text={rows.failure} reason="" onRetry={reload} /> : null}
      {rows !== null && 'data' in rows ? (
        <>
          <p className="admin-muted">Личное число заменяет ступень целиком — больше или меньше. Подписка его не сдвигает; вернуть человека к ступени — «Снять личное».</p>
          <label className="admin-field">
            Причина — она попадёт в журнал
            <input value={reason} maxLength={200} placeholder="например: флуд длинными простынями" onChange={(event) => setReason(event.target.value)} />
          </label>
          <ul className="admin-rows">
            {rows.data.map((row) => (
              <Row key={row.ключ} row={row} reason={reason} busy={busy} onSave={save} />
            ))}
          </ul>
        </>
      ) : null}
      {line ? (
        <p className={line.bad ? 'admin-error' : 'admin-note'} role="status">
          {line.text}
        </p>
      ) : null}
      <div className="admin-actions">
        <button type="button" className="admin-button" onClick={() => setHistory((round) => (round === null ? 0 : null))}>
          {history === null ? 'История правок' : 'Скрыть историю'}
        </button>
        <button type="button" className="admin-button" disabled={busy} onClick={onClose}>
          Закрыть
        </button>
      </div>
      {history !== null ? <History key={history} path={`/api/admin/audit?targetId=${encodeURIComponent(id)}&action=user.ceiling&limit=30`} /> : null}
    </section>
  );
}
