// "Репутация": the appeals that wait, one person's standing card with the violations on record,
// and the changes an operator makes to them.
import { useEffect, useState } from 'react';
import { useStore } from 'zustand';
import { Avatar } from '../../../kit/Avatar';
import { ConfirmDialog } from '../../../kit/confirm';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { запрос } from '../../../services/api/apiClient';
import * as store from '../../../store';
import { consoleRowAction } from '../consoleActions';
import { FailureNote, MoreButton, StaleBanner } from '../ListStates';
import { createPagedQueue } from '../pagedQueue';
import { useConsoleRead } from '../useConsoleRead';
import { activeViolationsText, expiryInstant, localDay, remainingText, weightClass } from './standingWords';
import { appealSchema, SEVERITY_LABELS, standingCardSchema, type Appeal, type Violation } from './standingWire';
import { ViolationForm } from './ViolationForm';
import { z } from 'zod';

const APPEALS_PAGE = 50;
const appealPageSchema = z.object({ items: z.array(appealSchema) });
const day = (iso: string) => new Date(iso).toLocaleDateString('ru-RU', { day: 'numeric', month: 'short', year: 'numeric' });

function cardFailure(outcome: RequestOutcome): string {
  if (outcome.ok) return 'Сервер вернул неполную карточку репутации.';
  if (outcome.status === 0) return 'Не удалось прочитать репутацию. Повторите загрузку.';
  if (outcome.status === 404) return outcome.отказ?.error === 'gone' ? 'Такого человека нет — проверьте номер.' : 'Права оператора сняты или сеанс закончился.';
  if (outcome.status === 400) return 'Это не похоже на номер человека.';
  return текстНеЗагрузилось(outcome);
}

function ViolationRow({ item, busy, change }: { item: Violation; busy: boolean; change: (url: string, init: RequestInit, title: string, confirm?: () => Promise<boolean>) => void }) {
  const url = `/api/admin/violations/${encodeURIComponent(item.id)}`;
  const source = item.source === 'auto' ? 'автомат' : (item.createdBy ?? 'оператор');
  return (
    <li className="admin-report" data-inactive={item.active ? undefined : ''}>
      <strong>
        {item.reason} <span className="admin-tag">{SEVERITY_LABELS[item.severity]}</span>
      </strong>
      <span className="admin-muted">
        {source}
        {item.reportId ? ' · из жалобы' : ''}
        {item.appeal === 'pending' ? ' · ждёт разбора' : ''}
        {item.revokedAt ? ' · снято' : ''} · {item.active ? `${remainingText(item.expiresAt)} · ${day(item.createdAt)}` : `не считается · ${day(item.createdAt)}`}
      </span>
      {item.details ? <span className="admin-muted">{item.details}</span> : null}
      {item.active ? (
        <div className="admin-actions">
          <label className="admin-field">
            <span>Истекает</span>
            <input
              type="date"
              value={localDay(item.expiresAt)}
              disabled={busy}
              onChange={(event) => {
                const expiresAt = expiryInstant(event.target.value);
                if (expiresAt) change(url, { method: 'PATCH', body: JSON.stringify({ expiresAt }) }, 'Срок не изменён');
              }}
            />
          </label>
          <button
            type="button"
            className="admin-button danger"
            disabled={busy}
            onClick={() =>
              change(url, { method: 'DELETE' }, 'Нарушение не снято', () =>
                ConfirmDialog({ title: 'Снять нарушение?', message: `«${item.reason}» перестанет считаться, и ступень пересчитается сразу.`, confirmLabel: 'Снять', danger: true }),
              )
            }
          >
            Снять
          </button>
        </div>
      ) : null}
    </li>
  );
}

interface Older {
  /** The first page these rows continue: a new reading of the card starts them afresh. */
  basis: string;
  rows: Violation[];
  cursor: string | null;
  loading: boolean;
  error: string | null;
}

/** Older violations after the card's first page, taken again from that page whenever it is read anew. */
function useOlderViolations(userId: string, schema: ReturnType<typeof standingCardSchema>, first: { cursor: string | null; version: number; busy: boolean }) {
  const basis = `${first.version}|${first.cursor ?? ''}`;
  const fresh: Older = { basis, rows: [], cursor: first.cursor, loading: false, error: null };
  const [kept, setKept] = useState<Older>(fresh);
  const older = kept.basis === basis ? kept : fresh;
  const more = async (shown: readonly Violation[]) => {
    const sent = older.cursor;
    if (sent === null || older.loading || first.busy) return;
    setKept({ ...older, loading: true });
    // Not retried by itself: the button offers "ещё раз".
    const outcome = await запрос(`/api/admin/standing/${encodeURIComponent(userId)}?cursor=${encodeURIComponent(sent)}`, undefined, { retry: false });
    const parsed = outcome.ok ? schema.safeParse(await outcome.json()) : null;
    const page = parsed?.success && parsed.data.курсорНарушений !== sent ? parsed.data : null;
    const same = (state: Older) => state.basis === basis && state.cursor === sent;
    if (!page) {
      const text = outcome.status === 0 ? 'Не удалось прочитать продолжение. Повторите загрузку.' : `Не догрузилось — показанное выше на месте. ${outcome.ok ? 'Сервер вернул неполную карточку репутации.' : текстНеЗагрузилось(outcome)}`;
      return setKept((state) => (same(state) ? { ...state, loading: false, error: text } : state));
    }
    setKept((state) => {
      if (!same(state)) return state;
      const known = new Set([...shown, ...state.rows].map((item) => item.id));
      return { basis, rows: [...state.rows, ...page.violations.filter((item) => !known.has(item.id))], cursor: page.курсорНарушений ?? null, loading: false, error: null };
    });
  };
  return { older, more };
}

function Card({ userId }: { userId: string }) {
  const [schema] = useState(() => standingCardSchema(userId));
  const read = useConsoleRead(`/api/admin/standing/${encodeURIComponent(userId)}`, schema, cardFailure);
  const { older, more } = useOlderViolations(userId, schema, { cursor: read.data?.курсорНарушений ?? null, version: read.version, busy: read.loading === true });
  const [busy, setBusy] = useState(false);
  const [recording, setRecording] = useState(false);
  const change = (url: string, init: RequestInit, title: string, confirm?: () => Promise<boolean>) => {
    if (busy) return;
    setBusy(true);
    void (async () => {
      try {
        if (confirm && !(await confirm())) return;
        if (await consoleRowAction(url, init, title)) read.reload();
      } finally {
        setBusy(false);
      }
    })();
  };
  const card = read.data;
  if (!card) {
    if (!read.error) return <p className="admin-muted" role="status">Загружаем репутацию…</p>;
    return <FailureNote text={read.error} reason="" onRetry={read.reload} retryLabel="Попробовать снова" />;
  }
  const active = card.действующихВсего ?? card.violations.filter((item) => item.active).length;
  return (
    <section className="admin-panel" aria-label="Репутация">
      {read.error ? <StaleBanner text={`Репутация могла измениться. ${read.error}`} onRetry={read.reload} /> : null}
      <header className="admin-standing-head" data-weight={weightClass(card.weight)}>
        <div>
          <h3>{card.levelName}</h3>
          <span className="admin-muted">
            {card.name ?? card.userId} · вес {card.weight} · {activeViolationsText(active)}
            {card.until ? ` · снимется ${remainingText(card.until)}` : ''}
          </span>
        </div>
        <span className="admin-muted">{card.reports.reviewed === 0 ? 'поданных жалоб ещё не разбирали' : `поданных жалоб разобрано ${card.reports.reviewed}, подтвердилось ${card.reports.upheld}`}</span>
      </header>
      {card.restrictions.length > 0 ? (
        <ul className="admin-plain">
          {card.restrictions.map((line) => (
            <li key={line}>{line}</li>
          ))}
        </ul>
      ) : null}
      {card.violations.length === 0 ? <p className="admin-muted">Нарушений не было.</p> : null}
      <ul className="admin-rows">
        {[...card.violations, ...older.rows].map((item) => (
          <ViolationRow key={item.id} item={item} busy={busy} change={change} />
        ))}
      </ul>
      {older.error ? <p className="admin-error">{older.error}</p> : null}
      {older.cursor !== null ? (
        <button type="button" className="admin-button" disabled={older.loading} onClick={() => void more(card.violations)}>
          {older.loading ? 'Загружаю…' : older.error ? 'Не догрузилось — ещё раз' : 'Показать ещё'}
        </button>
      ) : null}
      {recording ? (
        <ViolationForm
          userId={userId}
          onRecorded={() => {
            setRecording(false);
            read.reload();
          }}
        />
      ) : (
        <button type="button" className="admin-button" onClick={() => setRecording(true)}>
          Выдать нарушение
        </button>
      )}
    </section>
  );
}

function AppealRow({ appeal, busy, decide, onOpen }: { appeal: Appeal; busy: boolean; decide: (appeal: Appeal, decision: 'overturned' | 'upheld') => void; onOpen: () => void }) {
  return (
    <li className="admin-report">
      <div className="admin-row">
        <Avatar name={appeal.name ?? appeal.userId} seed={appeal.userId} src={appeal.avatar} size={28} />
        <span className="admin-row-main">
          <strong>
            {appeal.name ?? appeal.userId} <span className="admin-tag">{SEVERITY_LABELS[appeal.severity]}</span>
          </strong>
          <span className="admin-muted">
            {appeal.reason} · {remainingText(appeal.expiresAt)}
          </span>
        </span>
        <button type="button" className="admin-link" onClick={onOpen}>
          Вся репутация →
        </button>
      </div>
      {appeal.details ? <span className="admin-muted">{appeal.details}</span> : null}
      <p className="admin-quote">{appeal.appealText || 'Обжалование без текста.'}</p>
      <div className="admin-actions">
        <button type="button" className="admin-button" disabled={busy} onClick={() => decide(appeal, 'overturned')}>
          Отменить нарушение
        </button>
        <button type="button" className="admin-button danger" disabled={busy} onClick={() => decide(appeal, 'upheld')}>
          Оставить в силе
        </button>
      </div>
    </li>
  );
}

function createAppealQueue() {
  return createPagedQueue<Appeal, 'appeals'>('appeals', {
    read: (url) => запрос(url),
    first: () => '/api/admin/appeals',
    next: (_, last) => `/api/admin/appeals?after=${encodeURIComponent(last.cursor)}`,
    rows: (body) => {
      const parsed = appealPageSchema.safeParse(body);
      return parsed.success ? parsed.data.items : null;
    },
    // A full page may have another behind it.
    hasMore: (size) => size > 0 && size % APPEALS_PAGE === 0,
  });
}

function Appeals({ onOpen }: { onOpen: (userId: string) => void }) {
  const [queue] = useState(createAppealQueue);
  const { shown, error, more, moreError } = useStore(queue.store);
  useEffect(() => {
    void queue.load();
    return queue.retire;
  }, [queue]);
  const [busy, setBusy] = useState(false);
  const reload = () => void queue.load();
  const decide = async (appeal: Appeal, decision: 'overturned' | 'upheld') => {
    if (busy) return;
    setBusy(true);
    try {
      if (
        decision === 'upheld' &&
        !(await ConfirmDialog({ title: 'Оставить нарушение в силе?', message: 'Человек увидит, что обжалование рассмотрено и отклонено. Повторно обжаловать это нарушение будет нельзя.', confirmLabel: 'Оставить в силе', danger: true }))
      )
        return;
      const done = await consoleRowAction(`/api/admin/appeals/${encodeURIComponent(appeal.id)}`, { method: 'POST', body: JSON.stringify({ decision }) }, 'Обжалование не разобрано');
      if (!done) return;
      queue.remove(appeal.id);
      void store.loadAdminAttention();
    } finally {
      setBusy(false);
    }
  };
  if (!shown) {
    if (!error) return <p className="admin-muted" role="status">Загружаем обжалования…</p>;
    return <FailureNote text="Очередь не загрузилась — это не «никто не ждёт»." reason={error} onRetry={reload} retryLabel="Попробовать снова" />;
  }
  return (
    <section className="admin-panel" aria-label="Обжалования">
      <h3>Обжалования</h3>
      {error ? <StaleBanner text={`Очередь могла устареть — обновить не вышло. ${error}`} onRetry={reload} /> : null}
      {shown.rows.length === 0 ? <p className="admin-muted">Никто не ждёт ответа — очередь пуста.</p> : null}
      <ul className="admin-rows">
        {shown.rows.map((appeal) => (
          <AppealRow key={appeal.id} appeal={appeal} busy={busy} decide={(item, decision) => void decide(item, decision)} onOpen={() => onOpen(appeal.userId)} />
        ))}
      </ul>
      {shown.more ? <MoreButton state={more} reason={moreError} onMore={() => void queue.loadMore()} /> : null}
    </section>
  );
}

export function StandingTab({ selected, onSelect }: { selected: string | null; onSelect: (userId: string | null) => void }) {
  const [typed, setTyped] = useState('');
  if (selected !== null) {
    return (
      <div className="admin-tab">
        <button type="button" className="admin-link" onClick={() => onSelect(null)}>
          ← К очереди обжалований
        </button>
        <Card key={selected} userId={selected} />
      </div>
    );
  }
  return (
    <div className="admin-tab">
      <form
        className="admin-toolbar"
        aria-label="Номер человека — открыть репутацию"
        onSubmit={(event) => {
          event.preventDefault();
          if (typed.trim() !== '') onSelect(typed.trim());
        }}
      >
        <input className="admin-search" value={typed} placeholder="Номер человека — открыть репутацию" aria-label="Номер человека — открыть репутацию" onChange={(event) => setTyped(event.target.value)} />
        <button type="submit" className="admin-button" disabled={typed.trim() === ''}>
          Открыть
        </button>
      </form>
      <Appeals onOpen={onSelect} />
    </div>
  );
}

