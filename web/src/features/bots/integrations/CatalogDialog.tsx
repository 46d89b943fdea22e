// "Добавить бота": the catalogue searched by name (a pause after typing, the previous search
// dropped), recommended bots for an empty query, further pages, and a developer's link read by
// the same strict reader as a link that opens the page.
import { useEffect, useId, useRef, useState } from 'react';
import { Modal } from '../../../kit/Modal';
import { catalogPageSchema, type CatalogEntry } from '../../../shared/wire/bots';
import { BotPortalError, botErrorText, botPortalData } from '../../chat';
import { readBotLink, type BotLink } from '../consent/authorizeLink';
import { BotSummary } from './BotSummary';
import { serversText } from './integrationRules';

const SEARCH_PAUSE_MS = 250;
const QUERY_MAX = 64;

interface Shown {
  items: CatalogEntry[];
  recommended: CatalogEntry[];
  next: string | null;
}

function catalogPath(query: string, cursor: string | null): string {
  const params = new URLSearchParams();
  if (query) params.set('q', query);
  if (cursor) params.set('cursor', cursor);
  const search = params.toString();
  return `/api/bot-platform/catalog${search ? `?${search}` : ''}`;
}

function Cards({ title, entries, onAdd }: { title: string; entries: CatalogEntry[]; onAdd: (entry: CatalogEntry) => void }) {
  return (
    <>
      <h3 className="catalog-head">{title}</h3>
      <ul className="catalog-list">
        {entries.map((entry) => (
          <li key={entry.id} className="catalog-card">
            <BotSummary name={entry.name} serviceId={entry.serviceId} picture={entry.botAvatar ?? entry.icon} official={entry.official} description={entry.description} line={`${serversText(entry.installCount)}${entry.ownerName ? ` · ${entry.ownerName}` : ''}`} />
            <button type="button" className="dev-button primary" onClick={() => onAdd(entry)}>
              Добавить
            </button>
          </li>
        ))}
      </ul>
    </>
  );
}

export function CatalogDialog({ onClose, onAdd, onLink }: { onClose: () => void; onAdd: (entry: CatalogEntry) => void; onLink: (link: BotLink) => void }) {
  const searchId = useId();
  const linkId = useId();
  const [query, setQuery] = useState('');
  const [shown, setShown] = useState<Shown | null>(null);
  const [error, setError] = useState<BotPortalError | null>(null);
  const [loading, setLoading] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const [link, setLink] = useState('');
  const [linkError, setLinkError] = useState<string | null>(null);
  const current = useRef<AbortController | null>(null);
  const asked = query.trim();

  const fetchPage = (cursor: string | null) => {
    current.current?.abort();
    const controller = new AbortController();
    current.current = controller;
    setLoading(true);
    setError(null);
    botPortalData(catalogPageSchema, catalogPath(asked, cursor), 'GET', undefined, controller.signal)
      .then((page) => {
        if (controller.signal.aborted) return;
        setShown((before) => (cursor && before ? { ...before, items: [...before.items, ...page.items], next: page.next } : { items: page.items, recommended: page.recommended, next: page.next }));
      })
      .catch((failure: unknown) => {
        if (!controller.signal.aborted) setError(failure instanceof BotPortalError ? failure : new BotPortalError('bot_invalid_response', botErrorText('bot_invalid_response')));
      })
      .finally(() => {
        if (!controller.signal.aborted) setLoading(false);
      });
  };

  useEffect(() => {
    const timer = setTimeout(() => fetchPage(null), asked ? SEARCH_PAUSE_MS : 0);
    return () => clearTimeout(timer);
    // A new query or a retry starts a fresh first page.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [asked, attempt]);
  useEffect(() => () => current.current?.abort(), []);

  const openLink = () => {
    const read = readBotLink(link.trim());
    if (!read) return setLinkError(botErrorText('bot_link_invalid'));
    setLinkError(null);
    onLink(read);
  };

  const footer = (
    <form
      className="catalog-link"
      onSubmit={(event) => {
        event.preventDefault();
        openLink();
      }}
    >
      <label htmlFor={linkId} className="dev-label">
        Есть ссылка разработчика?
      </label>
      <div className="catalog-link-row">
        <input id={linkId} className="dev-input" value={link} onChange={(event) => setLink(event.target.value)} spellCheck={false} />
        <button type="submit" className="dev-button">
          Открыть
        </button>
      </div>
      {linkError ? (
        <p className="hook-error" role="alert">
          {linkError}
        </p>
      ) : null}
    </form>
  );

  return (
    <Modal title="Добавить бота" onClose={onClose} footer={footer}>
      <div className="catalog">
        <label htmlFor={searchId} className="sr-only">
          Найти бота по имени
        </label>
        <input id={searchId} className="dev-input" type="search" placeholder="Найти бота по имени" maxLength={QUERY_MAX} value={query} onChange={(event) => setQuery(event.target.value)} />
        {error ? (
          <div className="hooks-failed" role="alert">
            <p>{error.message}</p>
            {error.retryable ? (
              <button type="button" className="dev-button" onClick={() => setAttempt((n) => n + 1)}>
                Повторить
              </button>
            ) : null}
          </div>
        ) : null}
        {shown && !asked && shown.recommended.length > 0 ? <Cards title="Рекомендуемые" entries={shown.recommended} onAdd={onAdd} /> : null}
        {shown && shown.items.length > 0 ? <Cards title="Все боты" entries={shown.items} onAdd={onAdd} /> : null}
        {shown && shown.items.length === 0 && !loading && !error ? (
          <p className="hook-note">{asked ? `Ботов с «${asked}» в имени нет. Проверьте написание или добавьте бота по ссылке.` : 'В каталоге пока нет ботов. Добавить бота можно по ссылке от разработчика.'}</p>
        ) : null}
        {loading ? <p className="hook-note" role="status">Загружаю…</p> : null}
        {shown?.next && !loading ? (
          <button type="button" className="dev-button" onClick={() => fetchPage(shown.next)}>
            Показать ещё
          </button>
        ) : null}
      </div>
    </Modal>
  );
}
