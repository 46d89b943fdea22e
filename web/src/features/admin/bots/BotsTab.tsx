// "Боты": every bot application and incoming webhook of the service, found by an exact id and a
// status, and one application's card.
import { useState, type FormEvent } from 'react';
import { BotCardView } from './BotCardView';
import { BotReadStates } from './BotReadStates';
import { STATUS_LABEL } from './botWords';
import { botListSchema } from './botsWire';
import { Pager, usePagedBotRead } from './usePagedBotRead';

const STATUSES = [
  ['all', 'Все'],
  ['active', 'Доступные'],
  ['banned', 'Заблокированные'],
  ['deleted', 'Удалённые'],
] as const;
type Query = { by: 'applicationId' | 'ownerId'; id: string; status: (typeof STATUSES)[number][0] };

function List({ query, onOpen }: { query: Query; onOpen: (id: string) => void }) {
  const params = new URLSearchParams({ status: query.status, ...(query.id ? { [query.by]: query.id } : {}) });
  const read = usePagedBotRead(`/api/admin/bots?${params}`, botListSchema);
  return (
    <>
      <BotReadStates read={read}>
        {(page) => (
          <>
            {page.items.length === 0 ? <p className="admin-muted">По этому отбору ботов нет.</p> : null}
            <ul className="admin-rows">
              {page.items.map((bot) => (
                <li key={bot.id} className="admin-row">
                  <span className="admin-row-main">
                    <strong>
                      {bot.name} <span className="admin-tag">{bot.kind === 'webhook' ? 'ВЕБХУК' : 'БОТ'}</span>
                    </strong>
                    <span className="admin-muted">
                      {STATUS_LABEL[bot.status]} · {bot.tokenActive ? 'Токен действует' : 'Токен отключён'}
                    </span>
                    <span className="admin-muted">
                      Разработчик: {bot.ownerName ?? 'Нет имени'} · {bot.ownerId}
                    </span>
                    <span className="admin-muted">{bot.id}</span>
                  </span>
                  <button type="button" className="admin-button" onClick={() => onOpen(bot.id)}>
                    Проверить {bot.name}
                  </button>
                </li>
              ))}
            </ul>
          </>
        )}
      </BotReadStates>
      <Pager read={read} />
    </>
  );
}

export default function BotsTab() {
  const [form, setForm] = useState<Query>({ by: 'applicationId', id: '', status: 'all' });
  const [query, setQuery] = useState<Query>(form);
  const [round, setRound] = useState(0);
  const [open, setOpen] = useState<string | null>(null);
  const apply = (event: FormEvent) => {
    event.preventDefault();
    setQuery({ ...form, id: form.id.trim() });
    setRound((n) => n + 1);
  };
  if (open !== null) {
    return (
      <div className="admin-tab">
        <div className="admin-actions">
          <button
            type="button"
            className="admin-button"
            onClick={() => {
              setOpen(null);
              setRound((n) => n + 1);
            }}
          >
            Все боты
          </button>
        </div>
        <BotCardView id={open} />
      </div>
    );
  }
  return (
    <div className="admin-tab">
      <h2 className="admin-heading">Боты</h2>
      <p className="admin-muted">Все приложения площадки: владельцы, доступ, сообщения и решения модерации.</p>
      <form className="admin-toolbar" onSubmit={apply}>
        <label className="admin-field">
          Искать по
          <select value={form.by} onChange={(event) => setForm({ ...form, by: event.target.value === 'ownerId' ? 'ownerId' : 'applicationId' })}>
            <option value="applicationId">ID приложения</option>
            <option value="ownerId">ID разработчика</option>
          </select>
        </label>
        <label className="admin-field">
          Точный ID
          <input value={form.id} maxLength={64} onChange={(event) => setForm({ ...form, id: event.target.value })} />
        </label>
        <label className="admin-field">
          Состояние
          <select value={form.status} onChange={(event) => setForm({ ...form, status: STATUSES.find(([value]) => value === event.target.value)?.[0] ?? 'all' })}>
            {STATUSES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </label>
        <button type="submit" className="admin-button primary">
          Найти
        </button>
        <button type="button" className="admin-button" onClick={() => setRound((n) => n + 1)}>
          Обновить
        </button>
      </form>
      <List key={`${JSON.stringify(query)}#${round}`} query={query} onOpen={setOpen} />
    </div>
  );
}
