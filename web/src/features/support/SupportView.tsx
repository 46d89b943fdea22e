// "Поддержка": a person's tickets and the thread of the chosen one, a new ticket, a reply and
// closing; answers arrive here and the list follows every `support:update`.
import { ArrowLeft } from '@phosphor-icons/react';
import { useState, type KeyboardEvent } from 'react';
import { ConfirmDialog } from '../../kit/confirm';
import { useNarrow } from '../../kit/narrow';
import { объяснитьОтказ } from '../../store';
import * as store from '../../store';
import { openExternal } from '../../services/desktop/desktopActions';
import { backupContact } from './backupContact';
import { NewTicketDialog } from './NewTicketDialog';
import { runSupportChange } from './supportActions';
import { PENDING_TEXT, UNKNOWN_TEXT, useSupportOperation } from './supportOperation';
import { CATEGORIES, CATEGORY_LABELS, USER_STATUS_LABELS, type Category, type Thread } from './supportWire';
import { useThread, useTicketList } from './useSupportData';
import { SessionScope } from './SessionScope';
import './support.css';

const when = (iso: string) => new Date(iso).toLocaleString('ru-RU', { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });

function Reply({ thread, onSent }: { thread: Thread; onSent: () => void }) {
  const id = thread.ticket.id;
  const key = `support:${id}`;
  const draft = store.useApp((state) => state.drafts[key] ?? '');
  const operation = useSupportOperation((state) => state.operation);
  const [error, setError] = useState<string | null>(null);
  const sending = operation?.kind === 'reply' && operation.target === id && operation.state === 'pending';

  const send = async () => {
    const text = draft.trim();
    if (text === '' || operation !== null) return;
    const result = await runSupportChange('reply', id, `/api/support/tickets/${encodeURIComponent(id)}/messages`, { message: text });
    if (result.вид === 'занято') return;
    if (result.вид !== 'готово') return setError(result.вид === 'отказ' ? 'Сервер отклонил сообщение. Обновите переписку и проверьте доступ.' : UNKNOWN_TEXT);
    setError(null);
    // What was typed while the reply went out is the next message: it stays.
    store.setDraft(key, (current) => (current.trim() === text ? '' : current));
    onSent();
  };
  const close = async () => {
    if (operation !== null) return;
    if (!(await ConfirmDialog({ title: 'Закрыть обращение?', message: 'Переписка останется в истории, но новые сообщения в неё отправить будет нельзя.', confirmLabel: 'Закрыть' }))) return;
    const result = await runSupportChange('close', id, `/api/support/tickets/${encodeURIComponent(id)}/close`);
    if (result.вид === 'неизвестно') return setError(UNKNOWN_TEXT);
    if (result.вид === 'отказ') void объяснитьОтказ('Обращение не закрыто', result.outcome, { 409: 'Обращение уже закрыто — список сейчас обновится.' });
    if (result.вид !== 'занято') onSent();
  };
  const onKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey) && !event.repeat && !event.nativeEvent.isComposing) {
      event.preventDefault();
      void send();
    }
  };
  return (
    <div className="support-compose">
      <textarea value={draft} maxLength={2000} aria-label="Ваше сообщение" placeholder="Напишите сообщение…" onChange={(event) => store.setDraft(key, event.target.value)} onKeyDown={onKey} />
      <div className="support-actions">
        <span className="support-muted">Ctrl / ⌘ + Enter — отправить</span>
        <button type="button" className="support-button" disabled={operation !== null} onClick={() => void close()}>
          Закрыть
        </button>
        <button type="button" className="support-button primary" disabled={operation !== null || draft.trim() === ''} onClick={() => void send()}>
          {sending ? 'Отправляем…' : 'Отправить'}
        </button>
      </div>
      {error ? (
        <p className="support-error" role="alert">
          {error}
        </p>
      ) : null}
    </div>
  );
}

function RetryLine({ text, onRetry }: { text: string; onRetry: () => void }) {
  return (
    <p className="support-error" role="alert">
      {text}{' '}
      <button type="button" className="support-link" onClick={onRetry}>
        Повторить
      </button>
    </p>
  );
}

function ThreadPane({ id, onBack, onChanged }: { id: string; onBack: (() => void) | null; onChanged: () => void }) {
  const thread = useThread(id);
  const shown = thread.data;
  return (
    <section className="support-thread" aria-label="Переписка">
      {onBack ? (
        <button type="button" className="support-button" onClick={onBack} autoFocus>
          <ArrowLeft size={16} aria-hidden="true" /> Все обращения
        </button>
      ) : null}
      {!shown ? (
        thread.error ? (
          <RetryLine text={`Обращение не открылось. ${thread.error}`} onRetry={thread.reload} />
        ) : (
          <p className="support-muted" role="status">
            Открываем обращение…
          </p>
        )
      ) : (
        <>
          {thread.error ? <RetryLine text={`Не удалось обновить переписку. ${thread.error}`} onRetry={thread.reload} /> : null}
          <header>
            <span className="support-tag">{CATEGORY_LABELS[shown.ticket.category]}</span>
            <h2>{shown.ticket.subject}</h2>
            <span className="support-muted" aria-busy={thread.loading}>
              {USER_STATUS_LABELS[shown.ticket.status]}
            </span>
          </header>
          <ol className="support-messages">
            {shown.messages.map((message) => (
              <li key={message.id} className="support-message" data-staff={message.authorRole === 'admin' ? '' : undefined}>
                <strong>{message.authorRole === 'admin' ? 'Поддержка QUORIN' : 'Вы'}</strong>
                <span className="support-muted">{when(message.createdAt)}</span>
                <p>{message.body}</p>
              </li>
            ))}
          </ol>
          {shown.ticket.status === 'closed' ? (
            <p className="support-muted">Обращение закрыто. Для нового вопроса создайте отдельное.</p>
          ) : (
            <Reply
              thread={shown}
              onSent={() => {
                thread.reload();
                onChanged();
              }}
            />
          )}
        </>
      )}
    </section>
  );
}

function BackupLink() {
  const address = backupContact();
  if (address === null) return null;
  const open = async () => {
    if (await ConfirmDialog({ title: 'Резервная связь в Telegram', message: address, confirmLabel: 'Открыть' })) openExternal(address);
  };
  return (
    <button type="button" className="support-link" onClick={() => void open()}>
      Резервная связь в Telegram
    </button>
  );
}

function Welcome({ onCreate }: { onCreate: (category: Category) => void }) {
  return (
    <section className="support-welcome">
      <h2>Чем можем помочь?</h2>
      <p>Опишите проблему, и ответ появится прямо здесь. Данные аккаунта повторно указывать не нужно.</p>
      <div className="support-actions">
        {CATEGORIES.map((category) => (
          <button key={category} type="button" className="support-button" onClick={() => onCreate(category)}>
            {CATEGORY_LABELS[category]}
          </button>
        ))}
      </div>
      <button type="button" className="support-button primary" onClick={() => onCreate('bug')}>
        Создать обращение
      </button>
      <p className="support-muted">Обращений пока нет</p>
    </section>
  );
}

export function SupportView() {
  return (
    <SessionScope>
      <SupportWorkspace />
    </SessionScope>
  );
}

function SupportWorkspace() {
  const list = useTicketList();
  const narrow = useNarrow();
  const operation = useSupportOperation((state) => state.operation);
  const [picked, setPicked] = useState<string | null>(null);
  const [threadOpen, setThreadOpen] = useState(false);
  const [creating, setCreating] = useState<Category | null>(null);
  const rows = list.rows;
  const selected = rows?.some((row) => row.id === picked) ? picked : (rows?.[0]?.id ?? null);

  const dialog = creating ? (
    <NewTicketDialog
      category={creating}
      onClose={() => setCreating(null)}
      onCreated={(id) => {
        setCreating(null);
        setPicked(id);
        list.reload();
      }}
    />
  ) : null;
  const note = operation ? <p className="support-note">{operation.state === 'unknown' ? UNKNOWN_TEXT : PENDING_TEXT}</p> : null;

  if (rows === null) {
    return (
      <div className="support-view">
        {list.error ? (
          <section className="support-welcome" role="alert">
            <h2>Не удалось открыть поддержку</h2>
            <p>Список обращений не загрузился — это не «обращений нет». {list.error}</p>
            <button type="button" className="support-button" onClick={list.reload}>
              Повторить
            </button>
          </section>
        ) : (
          <p className="support-muted" role="status">
            Загружаем обращения…
          </p>
        )}
      </div>
    );
  }
  if (rows.length === 0) {
    return (
      <div className="support-view">
        {note}
        <Welcome onCreate={setCreating} />
        <BackupLink />
        {dialog}
      </div>
    );
  }
  const showList = !narrow || !threadOpen;
  const showThread = selected !== null && (!narrow || threadOpen);
  return (
    <div className="support-view">
      {note}
      {operation?.state === 'unknown' ? (
        <button type="button" className="support-button" onClick={list.reload}>
          Обновить обращения
        </button>
      ) : null}
      {list.error ? <p className="support-error">Не удалось обновить обращения. {list.error}</p> : null}
      <div className="support-panes">
        {showList ? (
          <section className="support-list" aria-label="Ваши обращения">
            <header>
              <h2>
                Ваши обращения <span className="support-muted">{rows.length}</span>
              </h2>
              <button type="button" className="support-button primary" disabled={operation !== null} onClick={() => setCreating('bug')}>
                Создать обращение
              </button>
            </header>
            {list.loading ? <p className="support-muted">Обновляем обращения…</p> : null}
            <ul>
              {rows.map((row) => (
                <li key={row.id}>
                  <button
                    type="button"
                    className="support-row"
                    aria-current={row.id === selected ? 'true' : undefined}
                    autoFocus={narrow && row.id === selected}
                    onClick={() => {
                      setPicked(row.id);
                      setThreadOpen(true);
                    }}
                  >
                    <strong>{row.subject}</strong>
                    <span className="support-muted">
                      {CATEGORY_LABELS[row.category]} · {USER_STATUS_LABELS[row.status]} · {when(row.updatedAt)}
                    </span>
                    {row.unread ? <span className="support-tag">Новый ответ</span> : null}
                  </button>
                </li>
              ))}
            </ul>
            {list.cursor !== null ? (
              <>
                <p className="support-muted">Показаны {rows.length} последних — есть и более старые.</p>
                <button type="button" className="support-button" onClick={list.loadOlder}>
                  Показать ещё
                </button>
              </>
            ) : null}
            {list.olderError ? <p className="support-error">{list.olderError}</p> : null}
          </section>
        ) : null}
        {showThread && selected ? <ThreadPane key={selected} id={selected} onBack={narrow ? () => setThreadOpen(false) : null} onChanged={list.reload} /> : null}
      </div>
      <BackupLink />
      {dialog}
    </div>
  );
}
