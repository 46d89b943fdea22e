// The pending requests of the friends page: incoming with accept and decline, older ones paged in
// as the list nears its end, and outgoing with cancel. Seeing the incoming list calms the badge.
import { useEffect, useRef, useState, type MouseEvent, type RefObject } from 'react';
import * as store from '../../store';
import type { FriendEntry } from './friendLists';
import { FriendRow, useFriendEntries } from './FriendRow';
import { afterPage, pagingLabel, type Paging } from './incomingPaging';

const SEEN_PX = 56;

/** The first 56 px of the incoming list are inside the scroll area, in a visible, focused window. */
function useViewedCheck(list: RefObject<HTMLElement | null>, area: RefObject<HTMLElement | null>, count: number): void {
  useEffect(() => {
    const check = () => {
      const box = list.current?.getBoundingClientRect();
      const frame = area.current?.getBoundingClientRect();
      if (!box || !frame || box.height === 0) return;
      const inside = box.top >= frame.top && Math.min(box.top + SEEN_PX, box.bottom) <= frame.bottom;
      const state = store.useApp.getState();
      if (inside && state.view === 'home' && document.visibilityState === 'visible' && document.hasFocus() && store.числоНовыхВходящих() > 0) store.markIncomingViewed();
    };
    check();
    const scroller = area.current;
    scroller?.addEventListener('scroll', check, { passive: true });
    window.addEventListener('resize', check);
    window.addEventListener('focus', check);
    document.addEventListener('visibilitychange', check);
    return () => {
      scroller?.removeEventListener('scroll', check);
      window.removeEventListener('resize', check);
      window.removeEventListener('focus', check);
      document.removeEventListener('visibilitychange', check);
    };
  }, [list, area, count]);
}

function MoreIncoming({ left, area, onSaid }: { left: number; area: RefObject<HTMLElement | null>; onSaid: (text: string) => void }) {
  const [paging, setPaging] = useState<Paging>({ kind: 'idle' });
  const button = useRef<HTMLButtonElement>(null);
  const load = async () => {
    if (paging.kind === 'loading' || (paging.kind === 'error' && Date.now() < paging.until)) return;
    setPaging({ kind: 'loading' });
    const result = await store.loadMoreIncoming();
    if (result.kind === 'refused') void store.объяснитьОтказ('Заявки не загрузились', result.outcome);
    const next = afterPage(result, Date.now());
    setPaging(next.paging);
    if (next.said) onSaid(next.said);
  };
  const loadRef = useRef(load);
  useEffect(() => {
    loadRef.current = load;
  });
  // Within half a screen of the bottom the next page loads by itself, until an error stops that.
  const automatic = paging.kind === 'idle';
  useEffect(() => {
    const element = button.current;
    if (!element || !automatic || typeof IntersectionObserver !== 'function') return;
    const observer = new IntersectionObserver((entries) => entries.some((entry) => entry.isIntersecting) && void loadRef.current(), { root: area.current, rootMargin: '0px 0px 50% 0px' });
    observer.observe(element);
    return () => observer.disconnect();
  }, [automatic, area, left]);
  return (
    <button ref={button} type="button" className="button secondary friends-more" disabled={paging.kind === 'loading'} onClick={() => void load()}>
      {pagingLabel(paging, left)}
    </button>
  );
}

export function PendingRequests({ area, onMenu }: { area: RefObject<HTMLElement | null>; onMenu: (event: MouseEvent, entry: FriendEntry) => void }) {
  const incoming = useFriendEntries(store.useApp((state) => state.incoming));
  const outgoing = useFriendEntries(store.useApp((state) => state.outgoing));
  const total = store.useApp((state) => Math.max(state.incomingTotal, state.incoming.length));
  const list = useRef<HTMLElement>(null);
  const [said, setSaid] = useState('');
  useViewedCheck(list, area, incoming.length);
  if (incoming.length === 0 && outgoing.length === 0) return <p className="friends-empty">Заявок нет.</p>;
  return (
    <>
      <p className="sr-only" role="status">
        {said}
      </p>
      {incoming.length > 0 ? (
        <section ref={list} aria-label="Входящие заявки">
          <h3 className="friends-title">Входящие — {total}</h3>
          <ul className="friends-list">
            {incoming.map((entry) => (
              <FriendRow key={entry.id} entry={entry} onMenu={onMenu}>
                <button type="button" className="button" aria-label={`Принять ${entry.name}`} onClick={() => void store.respondFriend(entry.id, true).then(() => setSaid(`${entry.name} теперь в друзьях`))}>
                  Принять
                </button>
                <button type="button" className="button secondary" aria-label={`Отклонить ${entry.name}`} onClick={() => void store.respondFriend(entry.id, false).then(() => setSaid(`Заявка от ${entry.name} отклонена`))}>
                  Отклонить
                </button>
              </FriendRow>
            ))}
          </ul>
          {total > incoming.length ? <MoreIncoming left={total - incoming.length} area={area} onSaid={setSaid} /> : null}
        </section>
      ) : null}
      {outgoing.length > 0 ? (
        <section aria-label="Отправленные заявки">
          <h3 className="friends-title">Отправленные — {outgoing.length}</h3>
          <ul className="friends-list">
            {outgoing.map((entry) => (
              <FriendRow key={entry.id} entry={entry} onMenu={onMenu}>
                <button type="button" className="button secondary" aria-label={`Отменить заявку ${entry.name}`} onClick={() => void store.removeFriend(entry.id).then((done) => done && setSaid(`Заявка для ${entry.name} отменена`))}>
                  Отменить
                </button>
              </FriendRow>
            ))}
          </ul>
        </section>
      ) : null}
    </>
  );
}
