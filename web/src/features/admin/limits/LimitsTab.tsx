// "Ограничения": the service-wide ceilings of people and guilds, raised through a review, with the
// impact preview for a person key, the refusals counted so far and the history of changes.
import { useEffect, useState } from 'react';
import { useStore } from 'zustand';
import { ListSkeleton } from '../../../kit/Loaders';
import { запрос } from '../../../services/api/apiClient';
import { subscribeAdminGrant } from '../../../services/api/adminGrant';
import { useSession } from '../../../services/session/useSession';
import { пределПравки } from '../../../shared/ceilings';
import { склонение } from '../../../shared/text';
import { useConsoleDraft } from '../consoleDrafts';
import { ErrorLine, FailureNote } from '../ListStates';
import { useConsoleRead } from '../useConsoleRead';
import { dateTimeText } from '../users/userWords';
import { createLimitsEditor, UNCONFIRMED_TEXT } from './limitsEditor';
import { cellKey } from './limitsRules';
import { historySchema, type CeilingsConfig } from './limitsWire';

const operatorNow = (): string | null => {
  const state = useSession.getState();
  return state.status === 'in' && state.user?.isAdmin === true ? state.user.steamId64 : null;
};

function Table({ title, owner, config, draft, locked, onType }: { title: string; owner: 'человек' | 'сервер'; config: CeilingsConfig; draft: Record<string, string>; locked: boolean; onType: (cell: string, text: string) => void }) {
  const levels = config.уровни[owner];
  const keys = Object.keys(config.потолки).filter((key) => config.владельцы[key] === owner);
  return (
    <section className="admin-panel" aria-label={title}>
      <h3>{title}</h3>
      <div className="admin-table-scroll">
        <table className="admin-table">
          <thead>
            <tr>
              <th scope="col">Ограничение</th>
              {levels.map((level) => (
                <th key={level} scope="col">
                  {level}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {keys.map((key) => {
              const closed = config.неПравитсяПанелью[key];
              return (
                <tr key={key}>
                  <th scope="row">
                    {key}
                    {closed ? <span className="admin-muted admin-block">{closed}</span> : null}
                  </th>
                  {levels.map((level) => {
                    const cell = cellKey(key, level);
                    const inForce = config.потолки[key][level];
                    const code = config.вКоде[key][level];
                    return (
                      <td key={level}>
                        <input
                          className="admin-cell"
                          type="number"
                          step={1}
                          min={inForce}
                          max={пределПравки(key, code)}
                          aria-label={`${key}, ${level}`}
                          value={draft[cell] ?? String(inForce)}
                          readOnly={locked || closed !== undefined}
                          onChange={(event) => onType(cell, event.target.value)}
                        />
                        <span className="admin-muted admin-block">
                          В коде: {code} · действует: {inForce}
                        </span>
                      </td>
                    );
                  })}
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </section>
  );
}

function History() {
  const read = useConsoleRead('/api/admin/ceilings/history', historySchema);
  return (
    <section className="admin-panel" aria-label="История изменений">
      <h3>История изменений</h3>
      {read.data ? (
        read.data.rows.length === 0 ? (
          <p className="admin-muted">Изменений ещё не было.</p>
        ) : (
          <ul className="admin-rows">
            {read.data.rows.map((row) => (
              <li key={row.id} className="admin-row">
                <span className="admin-row-main">
                  <strong>
                    {row.ключ} · {row.уровень}: {row.значение}
                  </strong>
                  <span className="admin-muted">
                    {row.кто} · {dateTimeText(row.когда)}
                  </span>
                </span>
              </li>
            ))}
          </ul>
        )
      ) : read.error ? (
        <FailureNote text="История не загрузилась." reason={read.error} onRetry={read.reload} />
      ) : (
        <p className="admin-muted">Загружаем…</p>
      )}
    </section>
  );
}

export function LimitsTab() {
  const drafts = useConsoleDraft('limits');
  const [historyTurn, setHistoryTurn] = useState(0);
  const [editor] = useState(() =>
    createLimitsEditor({
      read: (url) => запрос(url),
      send: (url, method, body, signal) => запрос(url, { method, body: JSON.stringify(body), signal }, { retry: false }),
      operator: operatorNow,
      onSaved: () => setHistoryTurn((turn) => turn + 1),
    }),
  );
  const state = useStore(editor.store);
  const [reason, setReason] = useState('');
  useEffect(() => {
    editor.load();
    const stopGrant = subscribeAdminGrant(editor.dropPreview);
    return () => {
      stopGrant();
      editor.retire();
    };
  }, [editor]);
  // Another account or lost operator rights close the review.
  useEffect(() => useSession.subscribe(() => editor.back()), [editor]);

  const { config } = state;
  if (!config) return state.loadError ? <FailureNote text="Настройки ограничений не загрузились." reason={state.loadError} onRetry={editor.load} /> : <ListSkeleton rows={6} label="Загружаем ограничения…" />;
  const { changes, invalid } = editor.current();
  const unknown = drafts.unknown;
  const locked = !config.canEdit || state.saving || state.review !== null;
  const preview = state.preview;
  const shownError = [unknown ? UNCONFIRMED_TEXT : null, state.error && state.error !== UNCONFIRMED_TEXT ? state.error : null].filter(Boolean).join(' ');
  return (
    <div className="admin-tab">
      <header>
        <h2 className="admin-heading">Ограничения</h2>
        <p className="admin-muted">Общие значения для людей и серверов. Личные исключения находятся в карточке человека.</p>
      </header>
      {drafts.restored && drafts.hasDraft ? <p className="admin-note">Черновик восстановлен. Сверьте его с текущими значениями и проверьте перед сохранением.</p> : null}
      {!config.canEdit ? <p className="admin-note">Вы можете просматривать настройки. Общие ограничения меняет только основатель.</p> : null}
      {shownError !== '' ? (
        <div className="admin-failure" role="alert">
          <p>
            {shownError} Черновик сохранён.
          </p>
          <button type="button" className="admin-button" onClick={editor.refresh}>
            Обновить данные и сверить черновик
          </button>
        </div>
      ) : null}
      <Table title="Люди" owner="человек" config={config} draft={drafts.draft} locked={locked} onType={editor.type} />
      <Table title="Серверы" owner="сервер" config={config} draft={drafts.draft} locked={locked} onType={editor.type} />
      {invalid ? <ErrorLine text="Укажите целые числа в пределах поля. Действующее общее ограничение можно только повысить." /> : null}
      {config.canEdit && state.review === null ? (
        <div className="admin-actions">
          <button type="button" className="admin-button" disabled={!drafts.hasDraft} onClick={editor.reset}>
            Сбросить черновик
          </button>
          <button type="button" className="admin-button primary" disabled={changes.length === 0 || invalid} onClick={editor.review}>
            Проверить изменения ({changes.length})
          </button>
        </div>
      ) : null}
      {state.review !== null ? (
        <section className="admin-panel" aria-label="Проверьте изменения">
          <h3>Проверьте изменения</h3>
          {preview === null ? (
            <ul className="admin-plain">
              {changes.map((change) => (
                <li key={cellKey(change.ключ, change.уровень)}>
                  {change.ключ}, {change.уровень}: {config.потолки[change.ключ][change.уровень]} → {change.значение}
                </li>
              ))}
            </ul>
          ) : null}
          {state.review === 'direct' ? (
            <>
              <p className="admin-muted">Правки вступят в силу для соответствующих уровней. Личные исключения сохраняются. Сервер проверит весь набор перед записью.</p>
              <div className="admin-actions">
                <button type="button" className="admin-button" onClick={editor.back}>
                  Назад к правке
                </button>
                <button type="button" className="admin-button primary" disabled={state.saving || unknown} onClick={editor.saveDirect}>
                  {state.saving ? 'Сохраняем…' : 'Сохранить повышения'}
                </button>
              </div>
            </>
          ) : (
            <>
              {state.previewing ? <p className="admin-muted">Считаем влияние изменений…</p> : null}
              {state.expired ? <ErrorLine text="Предпросмотр истёк. Пересчитайте влияние перед сохранением." /> : null}
              {preview ? (
                <div className="admin-impact">
                  <p>Числовой лимит изменится у {preview.totalEffectiveN} {склонение(preview.totalEffectiveN, ['учётной записи', 'учётных записей', 'учётных записей'])}.</p>
                  <p className="admin-muted">Расчёт на {new Date(preview.asOf).toLocaleString('ru-RU')}.</p>
                  {preview.tiers.map((tier, index) => (
                    <p key={tier.tier}>
                      {preview.changes[index].ключ}, {tier.tier}: {tier.before} → {tier.after}. Личные исключения: {tier.personalOverrideN} (не изменятся).
                    </p>
                  ))}
                  <p className="admin-muted">В расчёт входят все неудалённые учётные записи, включая неактивные. Сервер проверит влияние ещё раз перед записью.</p>
                  {!preview.canApply ? <p className="admin-note">Этот доступ позволяет только просматривать расчёт. Сохранение доступно основателю.</p> : null}
                </div>
              ) : null}
              <label className="admin-field">
                <span>Причина изменения</span>
                <input value={reason} maxLength={300} placeholder="От 3 до 300 символов" onChange={(event) => setReason(event.target.value)} />
              </label>
              <div className="admin-actions">
                <button type="button" className="admin-button" onClick={editor.back}>
                  Назад к правке
                </button>
                {!preview && !state.previewing ? (
                  <button type="button" className="admin-button" disabled={state.saving || unknown} onClick={editor.recount}>
                    Пересчитать влияние
                  </button>
                ) : null}
                <button type="button" className="admin-button primary" disabled={state.previewing || !preview?.canApply || state.expired || reason.trim().length < 3 || state.saving || unknown} onClick={() => editor.apply(reason)}>
                  {state.saving ? 'Сохраняем…' : 'Сохранить повышения'}
                </button>
              </div>
            </>
          )}
        </section>
      ) : null}
      <section className="admin-panel" aria-label="Упоры в ограничения">
        <h3>Упоры в ограничения</h3>
        <p className="admin-muted">Количество отказов с запуска текущего процесса сервера.</p>
        {Object.keys(config.упоры).length === 0 ? (
          <p className="admin-muted">Отказов пока не было.</p>
        ) : (
          <ul className="admin-plain">
            {Object.entries(config.упоры).map(([name, count]) => (
              <li key={name}>
                {name} → {count}
              </li>
            ))}
          </ul>
        )}
      </section>
      <History key={historyTurn} />
    </div>
  );
}
