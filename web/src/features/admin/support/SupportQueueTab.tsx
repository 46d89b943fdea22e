// "Поддержка" for operators: the queue by status, one ticket's thread and the answer to it. Queue
// and ticket reload every 15 seconds while the page is visible, and the ticket whenever its person
// writes.
import { useState, type KeyboardEvent } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { запрос } from '../../../services/api/apiClient';
import * as store from '../../../store';
import { ErrorLine, FailureNote, StaleBanner } from '../ListStates';
import { StatusChoice } from '../StatusChoice';
import { useConsoleRead } from '../useConsoleRead';
import { useOnChange } from '../useOnChange';
import { usePolling } from '../usePolling';
import { useFurtherPages } from '../useFurtherPages';
import { dateTimeText } from '../users/userWords';
import { CATEGORY_LABELS, queueSchema, STAFF_STATUS_LABELS, staffTicketSchema } from './staffSupportWire';

const POLL_MS = 15_000;
const REPLY_MAX = 2000;
type Filter = 'all' | 'open' | 'waiting_user' | 'closed';
const FILTERS: readonly [Filter, string][] = [
  ['all', 'Все'],
  ['open', 'Новые'],
  ['waiting_user', 'Ждём пользователя'],
  ['closed', 'Закрытые'],
];

function Thread({ id, onChanged }: { id: string; onChanged: () => void }) {
  const read = useConsoleRead(`/api/admin/support/${encodeURIComponent(id)}`, staffTicketSchema, undefined, true);
  usePolling(read.reload, POLL_MS);
  const touched = store.useApp((state) => (state.тронутоОбращение?.id === id ? state.тронутоОбращение.n : 0));
  useOnChange(touched, read.reload);
  const key = `admin-support:${id}`;
  const draft = store.useApp((state) => state.drafts[key] ?? '');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const send = async (body: Record<string, unknown>, path: 'messages' | 'status') => {
    if (sending) return;
    setSending(true);
    setError(null);
    const sent = draft;
    const outcome = await запрос(`/api/admin/support/${encodeURIComponent(id)}/${path}`, { method: 'POST', body: JSON.stringify(body) }, { retry: false });
    setSending(false);
    if (!outcome.ok) return setError(path === 'messages' ? 'Ответ не отправился. Обновите обращение и повторите.' : 'Статус обращения не изменился.');
    // A draft edited while the answer went out is the operator's next answer: it stays.
    if (path === 'messages') store.setDraft(key, (current) => (current === sent ? '' : current));
    read.reload();
    onChanged();
  };
  const reply = () => {
    const text = draft.trim();
    if (text !== '') void send({ message: text }, 'messages');
  };
  const onKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey) && !event.repeat && !event.nativeEvent.isComposing) {
      event.preventDefault();
      reply();
    }
  };

  const ticket = read.data;
  if (!ticket) return read.error ? <FailureNote text="Обращение не открылось." reason={read.error} onRetry={read.reload} /> : <p className="admin-muted" role="status">Открываем обращение…</p>;
  const closed = ticket.ticket.status === 'closed';
  return (
    <section className="admin-thread" aria-label={ticket.ticket.subject}>
      {read.error ? <StaleBanner text={`Обращение могло устареть — обновить не вышло. ${read.error}`} onRetry={read.reload} /> : null}
      <header>
        <span className="admin-tag">{CATEGORY_LABELS[ticket.ticket.category]}</span>
        <h3>{ticket.ticket.subject}</h3>
        <span className="admin-muted">
          {ticket.userName ?? ticket.ticket.userId} · {ticket.ticket.userId} · {STAFF_STATUS_LABELS[ticket.ticket.status]}
        </span>
      </header>
      <ol className="admin-messages">
        {ticket.messages.map((message) => (
          <li key={message.id} className="admin-message" data-admin={message.authorRole === 'admin' ? '' : undefined}>
            <strong>{message.authorRole === 'admin' ? 'Поддержка' : (ticket.userName ?? 'Пользователь')}</strong>
            <span className="admin-muted">{dateTimeText(message.createdAt)}</span>
            <p>{message.body}</p>
          </li>
        ))}
      </ol>
      {closed ? (
        <button type="button" className="admin-button" disabled={sending} onClick={() => void send({ status: 'open' }, 'status')}>
          Открыть снова
        </button>
      ) : (
        <div className="admin-compose">
          <textarea value={draft} maxLength={REPLY_MAX} placeholder="Ответ пользователю…" aria-label="Ответ пользователю…" onChange={(event) => store.setDraft(key, event.target.value)} onKeyDown={onKey} />
          <div className="admin-actions">
            <button type="button" className="admin-button" disabled={sending} onClick={() => void send({ status: 'closed' }, 'status')}>
              Закрыть
            </button>
            <button type="button" className="admin-button primary" disabled={sending || draft.trim() === ''} onClick={reply}>
              {sending ? 'Отправляем…' : 'Ответить'}
            </button>
          </div>
        </div>
      )}
      <ErrorLine text={error} />
    </section>
  );
}

export function SupportQueueTab() {
  const [filter, setFilter] = useState<Filter>('open');
  const queue = useConsoleRead(`/api/admin/support?status=${filter}`, queueSchema, undefined, true);
  usePolling(queue.reload, POLL_MS);
  const touched = store.useApp((state) => state.тронутоОбращение?.n ?? 0);
  // A status change and a touched ticket read the queue at once.
  useOnChange(`${filter}|${touched}`, queue.reload);
  // "Обновить очередь" starts the queue afresh; the poller renews only its first page.
  const [cleared, setCleared] = useState(0);
  const pages = useFurtherPages(`${filter}|${cleared}`, queue.data, (cursor) => `/api/admin/support?${new URLSearchParams({ status: filter, cursor })}`, queueSchema);
  const [picked, setPicked] = useState<string | null>(null);
  const rows = pages.rows ?? [];
  const selected = rows.some((row) => row.id === picked) ? picked : (rows[0]?.id ?? null);
  const changed = () => {
    queue.reload();
    void store.loadAdminAttention();
  };
  return (
    <div className="admin-tab admin-support">
      <div className="admin-toolbar">
        <StatusChoice label="Статус обращений" options={FILTERS} value={filter} onChange={setFilter} />
        <button
          type="button"
          className="admin-button"
          onClick={() => {
            setCleared((n) => n + 1);
            queue.reload();
          }}
        >
          Обновить очередь
        </button>
      </div>
      <div className="admin-split">
        <div className="admin-queue">
          {queue.data === null ? (
            queue.error ? <FailureNote text="Очередь не загрузилась — это не «очередь пуста»." reason={queue.error} onRetry={queue.reload} /> : <p className="admin-muted" role="status">Загружаем очередь…</p>
          ) : (
            <>
              {queue.error ? <StaleBanner text={`Очередь могла устареть — обновить не вышло. ${queue.error}`} onRetry={queue.reload} /> : null}
              {rows.length === 0 ? <p className="admin-muted">Очередь пуста.</p> : null}
              <ul className="admin-rows">
                {rows.map((row) => (
                  <li key={row.id}>
                    <button type="button" className="admin-row-open" aria-current={row.id === selected ? 'true' : undefined} onClick={() => setPicked(row.id)}>
                      <Avatar name={row.userName ?? row.userId} seed={row.userId} src={row.userAvatar} size={28} />
                      <span className="admin-row-main">
                        <strong>{row.subject}</strong>
                        <span className="admin-muted">
                          {row.userName ?? row.userId} · {STAFF_STATUS_LABELS[row.status]}
                        </span>
                      </span>
                      {row.adminUnread ? <span className="admin-tag">Новое сообщение</span> : null}
                    </button>
                  </li>
                ))}
              </ul>
              {pages.hasMore ? (
                <button type="button" className="admin-button" disabled={pages.loading} onClick={pages.more}>
                  {pages.loading ? 'Загрузка…' : 'Показать ещё'}
                </button>
              ) : null}
              <ErrorLine text={pages.error ? `Не удалось загрузить следующую страницу очереди. ${pages.error}` : null} />
            </>
          )}
        </div>
        {selected ? <Thread key={selected} id={selected} onChanged={changed} /> : <p className="admin-muted">Выберите обращение слева.</p>}
      </div>
    </div>
  );
}
