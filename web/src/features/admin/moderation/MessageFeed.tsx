// "Последние сообщения": the feed of recent messages, searched and narrowed by author or channel.
// It never polls: every reading lands in the journal, since it shows other people's words.
import { ArrowClockwise, Trash, X } from '@phosphor-icons/react';
import { Fragment, useEffect, useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { ConfirmDialog } from '../../../kit/confirm';
import { useDocumentVisible } from '../../../kit/visibility';
import { consoleDelete } from '../consoleActions';
import { messageFeedSchema, type AdminMessage } from '../consoleWire';
import { FailureNote, MoreButton, StaleBanner } from '../ListStates';
import { useFurtherPages } from '../useFurtherPages';
import { useConsoleRead } from '../useConsoleRead';
import { useOnChange } from '../useOnChange';
import { dayLabel, mergesWithPrevious, timeLabel } from './feedRows';
import { EvidenceView } from '../evidence/EvidenceView';

const SEARCH_DELAY_MS = 300;
type Narrowing = { id: string; name: string } | null;

function feedAddress(q: string, channel: Narrowing, author: Narrowing): string {
  const query = new URLSearchParams({ limit: '60' });
  if (q) query.set('q', q);
  if (channel) query.set('channelId', channel.id);
  if (author) query.set('authorId', author.id);
  return `/api/admin/messages?${query}`;
}

function Row({ row, merged, onAuthor, onChannel, onDelete, onRefresh }: { row: AdminMessage; merged: boolean; onAuthor: () => void; onChannel: () => void; onDelete: () => void; onRefresh: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <li className="admin-feed-row" data-merged={merged ? '' : undefined}>
      {merged ? (
        <span className="admin-muted admin-feed-time">{timeLabel(row.createdAt)}</span>
      ) : (
        <div className="admin-feed-head">
          <Avatar name={row.authorName} seed={row.authorId} size={28} />
          <button type="button" className="admin-link" title="Только сообщения этого человека" onClick={onAuthor}>
            {row.authorName}
          </button>
          <span className="admin-muted">{timeLabel(row.createdAt)}</span>
          <button type="button" className="admin-link" title="Только этот канал" onClick={onChannel}>
            {row.guildName ? '#' : ''}
            {row.channelName}
          </button>
          <span className="admin-muted">{row.guildName ?? (row.место === 'группа' ? 'группа' : 'личка')}</span>
        </div>
      )}
      <div className="admin-feed-body">
        {row.content || row.attachments.length > 0 ? (
          <button type="button" className="admin-feed-text" data-open={open ? '' : undefined} aria-label={open ? 'Свернуть' : 'Показать целиком'} onClick={() => setOpen(!open)}>
            {row.content || 'Вложения без текста'}
          </button>
        ) : (
          <span className="admin-muted">Сообщение без текста и вложений</span>
        )}
        <button type="button" className="icon-button danger" aria-label="Удалить сообщение" onClick={onDelete}>
          <Trash size={16} />
        </button>
      </div>
      <EvidenceView items={row.attachments} onRefresh={onRefresh} />
    </li>
  );
}

export function MessageFeed() {
  const [typed, setTyped] = useState('');
  const [q, setQ] = useState('');
  const [channel, setChannel] = useState<Narrowing>(null);
  const [author, setAuthor] = useState<Narrowing>(null);
  useEffect(() => {
    const timer = setTimeout(() => setQ(typed.trim()), typed.trim() === '' ? 0 : SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [typed]);
  const address = feedAddress(q, channel, author);
  const feed = useConsoleRead(address, messageFeedSchema);
  // The rows shown belong to one address: a failure of a new one is not the old list gone stale.
  const [shownFor, setShownFor] = useState(address);
  useOnChange(feed.version, () => setShownFor(address));
  const visible = useDocumentVisible();
  useOnChange(visible, () => visible && feed.reload());
  useEffect(() => {
    const onFocus = () => feed.reload();
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, [feed]);

  const pages = useFurtherPages(address, feed.data && shownFor === address ? feed.data : null, (cursor) => `${address}&${new URLSearchParams({ before: cursor })}`, messageFeedSchema);
  const remove = async (row: AdminMessage) => {
    if (!(await ConfirmDialog({ title: 'Удалить сообщение?', message: row.content.slice(0, 120), confirmLabel: 'Удалить', danger: true }))) return;
    if (!(await consoleDelete(`/api/admin/messages/${encodeURIComponent(row.id)}`, 'Сообщение не удалено'))) return;
    pages.drop(row.id);
    feed.reload();
  };
  const rows = pages.rows;
  const narrowed = q !== '' || channel !== null || author !== null;
  return (
    <section className="admin-panel" aria-label="Сообщения">
      <div className="admin-toolbar">
        <h3>{narrowed ? 'Сообщения' : 'Последние сообщения'}</h3>
        <button type="button" className="icon-button" aria-label="Обновить" title="Обновить — лента не обновляется сама: каждое чтение попадает в журнал" onClick={feed.reload}>
          <ArrowClockwise size={18} />
        </button>
      </div>
      <input className="admin-search" type="search" value={typed} placeholder="Поиск по тексту сообщений за последний месяц…" aria-label="Поиск по тексту сообщений за последний месяц…" onChange={(event) => setTyped(event.target.value)} />
      <div className="admin-chips">
        {channel ? (
          <button type="button" className="admin-chip" aria-label={`Снять сужение по каналу ${channel.name}`} onClick={() => setChannel(null)}>
            #{channel.name} <X size={12} aria-hidden="true" />
          </button>
        ) : null}
        {author ? (
          <button type="button" className="admin-chip" aria-label={`Снять сужение по человеку ${author.name}`} onClick={() => setAuthor(null)}>
            {author.name} <X size={12} aria-hidden="true" />
          </button>
        ) : null}
      </div>
      {rows === null ? (
        feed.error ? (
          <FailureNote text="Лента не загрузилась — это не «сообщений нет»." reason={feed.error} onRetry={feed.reload} />
        ) : (
          <p className="admin-muted" role="status">
            Загружаем ленту…
          </p>
        )
      ) : (
        <>
          {feed.error ? <StaleBanner text={`Лента могла устареть — обновить не вышло. ${feed.error}`} onRetry={feed.reload} /> : null}
          {rows.length === 0 ? <p className="admin-muted">{narrowed ? 'Ничего не нашлось — попробуйте снять сужение.' : 'Сообщений нет.'}</p> : null}
          <ol className="admin-feed">
            {rows.map((row, index) => {
              const previous = rows[index - 1];
              const day = dayLabel(row.createdAt);
              const newDay = !previous || dayLabel(previous.createdAt) !== day;
              return (
                <Fragment key={row.id}>
                  {newDay ? <li className="admin-feed-day">{day}</li> : null}
                  <Row
                    row={row}
                    merged={!newDay && mergesWithPrevious(previous, row)}
                    onAuthor={() => setAuthor({ id: row.authorId, name: row.authorName })}
                    onChannel={() => setChannel({ id: row.channelId, name: row.channelName })}
                    onDelete={() => void remove(row)}
                    onRefresh={feed.reload}
                  />
                </Fragment>
              );
            })}
          </ol>
          {pages.hasMore ? <MoreButton state={pages.loading ? 'loading' : pages.error ? 'failed' : 'idle'} onMore={pages.more} /> : null}
        </>
      )}
    </section>
  );
}
