// "Украшения": who wears which look item, in profiles and in guild profiles; an item's place on
// the pickers' shelves; and the people wearing the selected item.
import { useEffect, useState, type ReactNode } from 'react';
import { запрос } from '../../../services/api/apiClient';
import { ВИДЫ_УКРАШЕНИЙ, НАЗВАНИЕ_ВИДА, type DecorKind } from '../../../shared/looks';
import { FailureNote, ListStates } from '../ListStates';
import { PersonRow } from '../PersonRow';
import { useConsoleRead } from '../useConsoleRead';
import { dateTimeText, seenText } from '../users/userWords';
import { lostOrFailed } from '../versions/VersionsTab';
import { lookRows, panelFigures, worn, type LookRow } from './lookRows';
import { LOOKS_CHANGED } from './looksChanged';
import { looksSummarySchema, shelfSchema, wearersSchema, type ShelfEntry } from './looksWire';

type Selection = { вид: DecorKind; вещь: string };

function Shelf({ kind, row, onShelf }: { kind: DecorKind; row: LookRow; onShelf: (shelf: ShelfEntry[]) => void }) {
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const toggle = async () => {
    setSaving(true);
    setError(null);
    const outcome = await запрос('/api/admin/cosmetics/shelf', { method: 'PUT', body: JSON.stringify({ kind, item: row.item, hidden: row.offShelfSince === null }) }, { retry: false });
    const parsed = outcome.ok ? shelfSchema.safeParse(await outcome.json()) : null;
    setSaving(false);
    if (parsed?.success) onShelf(parsed.data.полка);
    else setError(`Не сохранилось. ${lostOrFailed(outcome)}`);
  };
  return (
    <div className="admin-note">
      {row.name}. {row.offShelfSince ? `Снято с полок ${dateTimeText(row.offShelfSince)} — в окнах выбора не предлагается.` : 'На полках — предлагается в окнах выбора.'}{' '}
      <button type="button" className="admin-button" disabled={saving} onClick={() => void toggle()}>
        {saving ? 'Сохраняю…' : row.offShelfSince ? 'Вернуть на полки' : 'Снять с полок'}
      </button>
      {error ? <p className="admin-error" role="alert">{error}</p> : null}
    </div>
  );
}

function WearersList({ selection, version, onOpenUser }: { selection: Selection; version: number; onOpenUser: (id: string) => void }) {
  const read = useConsoleRead(`/api/admin/cosmetics/wearers?${new URLSearchParams({ kind: selection.вид, item: selection.вещь })}`, wearersSchema, lostOrFailed);
  const { reload } = read;
  useEffect(() => {
    if (version > 0) reload();
  }, [version, reload]);
  if (read.data === null) return read.error ? <FailureNote text="Список людей не загрузился — это не «никто не носит»." reason={read.error} onRetry={read.reload} /> : <p className="admin-muted" role="status">Загружаем людей…</p>;
  const { люди, всего } = read.data;
  if (люди.length === 0) return <p className="admin-muted">Сейчас этого не носит никто — сводка старше списка.</p>;
  return (
    <>
      {люди.length < всего ? <p className="admin-muted">Показано {люди.length} из {всего} — свежие сверху</p> : null}
      <ul className="admin-rows">
        {люди.map((person) => {
          const where = [person.вПрофиле ? 'в профиле' : null, person.серверов > 0 ? `на серверах: ${person.серверов}` : null].filter(Boolean).join(', ');
          const seen = seenText(person);
          return (
            <PersonRow
              key={person.steamId64}
              id={person.steamId64}
              name={person.name}
              avatar={person.avatar}
              marks={person.подписка ? null : <span className="admin-tag">погасло</span>}
              line={`${person.username ? `@${person.username} · ` : ''}${where} · ${seen}`}
              onOpen={() => onOpenUser(person.steamId64)}
            />
          );
        })}
      </ul>
    </>
  );
}

function KindPanel({ kind, rows, selection, onSelect, children }: { kind: DecorKind; rows: LookRow[]; selection: Selection | null; onSelect: (row: LookRow) => void; children: ReactNode }) {
  const figures = panelFigures(rows);
  const widest = Math.max(1, ...rows.map((row) => row.inProfiles + row.inGuilds));
  const idle = rows.filter((row) => !worn(row));
  const picked = (row: LookRow) => selection?.вид === kind && selection.вещь === row.item;
  return (
    <section className="admin-panel" aria-label={НАЗВАНИЕ_ВИДА[kind]}>
      <h3>
        {НАЗВАНИЕ_ВИДА[kind]} <span className="admin-muted">{figures.wearers} · носят {figures.wornItems} из {figures.items}{figures.offShelf > 0 ? ` · снято с полок: ${figures.offShelf}` : ''}</span>
      </h3>
      <ul className="admin-rows">
        {rows.filter(worn).map((row) => (
          <li key={row.item} className="admin-version" data-unknown={row.known ? undefined : ''}>
            <button type="button" className="admin-row-open" aria-expanded={picked(row)} onClick={() => onSelect(row)}>
              <span className="admin-row-main">
                <strong>
                  {row.name}
                  {row.offShelfSince ? <span className="admin-tag">снято с полок</span> : null}
                </strong>
                <span className="admin-bar" style={{ width: `${(100 * (row.inProfiles + row.inGuilds)) / widest}%` }} aria-hidden="true" />
                <span className="admin-muted">
                  {[`${row.inProfiles} в профиле`, row.faded > 0 ? `${row.faded} погасло` : null, row.inGuilds > 0 ? `${row.inGuilds} на серверах` : null].filter(Boolean).join(' · ')}
                </span>
              </span>
            </button>
            {picked(row) ? children : null}
          </li>
        ))}
      </ul>
      {idle.length > 0 ? (
        <div className="admin-chips" role="group" aria-label="Не носит никто:">
          <span className="admin-muted">Не носит никто:</span>
          {idle.map((row) => (
            <button key={row.item} type="button" className="admin-chip" aria-pressed={picked(row)} data-off={row.offShelfSince ? '' : undefined} aria-label={row.offShelfSince ? `${row.name} — снято с полок` : row.name} onClick={() => onSelect(row)}>
              {row.name}
            </button>
          ))}
        </div>
      ) : null}
      {idle.some(picked) ? children : null}
    </section>
  );
}

export default function LooksTab({ onOpenUser }: { onOpenUser: (id: string) => void }) {
  const read = useConsoleRead('/api/admin/cosmetics', looksSummarySchema, lostOrFailed);
  const [selection, setSelection] = useState<Selection | null>(null);
  // The shelf a change returned, until the next summary replaces it.
  const [shelf, setShelf] = useState<{ version: number; entries: ShelfEntry[] } | null>(null);
  const [changes, setChanges] = useState(0);
  const { reload, version } = read;
  useEffect(() => {
    const changed = () => {
      reload();
      setChanges((n) => n + 1);
    };
    window.addEventListener(LOOKS_CHANGED, changed);
    return () => window.removeEventListener(LOOKS_CHANGED, changed);
  }, [reload]);
  return (
    <div className="admin-tab">
      <div className="admin-toolbar">
        <h2 className="admin-heading">Украшения подписки</h2>
        <button type="button" className="admin-button" onClick={read.reload}>
          Обновить
        </button>
      </div>
      <p className="admin-muted">
        Кто что носит — в профиле и в облике на серверах. «Погасло» — надето, но подписка кончилась: выбор хранится, а другим вещь не видна. «Снято с полок» — вещь убрана из выбора; у тех, кто её уже носит, она остаётся.
      </p>
      <ListStates read={read} skeleton="Загружаем украшения…" failure="Сводка украшений не загрузилась — это не «никто не носит»." stale="Сводка могла устареть — обновить не вышло.">
        {(summary) => {
          const current = { ...summary, полка: shelf?.version === version ? shelf.entries : summary.полка };
          return (
            <div className="admin-panels">
              {ВИДЫ_УКРАШЕНИЙ.map((kind) => {
                const rows = lookRows(kind, current);
                const selectedRow = selection?.вид === kind ? rows.find((row) => row.item === selection.вещь) : undefined;
                return (
                  <KindPanel key={kind} kind={kind} rows={rows} selection={selection} onSelect={(row) => setSelection(selectedRow === row ? null : { вид: kind, вещь: row.item })}>
                    {selectedRow ? (
                      <div className="admin-version-people">
                        <Shelf kind={kind} row={selectedRow} onShelf={(entries) => setShelf({ version, entries })} />
                        {worn(selectedRow) ? <WearersList selection={{ вид: kind, вещь: selectedRow.item }} version={changes} onOpenUser={onOpenUser} /> : null}
                      </div>
                    ) : null}
                  </KindPanel>
                );
              })}
            </div>
          );
        }}
      </ListStates>
    </div>
  );
}
