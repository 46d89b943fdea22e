// A configuration in force, edited through a draft and a review with a reason, saved against the
// revision it was read at, and its history: the runtime one ("Защита и нагрузка") and, inside the
// pricing tab, the capability policy ("Доступ к возможностям").
import { useState } from 'react';
import { useConsoleDraft } from '../consoleDrafts';
import { ErrorLine, ListStates } from '../ListStates';
import { useConsoleRead } from '../useConsoleRead';
import { UNCONFIRMED_TEXT } from '../limits/limitsEditor';
import { saveConfig } from './configSave';
import { configChanges, consequenceNote, valueText, type ConfigKind } from './runtimeRules';
import { configHistorySchema, isSwitch, runtimeConfigSchema, type ConfigEntry, type RuntimeConfig } from './runtimeWire';

const HEADS: Record<ConfigKind, { title: string; lead: string }> = {
  runtime: { title: 'Защита и нагрузка', lead: 'Действующие значения в работающем процессе. Изменяемые настройки читаются на каждом новом действии без запросов к базе. Защищённые параметры показаны с причиной.' },
  capabilities: { title: 'Доступ к возможностям', lead: 'Одна политика для проверки доступа, показа оформления и состава подписки. Изменение уровня не включает отсутствующую функцию. Отданное бесплатно нельзя забрать обратно.' },
};

const GROUPS: Record<string, string> = {
  trust: 'Бюджеты доверия',
  suspicion: 'Оценка подозрительности',
  pressure: 'Сброс нагрузки',
  standing: 'Репутация',
  rateLimits: 'Частота запросов',
  warnings: 'Автоматические предупреждения',
  siege: 'Режим осады',
  infrastructure: 'Инфраструктура',
  voice: 'Голос',
  accounts: 'Учётные записи',
  music: 'Музыка',
};

function Field({ entry, text, locked, onChange }: { entry: ConfigEntry; text: string; locked: boolean; onChange: (text: string) => void }) {
  if (entry.readonlyReason) return <span>{valueText(entry, entry.value)} <span className="admin-muted admin-block">{entry.readonlyReason}</span></span>;
  if (typeof entry.codeValue === 'string') {
    return (
      <select className="admin-cell" value={text} disabled={locked} aria-label={entry.label} onChange={(event) => onChange(event.target.value)}>
        <option value="подписка">Подписка</option>
        <option value="все">Бесплатно всем</option>
      </select>
    );
  }
  if (isSwitch(entry)) {
    return (
      <select className="admin-cell" value={text} disabled={locked} aria-label={entry.label} onChange={(event) => onChange(event.target.value)}>
        <option value="1">Включено</option>
        <option value="0">Выключено</option>
      </select>
    );
  }
  return <input className="admin-cell" type="number" step={entry.integer === false ? 'any' : 1} min={entry.min} max={entry.max} value={text} readOnly={locked} aria-label={entry.label} onChange={(event) => onChange(event.target.value)} />;
}

function Editor({ kind, config, reload }: { kind: ConfigKind; config: RuntimeConfig; reload: () => void }) {
  const drafts = useConsoleDraft(kind);
  const [search, setSearch] = useState('');
  const [reviewing, setReviewing] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);
  const { changes, invalid } = configChanges(config, drafts.draft);
  const locked = !config.canEdit || saving || reviewing;
  const found = kind === 'capabilities' ? config.entries : config.entries.filter((entry) => `${entry.key} ${entry.label} ${entry.group ?? ''}`.toLocaleLowerCase('ru').includes(search.toLocaleLowerCase('ru')));
  const groups = [...new Set(found.map((entry) => entry.group ?? 'capabilities'))];

  const save = async () => {
    if (saving || invalid || drafts.unknown || drafts.reason.trim().length < 3) return;
    setSaving(true);
    drafts.setUnknown(true);
    const result = await saveConfig(kind, config.revision, drafts.reason.trim(), changes);
    setSaving(false);
    if (result.вид === 'неизвестно') return setError(UNCONFIRMED_TEXT);
    if (result.вид !== 'сохранено') {
      drafts.setUnknown(false);
      setError(result.text);
      if (result.вид === 'конфликт') reload();
      return;
    }
    drafts.setDraft({});
    drafts.setReason('');
    drafts.setUnknown(false);
    setReviewing(false);
    setSaved(true);
    reload();
  };
  const entryOf = (key: string) => config.entries.find((entry) => entry.key === key) as ConfigEntry;
  return (
    <>
      {drafts.restored && drafts.hasDraft ? <p className="admin-note">Черновик восстановлен. Сверьте его с текущими значениями и проверьте перед сохранением.</p> : null}
      {!config.canEdit ? <p className="admin-note">Доступно только для просмотра. Сохранять конфигурацию может основатель.</p> : null}
      {config.ignored && config.ignored.length > 0 ? <p className="admin-note">Эти сохранённые строки сейчас не действуют — работает значение из кода: {config.ignored.join(', ')}</p> : null}
      {saved ? <p className="admin-note">Настройки сохранены и применены.</p> : null}
      {drafts.unknown || error ? (
        <div className="admin-failure" role="alert">
          <p>{[drafts.unknown ? UNCONFIRMED_TEXT : null, error && error !== UNCONFIRMED_TEXT ? error : null].filter(Boolean).join(' ')} Черновик сохранён.</p>
          <button
            type="button"
            className="admin-button"
            onClick={() => {
              setReviewing(false);
              setError(null);
              drafts.setUnknown(false);
              reload();
            }}
          >
            Обновить данные и сверить черновик
          </button>
        </div>
      ) : null}
      {kind === 'runtime' ? <input className="admin-search" type="search" value={search} placeholder="Бюджет, порог, маршрут…" aria-label="Найти настройку" onChange={(event) => setSearch(event.target.value)} /> : null}
      {groups.map((group) => (
        <section key={group} className="admin-panel" aria-label={kind === 'runtime' ? (GROUPS[group] ?? group) : HEADS[kind].title}>
          {kind === 'runtime' ? <h3>{GROUPS[group] ?? group}</h3> : null}
          <div className="admin-table-scroll">
            <table className="admin-table">
              <thead>
                <tr>
                  <th scope="col">Настройка</th>
                  <th scope="col">Действует</th>
                  <th scope="col">В коде</th>
                  <th scope="col">Применение</th>
                </tr>
              </thead>
              <tbody>
                {found
                  .filter((entry) => (entry.group ?? 'capabilities') === group)
                  .map((entry) => (
                    <tr key={entry.key}>
                      <th scope="row">
                        {entry.label}
                        <span className="admin-muted admin-block">{entry.key}</span>
                      </th>
                      <td>
                        <Field entry={entry} text={drafts.draft[entry.key] ?? String(entry.value)} locked={locked} onChange={(text) => drafts.setDraft((values) => ({ ...values, [entry.key]: text }))} />
                      </td>
                      <td>{valueText(entry, entry.codeValue)}</td>
                      <td className="admin-muted">
                        {entry.effect ?? (entry.state === 'есть' ? 'Возможность работает' : 'Не выпущена')}
                        {entry.audience ? <span className="admin-block">{entry.audience}</span> : null}
                      </td>
                    </tr>
                  ))}
              </tbody>
            </table>
          </div>
        </section>
      ))}
      {invalid ? <ErrorLine text="Проверьте числовые значения и допустимые границы." /> : null}
      {config.canEdit && !reviewing ? (
        <div className="admin-actions">
          <button type="button" className="admin-button" disabled={!drafts.hasDraft} onClick={drafts.resetDraft}>
            Сбросить черновик
          </button>
          <button type="button" className="admin-button primary" disabled={changes.length === 0 || invalid} onClick={() => setReviewing(true)}>
            Проверить конфигурацию ({changes.length})
          </button>
        </div>
      ) : null}
      {reviewing ? (
        <section className="admin-panel" aria-label="Проверьте изменения">
          <h3>Проверьте изменения</h3>
          <ul className="admin-plain">
            {changes.map((change) => (
              <li key={change.key}>
                {entryOf(change.key).label}: {valueText(entryOf(change.key), entryOf(change.key).value)} → {valueText(entryOf(change.key), change.value)}
                {change.key === 'voice.gatePass' && entryOf(change.key).effect ? ` — ${entryOf(change.key).effect}` : ''}
              </li>
            ))}
          </ul>
          {consequenceNote(kind, changes) ? <p className="admin-muted">{consequenceNote(kind, changes)}</p> : null}
          <label className="admin-field">
            <span>Причина изменения</span>
            <input value={drafts.reason} maxLength={300} onChange={(event) => drafts.setReason(event.target.value)} />
          </label>
          <div className="admin-actions">
            <button type="button" className="admin-button" onClick={() => setReviewing(false)}>
              Назад к правке
            </button>
            <button type="button" className="admin-button primary" disabled={saving || invalid || drafts.unknown || drafts.reason.trim().length < 3} onClick={() => void save()}>
              {saving ? 'Сохраняем…' : 'Сохранить конфигурацию'}
            </button>
          </div>
        </section>
      ) : null}
    </>
  );
}

/** Read again with every accepted configuration, since a save adds to it. */
function History({ kind }: { kind: ConfigKind }) {
  const history = useConsoleRead(`/api/admin/configuration/${kind}/history`, configHistorySchema);
  return (
    <section className="admin-panel" aria-label="История конфигурации">
      <h3>История конфигурации</h3>
      <ListStates read={history} skeleton="Загружаем…" failure="История не загрузилась." stale="История могла устареть — обновить не вышло." rows={2}>
        {(page) =>
          page.rows.length === 0 ? (
            <p className="admin-muted">Конфигурацию ещё не меняли.</p>
          ) : (
            <ul className="admin-rows">
              {page.rows.map((row) => (
                <li key={row.id} className="admin-row">
                  <span className="admin-row-main">
                    <strong>
                      {row.key}: {row.value}
                    </strong>
                    <span className="admin-muted">
                      {row.reason} · {row.actorId} · {row.changedAt}
                    </span>
                  </span>
                </li>
              ))}
            </ul>
          )
        }
      </ListStates>
    </section>
  );
}

export function ConfigurationTab({ kind }: { kind: ConfigKind }) {
  const config = useConsoleRead(`/api/admin/configuration/${kind}`, runtimeConfigSchema);
  return (
    <div className="admin-tab">
      <header>
        <h2 className="admin-heading">{HEADS[kind].title}</h2>
        <p className="admin-muted">{HEADS[kind].lead}</p>
      </header>
      <ListStates read={config} skeleton="Загружаем конфигурацию…" failure="Конфигурация не загрузилась." stale="Конфигурация могла устареть — обновить не вышло.">
        {(data) => <Editor kind={kind} config={data} reload={config.reload} />}
      </ListStates>
      <History key={config.version} kind={kind} />
    </div>
  );
}
