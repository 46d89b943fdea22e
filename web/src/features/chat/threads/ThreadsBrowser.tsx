// "Ветки": a channel's active and archived threads, the user's own first, filtered by name, paged
// from the service; opening one closes the browser.
import { LockSimple, X } from '@phosphor-icons/react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { pushLayer } from '../../../kit/layers';
import { useNarrow } from '../../../kit/narrow';
import { useSheetHistory } from './sheetHistory';
import { склонение } from '../../../shared/text';
import { timeAgo } from '../../../shared/timeTexts';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import type { ThreadRecord } from '../../../store/threads';
import { ЗнакВетки } from './ThreadGlyph';
import { isArchived, threadRights, useParentMask } from './threadRights';

type Tab = 'active' | 'archived';
type Row = { kind: 'head'; text: string } | { kind: 'thread'; thread: ThreadRecord; first: boolean };

const WIDTH = 420;
const ROW = 60;
const ROW_WITH_HEAD = 92;

const countText = (n: number) => (n > 0 ? `${n} ${склонение(n, ['сообщение', 'сообщения', 'сообщений'])}` : 'нет сообщений');

function rowsOf(threads: ThreadRecord[], tab: Tab): Row[] {
  const mine = threads.filter((thread) => thread.joined);
  const others = threads.filter((thread) => !thread.joined);
  const rows: Row[] = [];
  const group = (title: string, list: ThreadRecord[]) => {
    if (list.length === 0) return;
    rows.push({ kind: 'head', text: `${title} — ${list.length}` });
    list.forEach((thread, index) => rows.push({ kind: 'thread', thread, first: index === 0 }));
  };
  group('Вы участвуете', mine);
  group(tab === 'active' ? 'Другие активные' : 'Другие в архиве', others);
  return rows;
}

function ThreadRow({ thread, onOpen }: { thread: ThreadRecord; onOpen: () => void }) {
  const unread = store.useApp((state) => state.threadUnread[thread.id] ?? 0);
  const mentioned = store.useApp((state) => state.threadMentioned[thread.id] === true);
  const states = [isArchived(thread) ? 'в архиве' : null, thread.locked ? 'заблокирована' : null].filter(Boolean).join(', ');
  const last = thread.lastMessageAt ? `${thread.lastAuthorName ?? 'участник'} · ${timeAgo(thread.lastMessageAt)}` : 'Нет сообщений';
  const meta = states ? `${last} · ${states}` : last;
  const count = thread.messageCount ?? 0;
  return (
    <button type="button" className="threads-row" aria-label={`Ветка «${thread.name}», ${countText(count)}, ${meta}. Открыть`} onClick={onOpen}>
      <span className="threads-row-glyph">{thread.locked ? <LockSimple size={18} /> : <ЗнакВетки size={18} />}</span>
      <span className="threads-row-text">
        <span className="threads-row-name">{thread.name}</span>
        <span className="threads-row-meta">{meta}</span>
      </span>
      {mentioned ? <span className="threads-row-mark">@</span> : unread > 0 ? <span className="threads-row-dot" aria-hidden="true" /> : null}
      <span className="threads-row-count">{count}</span>
    </button>
  );
}

export function ThreadsBrowser({ parentId, anchor }: { parentId: string; anchor?: { x: number; y: number } }) {
  const [tab, setTab] = useState<Tab>('active');
  const [filter, setFilter] = useState('');
  const page = store.useApp((state) => state.threadsByParent[parentId]?.[tab]);
  const threads = store.useApp((state) => state.threads);
  const channelName = store.useApp((state) => state.guild?.channels.find((channel) => channel.id === parentId)?.name ?? '');
  const userId = useSession((state) => state.user?.steamId64);
  const rights = threadRights(useParentMask(parentId), undefined, userId);
  const box = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const close = () => store.closeThreadBrowser();
  const narrow = useNarrow();
  useSheetHistory(narrow ? `threads:${parentId}` : null, close);

  useEffect(() => void store.loadThreads(parentId, tab), [parentId, tab]);
  useEffect(() => {
    const release = pushLayer(() => store.closeThreadBrowser());
    const outside = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) store.closeThreadBrowser();
    };
    window.addEventListener('pointerdown', outside, true);
    return () => {
      release();
      window.removeEventListener('pointerdown', outside, true);
    };
  }, []);

  const listed = useMemo(() => {
    const needle = filter.trim().toLocaleLowerCase('ru');
    return (page?.ids ?? []).map((id) => threads[id]).filter((thread): thread is ThreadRecord => thread !== undefined && (!needle || thread.name.toLocaleLowerCase('ru').includes(needle)));
  }, [page?.ids, threads, filter]);
  const rows = useMemo(() => rowsOf(listed, tab), [listed, tab]);
  // eslint-disable-next-line react-hooks/incompatible-library -- the component is left unmemoized; the virtualizer re-renders it itself
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: (index) => (rows[index].kind === 'head' ? ROW_WITH_HEAD - ROW : ROW),
    overscan: 4,
  });

  const open = (thread: ThreadRecord) => {
    close();
    void store.openThread(thread.id, parentId);
  };
  const create = () => store.openThreadCreate(parentId);
  const onTabKey = (event: KeyboardEvent) => {
    const next: Record<string, Tab> = { ArrowLeft: 'active', ArrowRight: 'archived', Home: 'active', End: 'archived' };
    if (!(event.key in next)) return;
    event.preventDefault();
    setTab(next[event.key]);
    box.current?.querySelector<HTMLElement>(`[role="tab"][data-tab="${next[event.key]}"]`)?.focus();
  };

  const left = Math.max(8, Math.min(anchor?.x ?? window.innerWidth - WIDTH - 8, window.innerWidth - WIDTH));
  const empty = !page?.loading && !page?.error && rows.length === 0;
  return (
    <div ref={box} className="threads-browser" role="dialog" aria-label="Ветки" data-sheet={narrow ? '' : undefined} style={narrow ? undefined : { left, top: anchor?.y ?? 64, width: Math.min(WIDTH, window.innerWidth - 16) }}>
      <header className="threads-browser-head">
        <ЗнакВетки />
        <div>
          <h3>Ветки</h3>
          <p>#{channelName}</p>
        </div>
        {rights.createPublic || rights.createPrivate ? (
          <button type="button" className="button primary small" onClick={create}>
            Создать
          </button>
        ) : null}
        <button type="button" className="icon-button" aria-label="Закрыть" onClick={close}>
          <X size={16} />
        </button>
      </header>
      <div className="threads-browser-tools">
        <input aria-label="Найти ветку" placeholder="Найти ветку" value={filter} onChange={(event) => setFilter(event.target.value)} />
        {filter ? (
          <button type="button" className="icon-button" aria-label="Очистить поиск" onClick={() => setFilter('')}>
            <X size={14} />
          </button>
        ) : null}
      </div>
      <div role="tablist" className="threads-tabs" onKeyDown={onTabKey}>
        {(['active', 'archived'] as const).map((item) => (
          <button key={item} type="button" role="tab" data-tab={item} aria-selected={tab === item} tabIndex={tab === item ? 0 : -1} onClick={() => setTab(item)}>
            {item === 'active' ? 'Активные' : 'Архив'}
          </button>
        ))}
      </div>
      <div ref={scroller} className="threads-list" role="tabpanel">
        {page?.error ? (
          <p className="thread-error">
            {page.error}{' '}
            <button type="button" className="button secondary small" onClick={() => void store.loadThreads(parentId, tab)}>
              Повторить
            </button>
          </p>
        ) : null}
        {empty && filter ? (
          <div className="threads-empty">
            <h4>Ничего не нашлось</h4>
            <p>{tab === 'active' ? 'Веток с таким названием среди активных нет. Загляните в архив.' : 'В архиве веток с таким названием нет.'}</p>
          </div>
        ) : empty && tab === 'active' ? (
          <div className="threads-empty">
            <h4>Веток пока нет</h4>
            <p>Ветка уводит обсуждение в сторону и не забирает канал.</p>
            {rights.createPublic || rights.createPrivate ? (
              <button type="button" className="button primary small" onClick={create}>
                Создать ветку
              </button>
            ) : null}
          </div>
        ) : empty ? (
          <div className="threads-empty">
            <h4>В архиве пусто</h4>
            <p>Сюда попадают ветки, в которых давно не писали.</p>
          </div>
        ) : null}
        <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
          {virtualizer.getVirtualItems().map((item) => {
            const row = rows[item.index];
            return (
              <div key={item.key} data-index={item.index} ref={virtualizer.measureElement} style={{ position: 'absolute', top: 0, left: 0, right: 0, transform: `translateY(${item.start}px)` }}>
                {row.kind === 'head' ? <h4 className="threads-group">{row.text}</h4> : <ThreadRow thread={row.thread} onOpen={() => open(row.thread)} />}
              </div>
            );
          })}
        </div>
        {page?.next ? (
          <button type="button" className="button secondary threads-more" disabled={page.loading} onClick={() => void store.loadThreads(parentId, tab, page.next ?? undefined)}>
            {page.loading ? 'Загружаем…' : 'Показать ещё'}
          </button>
        ) : null}
      </div>
    </div>
  );
}
