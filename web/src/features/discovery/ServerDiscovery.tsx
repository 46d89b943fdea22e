// "Найти сервер": the directory of listed servers with search, more pages, and joining or applying
// from a card.
import { useEffect, useRef, useState } from 'react';
import { Modal } from '../../kit/Modal';
import { запрос } from '../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { captureSessionOwner } from '../../services/session/useSession';
import * as store from '../../store';
import { DiscoveryCard } from './DiscoveryCard';
import { appendNew, directoryPath, joinRefusalText, QUERY_MAX, readDirectoryPage, SEARCH_PAUSE_MS, totalLine, welcomeWaits, type DirectoryEntry } from './directory';
import './discovery.css';

type Listing = { kind: 'loading' } | { kind: 'failed'; text: string } | { kind: 'shown'; entries: DirectoryEntry[]; total: number; cursor: string | null };

const UNREADABLE = 'Не удалось загрузить данные. Попробуйте ещё раз.';

export function ServerDiscovery({ onClose }: { onClose: () => void }) {
  const [text, setText] = useState('');
  const [query, setQuery] = useState('');
  const [reads, setReads] = useState(0);
  const [listing, setListing] = useState<Listing>({ kind: 'loading' });
  const [more, setMore] = useState<{ busy: boolean; failed: string | null }>({ busy: false, failed: null });
  const [joining, setJoining] = useState<string | null>(null);
  const [refusals, setRefusals] = useState<Record<string, string>>({});
  const owner = useRef(captureSessionOwner());
  const page = useRef<AbortController | null>(null);

  useEffect(() => {
    const timer = window.setTimeout(() => setQuery(text.trim()), SEARCH_PAUSE_MS);
    return () => window.clearTimeout(timer);
  }, [text]);

  useEffect(() => {
    page.current?.abort();
    const controller = new AbortController();
    page.current = controller;
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setListing({ kind: 'loading' });
    setMore({ busy: false, failed: null });
    void (async () => {
      const outcome = await запрос(directoryPath(query, null), { signal: controller.signal });
      const read = outcome.ok ? readDirectoryPage(await outcome.json().catch(() => null)) : null;
      if (controller.signal.aborted || !owner.current()) return;
      if (!outcome.ok) return setListing({ kind: 'failed', text: текстНеЗагрузилось(outcome) });
      if (!read) return setListing({ kind: 'failed', text: UNREADABLE });
      setListing({ kind: 'shown', entries: appendNew([], read.servers), total: read.total, cursor: read.cursor });
    })();
    return () => controller.abort();
  }, [query, reads]);

  const loadMore = async () => {
    if (listing.kind !== 'shown' || !listing.cursor || more.busy) return;
    const controller = page.current;
    setMore({ busy: true, failed: null });
    const outcome = await запрос(directoryPath(query, listing.cursor), { signal: controller?.signal });
    const read = outcome.ok ? readDirectoryPage(await outcome.json().catch(() => null)) : null;
    if (controller?.signal.aborted || !owner.current()) return;
    if (!read) return setMore({ busy: false, failed: outcome.ok ? UNREADABLE : текстНеЗагрузилось(outcome) });
    setMore({ busy: false, failed: null });
    setListing((before) => (before.kind === 'shown' ? { kind: 'shown', entries: appendNew(before.entries, read.servers), total: read.total, cursor: read.cursor } : before));
  };

  const act = async (entry: DirectoryEntry) => {
    if (joining) return;
    if (entry.member) {
      onClose();
      return void store.selectGuild(entry.id);
    }
    if (entry.mode === 'apply') {
      onClose();
      return store.открытьЗаявкуНаВход({ guildId: entry.id, code: null });
    }
    setJoining(entry.id);
    setRefusals((before) => ({ ...before, [entry.id]: '' }));
    const outcome = await запрос(`/api/guilds/${encodeURIComponent(entry.id)}/join`, { method: 'POST' });
    if (!owner.current()) return;
    if (!outcome.ok) {
      setJoining(null);
      if (outcome.отказ?.error === 'join-apply') {
        onClose();
        return store.открытьЗаявкуНаВход({ guildId: entry.id, code: null });
      }
      return setRefusals((before) => ({ ...before, [entry.id]: joinRefusalText(outcome) }));
    }
    const waits = welcomeWaits(await outcome.json().catch(() => null));
    await store.loadGuilds();
    if (!owner.current()) return;
    await store.selectGuild(entry.id);
    onClose();
    if (waits) store.открытьЗнакомство(entry.id);
  };

  let body;
  if (listing.kind === 'loading') {
    body = (
      <div className="sd-grid" role="status" aria-label="Загружаем каталог">
        {[0, 1, 2, 3].map((index) => (
          <div key={index} className="sd-card sd-placeholder" />
        ))}
      </div>
    );
  } else if (listing.kind === 'failed') {
    body = (
      <div className="sd-empty" role="alert">
        <p>{listing.text}</p>
        <button type="button" className="sd-button" onClick={() => setReads((count) => count + 1)}>
          Повторить
        </button>
      </div>
    );
  } else if (listing.entries.length === 0) {
    body = query ? (
      <p className="sd-empty">По запросу «{query}» ничего не нашлось. Попробуйте другое слово.</p>
    ) : (
      <div className="sd-empty">
        <p>В каталоге пока пусто.</p>
        <p className="sd-hint">Владелец может показать здесь свой сервер: «Настройки сервера» → «Доступ» → «Показывать в каталоге».</p>
      </div>
    );
  } else {
    body = (
      <>
        <p className="sd-total">{totalLine(query, listing.total)}</p>
        <div className="sd-grid">
          {listing.entries.map((entry) => (
            <DiscoveryCard key={entry.id} entry={entry} busy={joining === entry.id} disabled={joining !== null && joining !== entry.id} refusal={refusals[entry.id] || null} onAct={(chosen) => void act(chosen)} />
          ))}
        </div>
        {more.failed ? (
          <p className="sd-refusal" role="alert">
            {more.failed}
          </p>
        ) : null}
        {listing.cursor ? (
          <button type="button" className="sd-button sd-more" disabled={more.busy} aria-busy={more.busy || undefined} onClick={() => void loadMore()}>
            {more.busy ? 'Загружаем…' : 'Показать ещё'}
          </button>
        ) : null}
      </>
    );
  }

  return (
    <Modal title="Найти сервер" onClose={onClose} wide tall className="sd-modal">
      <div className="sd-body">
        <input className="sd-search" type="search" aria-label="Поиск серверов" placeholder="Название, игра или тема" maxLength={QUERY_MAX} value={text} onChange={(event) => setText(event.target.value)} />
        {body}
      </div>
    </Modal>
  );
}
