// The "Баны" page of a server's settings: who is banned, searchable and paged, with "Снять бан".
import { useVirtualizer } from '@tanstack/react-virtual';
import { useEffect, useMemo, useRef, type UIEvent } from 'react';
import { useStore } from 'zustand';
import { Avatar } from '../../../kit/Avatar';
import { запрос } from '../../../services/api/apiClient';
import { captureSessionOwner, useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import type { Ban } from '../../../shared/wire/bans';
import { banDate } from './banDate';
import { BAN_QUERY_MAX, createBanList, type BanList as Model, type BanListState } from './banList';
import './bans.css';

const VIRTUAL_FROM = 60;
const ROW = 49;

function pathOf(guildId: string, query: string, cursor: { at: string; id: string } | null): string {
  const params = new URLSearchParams();
  if (query) params.set('q', query);
  if (cursor) {
    params.set('at', cursor.at);
    params.set('id', cursor.id);
  }
  const tail = params.toString();
  return `/api/guilds/${encodeURIComponent(guildId)}/bans${tail ? `?${tail}` : ''}`;
}

function heading(state: BanListState): string {
  if (state.query) return `Найдено — ${state.rows.length}${state.more ? '+' : ''}`;
  return state.total !== null && state.total > 0 ? `Забанено — ${state.total}` : 'Баны';
}

function moreLabel(state: BanListState): string {
  if (state.reading === 'next') return 'Загружаю…';
  return !state.query && state.total !== null ? `Показать ещё — ${state.total - state.rows.length}` : 'Показать ещё';
}

function BanRow({ ban, busy, onUnban }: { ban: Ban; busy: boolean; onUnban: () => void }) {
  const date = banDate(ban.createdAt);
  return (
    <div className="ban-row" role="listitem" data-ban={ban.userId}>
      <Avatar name={ban.name} seed={ban.userId} src={ban.avatar} size={32} />
      <span className="ban-text">
        <span className="ban-name">{ban.name}</span>
        <span className="ban-why">
          {ban.reason ?? 'Без причины'} · <time title={date.tip}>{date.label}</time>
        </span>
      </span>
      <button type="button" className="ban-lift" disabled={busy} onClick={onUnban}>
        Снять бан
      </button>
    </div>
  );
}

function useBanList(guildId: string): Model {
  const list = useMemo(() => {
    const isCurrent = captureSessionOwner();
    return createBanList({
      isCurrent,
      read: (query, cursor) => запрос(pathOf(guildId, query, cursor)),
      unban: (userId) => store.unbanMember(guildId, userId),
    });
  }, [guildId]);
  useEffect(() => {
    list.start();
    return () => list.stop();
  }, [list]);
  const changed = store.useApp((state) => state.баныОбновлены);
  const first = useRef(changed);
  useEffect(() => {
    if (changed !== first.current) list.changedElsewhere();
  }, [changed, list]);
  return list;
}

export function BanList({ guildId }: { guildId: string }) {
  const signedIn = useSession((session) => session.user !== null);
  const list = useBanList(guildId);
  const state = useStore(list.store);
  const scroller = useRef<HTMLDivElement>(null);
  const virtual = state.rows.length > VIRTUAL_FROM;
  // eslint-disable-next-line react-hooks/incompatible-library -- the component is left unmemoized; the virtualizer re-renders it itself
  const virtualizer = useVirtualizer({ count: virtual ? state.rows.length : 0, getScrollElement: () => scroller.current, estimateSize: () => ROW, overscan: 6 });

  if (!signedIn) return <p className="ban-note">Сессия изменилась. Откройте список банов заново.</p>;

  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    const box = event.currentTarget;
    if (box.scrollTop + box.clientHeight * 1.5 >= box.scrollHeight) list.next(false);
  };
  const unban = async (userId: string, index: number) => {
    if (!(await list.unban(userId))) return;
    const rows = list.store.getState().rows;
    const target = rows[Math.min(index, rows.length - 1)];
    const button = target ? document.querySelector<HTMLButtonElement>(`[data-ban="${target.userId}"] .ban-lift`) : null;
    (button ?? document.querySelector<HTMLElement>('.ban-search input') ?? scroller.current)?.focus();
  };
  const row = (ban: Ban, index: number) => <BanRow key={ban.userId} ban={ban} busy={state.unbanning !== null} onUnban={() => void unban(ban.userId, index)} />;
  const empty = state.known && state.rows.length === 0 && !state.failure;

  return (
    <section className="ban-page" aria-label="Баны">
      <h2 className="ban-heading">{heading(state)}</h2>
      {state.searchable && (
        <label className="ban-search">
          <input
            type="search"
            placeholder="Найти по имени, @логину или номеру"
            aria-label="Найти по имени, @логину или номеру"
            maxLength={BAN_QUERY_MAX}
            value={state.query}
            onChange={(event) => list.type(event.target.value)}
          />
        </label>
      )}
      <p className="sr-only" role="status">
        {state.news}
      </p>
      {state.reading === 'first' && <p className="ban-note">{state.rows.length > 0 ? 'Обновляем список банов…' : 'Загружаем список банов…'}</p>}
      {state.failure && (
        <div className="ban-failure" role="alert">
          {state.rows.length === 0 ? (
            <>
              <strong>Список банов не загрузился.</strong>
              <p>Это не значит, что банов нет, — ответа не пришло. {state.failure}</p>
            </>
          ) : (
            <p>Не удалось обновить список. {state.failure}</p>
          )}
          <button type="button" onClick={() => list.retry()}>
            Повторить
          </button>
        </div>
      )}
      {empty && (
        <div className="ban-empty">
          <strong>{state.query ? 'Среди забаненных такого нет.' : 'Никто не забанен.'}</strong>
          <p>{state.query ? 'Поиск идёт по имени, @логину и номеру целиком.' : 'Забанить можно из списка участников — правой кнопкой по человеку.'}</p>
        </div>
      )}
      <div className="ban-scroller" ref={scroller} onScroll={onScroll} tabIndex={-1}>
        {virtual ? (
          <div className="ban-rows" role="list" style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
            {virtualizer.getVirtualItems().map((item) => (
              <div key={item.key} data-index={item.index} ref={virtualizer.measureElement} style={{ position: 'absolute', top: 0, left: 0, right: 0, transform: `translateY(${item.start}px)` }}>
                {row(state.rows[item.index], item.index)}
              </div>
            ))}
          </div>
        ) : (
          <div className="ban-rows" role="list">
            {state.rows.map(row)}
          </div>
        )}
        {state.more && !state.failure && (
          <div className="ban-more">
            <button type="button" disabled={state.reading !== null} onClick={() => list.next(true)}>
              {moreLabel(state)}
            </button>
            {state.nextFailure && <p className="ban-note">{state.nextFailure}</p>}
          </div>
        )}
      </div>
    </section>
  );
}
