// The announcement form and the history of announcements, each in force until its time or until
// an operator takes it down.
import { useState, type KeyboardEvent } from 'react';
import { ConfirmDialog } from '../../../kit/confirm';
import { запрос } from '../../../services/api/apiClient';
import { объяснитьОтказ } from '../../../store';
import { consoleDelete } from '../consoleActions';
import { noticePageSchema } from '../consoleWire';
import { ListStates } from '../ListStates';
import { StatusChoice } from '../StatusChoice';
import { useConsoleRead } from '../useConsoleRead';
import { dateTimeText } from '../users/userWords';

type Level = 'info' | 'warn' | 'bad';
type Hours = '1' | '6' | '24' | '72' | '168';
const LEVELS: readonly [Level, string][] = [
  ['info', 'Обычное'],
  ['warn', 'Важное'],
  ['bad', 'Тревожное'],
];
const HOURS: readonly [Hours, string][] = [
  ['1', 'час'],
  ['6', '6 часов'],
  ['24', 'сутки'],
  ['72', '3 дня'],
  ['168', 'неделю'],
];
const SENT_SHOWN_MS = 2000;

export function Announcements() {
  const list = useConsoleRead('/api/admin/notices', noticePageSchema);
  const [title, setTitle] = useState('');
  const [text, setText] = useState('');
  const [level, setLevel] = useState<Level>('info');
  const [hours, setHours] = useState<Hours>('24');
  const [sending, setSending] = useState(false);
  const [sent, setSent] = useState(false);

  const send = async () => {
    if (sending || text.trim() === '') return;
    setSending(true);
    const body = { text: text.trim(), ...(title.trim() ? { title: title.trim() } : {}), level, hours: Number(hours) };
    const outcome = await запрос('/api/admin/broadcast', { method: 'POST', body: JSON.stringify(body) }, { retry: false });
    setSending(false);
    if (!outcome.ok) return void объяснитьОтказ('Объявление не разослано', outcome);
    setTitle('');
    setText('');
    setSent(true);
    setTimeout(() => setSent(false), SENT_SHOWN_MS);
    list.reload();
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter' && !event.nativeEvent.isComposing) void send();
  };
  const takeDown = async (id: string) => {
    if (!(await ConfirmDialog({ title: 'Снять объявление?', message: 'Оно перестанет показываться. Запись в истории останется.', confirmLabel: 'Снять', danger: true }))) return;
    if (await consoleDelete(`/api/admin/notices/${encodeURIComponent(id)}`, 'Объявление не снято')) list.reload();
  };

  return (
    <section className="admin-panel" aria-label="Объявление">
      <h3>Объявление</h3>
      <input className="admin-search" value={title} maxLength={80} placeholder="Заголовок (необязательно)" aria-label="Заголовок (необязательно)" onChange={(event) => setTitle(event.target.value)} />
      <input className="admin-search" value={text} maxLength={500} placeholder="Текст объявления…" aria-label="Текст объявления…" onChange={(event) => setText(event.target.value)} onKeyDown={onKey} />
      <span className="admin-muted">Важность</span>
      <StatusChoice label="Важность" options={LEVELS} value={level} onChange={setLevel} />
      <span className="admin-muted">Висит</span>
      <StatusChoice label="Висит" options={HOURS} value={hours} onChange={setHours} />
      <div className="admin-actions">
        <button type="button" className="admin-button primary" disabled={sending || text.trim() === ''} onClick={() => void send()}>
          {sending ? 'Рассылаем…' : sent ? 'Отправлено' : 'Разослать'}
        </button>
      </div>
      <h3>Объявления</h3>
      <ListStates read={list} skeleton="Загружаем историю объявлений…" failure="История объявлений не загрузилась — это не «объявлений не было»." stale="История объявлений могла устареть — обновить не вышло." rows={3}>
        {(page) =>
          page.items.length === 0 ? (
            <p className="admin-muted">Объявлений ещё не было.</p>
          ) : (
            <ul className="admin-rows">
              {page.items.map((notice) => {
                const live = notice.expiresAt === null || Date.parse(notice.expiresAt) > Date.now();
                return (
                  <li key={notice.id} className="admin-row">
                    <span className="admin-row-main">
                      <strong>
                        {notice.title ?? 'Без заголовка'} <span className="admin-muted">{dateTimeText(notice.createdAt)}</span>
                      </strong>
                      <span className="admin-quote">{notice.body}</span>
                      <span className="admin-muted">
                        {live ? `висит до ${notice.expiresAt ? dateTimeText(notice.expiresAt) : 'снятия'}` : 'снято'} · прочитали {notice.readCount}
                      </span>
                    </span>
                    {live ? (
                      <button type="button" className="admin-button danger" onClick={() => void takeDown(notice.id)}>
                        Снять
                      </button>
                    ) : null}
                  </li>
                );
              })}
            </ul>
          )
        }
      </ListStates>
    </section>
  );
}
