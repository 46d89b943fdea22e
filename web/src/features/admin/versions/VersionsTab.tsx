// "Версии": which versions of the application and of the site people last signed in with, and,
// under an opened row, who they are.
import { useState } from 'react';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { clientTag, seenText } from '../users/userWords';
import { FailureNote, ListStates } from '../ListStates';
import { PersonRow } from '../PersonRow';
import { BAD_DATA_TEXT, useConsoleRead } from '../useConsoleRead';
import { clientVersionLabel } from './versionLabel';
import { versionPeopleSchema, versionSummarySchema, type VersionPerson, type VersionRow } from './versionsWire';

type Client = 'app' | 'web';

/** A failed console read of these tabs: a 404 means the operator's rights or session are gone. */
export const lostOrFailed = (outcome: RequestOutcome): string => (outcome.ok ? BAD_DATA_TEXT : outcome.status === 404 ? 'Права оператора сняты или сеанс закончился.' : текстНеЗагрузилось(outcome));

const PANELS: { client: Client; title: string; empty: string; unnumbered: string }[] = [
  { client: 'app', title: 'Приложение', empty: 'С приложения ещё никто не заходил с тех пор, как версии записываются.', unnumbered: 'без номера — приложение старше записи версий' },
  { client: 'web', title: 'Сайт', empty: 'С сайта ещё никто не заходил с тех пор, как версии записываются.', unnumbered: 'без номера' },
];

function personLine(person: VersionPerson, client: Client): string {
  const seen = seenText(person);
  const other = client === 'app' ? person.webVersion : person.appVersion;
  const otherText = other !== null ? ` · ${client === 'app' ? 'сайт' : 'приложение'} ${clientVersionLabel(other)}` : '';
  return `${person.username ? `@${person.username} · ` : ''}${seen}${otherText}`;
}

function People({ client, version, onOpenUser }: { client: Client; version: string | null; onOpenUser: (id: string) => void }) {
  const [onlineOnly, setOnlineOnly] = useState(version === null);
  const query = new URLSearchParams({ client, version: version ?? '', ...(onlineOnly ? { online: '1' } : {}) });
  const read = useConsoleRead(`/api/admin/versions/people?${query}`, versionPeopleSchema, lostOrFailed);
  return (
    <div className="admin-version-people">
      {version !== null ? (
        <div className="admin-chips" role="group" aria-label="Кого показать">
          {[false, true].map((online) => (
            <button key={String(online)} type="button" className="admin-chip" aria-pressed={onlineOnly === online} onClick={() => setOnlineOnly(online)}>
              {online ? 'В сети' : 'Все'}
            </button>
          ))}
        </div>
      ) : null}
      {read.data === null && read.error !== null ? (
        <FailureNote text="Список людей не загрузился — это не «никого нет»." reason={read.error} onRetry={read.reload} />
      ) : read.data === null ? (
        <p className="admin-muted" role="status">Загружаем людей…</p>
      ) : read.data.люди.length === 0 ? (
        <p className="admin-muted">{onlineOnly ? 'Сейчас в сети с этой версии никого.' : 'Никого на этой версии.'}</p>
      ) : (
        <>
          <p className="admin-muted">{read.data.люди.length < read.data.всего ? `Показано ${read.data.люди.length} из ${read.data.всего} — свежие сверху` : `${read.data.всего} чел.`}</p>
          <ul className="admin-rows">
            {read.data.люди.map((person) => {
              const tag = person.online ? clientTag(person.clients) : null;
              return (
                <PersonRow
                  key={person.steamId64}
                  id={person.steamId64}
                  name={person.name}
                  avatar={person.avatar}
                  marks={tag ? <span className="admin-tag">{tag}</span> : null}
                  line={personLine(person, client)}
                  onOpen={() => onOpenUser(person.steamId64)}
                />
              );
            })}
          </ul>
        </>
      )}
    </div>
  );
}

function Panel({ panel, rows, open, onOpen, onOpenUser }: { panel: (typeof PANELS)[number]; rows: VersionRow[]; open: string | null; onOpen: (key: string | null) => void; onOpenUser: (id: string) => void }) {
  const widest = Math.max(1, ...rows.map((row) => Math.max(row.люди, row.вСети)));
  const newest = rows.findIndex((row) => row.версия !== null);
  return (
    <section className="admin-panel" aria-label={panel.title}>
      <h3>
        {panel.title} <span className="admin-muted">{rows.reduce((sum, row) => sum + row.люди, 0)}</span>
      </h3>
      {rows.length === 0 ? <p className="admin-muted">{panel.empty}</p> : null}
      <ul className="admin-rows">
        {rows.map((row, at) => {
          const key = `${panel.client}|${row.версия ?? ''}|${row.версия === null}`;
          const opened = open === key;
          return (
            <li key={key} className="admin-version">
              <button type="button" className="admin-row-open" aria-expanded={opened} onClick={() => onOpen(opened ? null : key)}>
                <span className="admin-row-main">
                  <strong>
                    {row.версия === null ? panel.unnumbered : clientVersionLabel(row.версия)}
                    {at === newest ? <span className="admin-tag">новейшая</span> : null}
                  </strong>
                  <span className="admin-bar" style={{ width: `${(100 * Math.max(row.люди, row.вСети)) / widest}%` }} aria-hidden="true" />
                  <span className="admin-muted">
                    {row.вСети} в сети{row.версия !== null ? ` · ${row.месяц} за месяц · ${row.люди} всего` : ''}
                  </span>
                </span>
              </button>
              {opened ? <People client={panel.client} version={row.версия} onOpenUser={onOpenUser} /> : null}
            </li>
          );
        })}
      </ul>
    </section>
  );
}

export default function VersionsTab({ onOpenUser }: { onOpenUser: (id: string) => void }) {
  const read = useConsoleRead('/api/admin/versions', versionSummarySchema, lostOrFailed);
  const [open, setOpen] = useState<string | null>(null);
  const online = read.data?.вСети;
  return (
    <div className="admin-tab">
      <div className="admin-toolbar">
        <h2 className="admin-heading">Версии клиентов</h2>
        <button type="button" className="admin-button" disabled={read.loading} onClick={read.reload}>
          {read.loading ? 'Обновляю…' : 'Обновить'}
        </button>
      </div>
      <p className="admin-muted">
        {online ? `Сейчас в сети: приложением ${online.app}, сайтом ${online.web}. ` : ''}Версия записывается при входе — у каждого последняя, с которой он заходил.
      </p>
      <ListStates read={read} skeleton="Загружаем версии…" failure="Сводка версий не загрузилась — это не «никто не заходил»." stale="Сводка могла устареть — обновить не вышло.">
        {(summary) => (
          <div className="admin-panels">
            {PANELS.map((panel) => (
              <Panel key={panel.client} panel={panel} rows={summary[panel.client]} open={open} onOpen={setOpen} onOpenUser={onOpenUser} />
            ))}
          </div>
        )}
      </ListStates>
    </div>
  );
}
