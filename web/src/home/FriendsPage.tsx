// The friends page of home: tabs of friends, requests and blocks, and the add mode with its search.
import { ChatCircle, DotsThreeVertical, UsersThree } from '@phosphor-icons/react';
import { useEffect, useRef, useState, type MouseEvent } from 'react';
import { Avatar } from '../kit/Avatar';
import { effectiveStatus, PRESENCE_NAMES } from '../kit/presence';
import { ContextMenu } from '../menus/ContextMenu';
import type { MenuItem } from '../menus/menuItem';
import { captureOpening } from '../members/personGuard';
import { personItems } from '../members/personMenu';
import { useSession } from '../session/useSession';
import * as store from '../store';
import { AddFriend } from './AddFriend';
import { FILTER_FROM, friendsShown, type FriendEntry, type FriendsTab } from './friendLists';
import { listenFriendsAdd } from './friendsAdd';

const TABS: [FriendsTab, string][] = [['online', 'В сети'], ['all', 'Все'], ['pending', 'Ожидание'], ['blocked', 'Заблокированные']];

function useEntries(list: Record<string, unknown>[]): FriendEntry[] {
  const presence = store.useApp((state) => state.presence);
  const activity = store.useApp((state) => state.activity);
  const nicknames = store.useApp((state) => state.friendNicknames);
  return list.map((raw) => {
    const id = String(raw.steamId64);
    const account = typeof raw.name === 'string' ? raw.name : id;
    return { id, account, name: nicknames[id] || account, status: effectiveStatus(presence[id] ?? raw.online === true, activity[id]), raw };
  });
}

/** A list that did not arrive says so, so that it never reads as an empty one. */
function ListFailed({ text, onRetry }: { text: string; onRetry: () => void }) {
  return (
    <div className="friends-failed" role="alert">
      <p>{text}</p>
      <button type="button" className="button secondary" onClick={onRetry}>
        Попробовать снова
      </button>
    </div>
  );
}

function FriendsSkeleton() {
  return (
    <ul className="friends-list friends-skeleton" role="status" aria-label="Загружаем список…">
      {[52, 38, 64, 45].map((width) => (
        <li key={width} className="friend-row">
          <span className="skeleton-face small" />
          <span className="skeleton-bar" style={{ width: `${width}%` }} />
        </li>
      ))}
    </ul>
  );
}

function FriendRow({ entry, children, onMenu }: { entry: FriendEntry; children?: React.ReactNode; onMenu?: (event: MouseEvent, entry: FriendEntry) => void }) {
  const handle = typeof entry.raw.username === 'string' ? entry.raw.username : null;
  return (
    <li
      className="friend-row"
      onClick={(event) => {
        if ((event.target as Element).closest('button')) return;
        const rect = event.currentTarget.getBoundingClientRect();
        store.openProfile({ steamId64: entry.id, name: entry.account, avatar: (entry.raw.avatar as string | null) ?? null }, { x: rect.x, y: rect.y, w: rect.width, h: rect.height });
      }}
      onContextMenu={(event) => onMenu?.(event, entry)}
    >
      <Avatar name={entry.name} seed={entry.id} src={(entry.raw.avatar as string | null) ?? null} size={34} presence={entry.status} />
      <span className="friend-lines">
        <span className="friend-name">
          {entry.name}
          {entry.name !== entry.account ? <span className="friend-account">{entry.account}</span> : null}
          {handle ? <span className="friend-handle">@{handle}</span> : null}
        </span>
        <span className="friend-status">{PRESENCE_NAMES[entry.status]}</span>
      </span>
      <span className="friend-actions">{children}</span>
    </li>
  );
}

function PendingList({ onMenu }: { onMenu: (event: MouseEvent, entry: FriendEntry) => void }) {
  const incoming = useEntries(store.useApp((state) => state.incoming));
  const outgoing = useEntries(store.useApp((state) => state.outgoing));
  const total = store.useApp((state) => Math.max(state.incomingTotal, state.incoming.length));
  const list = useRef<HTMLElement>(null);
  const [said, setSaid] = useState('');
  // The request badge calms down only once the incoming list was on screen in a focused window.
  useEffect(() => {
    const check = () => {
      const box = list.current?.getBoundingClientRect();
      if (box && box.height > 0 && document.visibilityState === 'visible' && document.hasFocus()) store.markIncomingViewed();
    };
    check();
    window.addEventListener('focus', check);
    document.addEventListener('visibilitychange', check);
    return () => {
      window.removeEventListener('focus', check);
      document.removeEventListener('visibilitychange', check);
    };
  }, [incoming.length]);
  if (incoming.length === 0 && outgoing.length === 0) return <p className="friends-empty">Заявок нет.</p>;
  return (
    <>
      <p className="sr-only" role="status">
        {said}
      </p>
      {incoming.length > 0 ? (
        <section ref={list}>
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
        </section>
      ) : null}
      {outgoing.length > 0 ? (
        <section>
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

export function FriendsPage() {
  const [tab, setTab] = useState<FriendsTab>('online');
  const [adding, setAdding] = useState(false);
  const [filter, setFilter] = useState('');
  const [menu, setMenu] = useState<{ x: number; y: number; items: MenuItem[]; header: string } | null>(null);
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const friends = useEntries(store.useApp((state) => state.friends));
  const blocked = useEntries(store.useApp((state) => state.blocked));
  const incomingCount = store.useApp((state) => Math.max(state.incomingTotal, state.incoming.length));
  const outgoingCount = store.useApp((state) => state.outgoing.length);
  const urgent = store.useApp(() => store.числоНовыхВходящих() > 0);
  useEffect(() => {
    const timer = setTimeout(() => void store.ensureFriends(), 0);
    return () => clearTimeout(timer);
  }, []);
  useEffect(() => listenFriendsAdd(() => setAdding(true)), []);
  const friendsLoaded = store.useApp((state) => state.friendsLoaded);
  const friendsFailed = store.useApp((state) => state.friendsFailed);
  const blocks = store.useApp((state) => (state.blocksFailed ? 'failed' : state.blocksLoaded ? 'loaded' : state.blocksLoading ? 'loading' : 'none'));
  useEffect(() => {
    if (tab === 'blocked' && friendsLoaded && blocks === 'none') void store.loadBlocks();
  }, [tab, friendsLoaded, blocks]);
  const friendsState = friendsFailed && !friendsLoaded ? 'failed' : friendsLoaded ? 'loaded' : 'loading';
  const friendsFailure = <ListFailed text="Список друзей не загрузился — это не «друзей нет»." onRetry={() => void store.loadFriends()} />;
  const openMenu = (event: MouseEvent, entry: FriendEntry, at?: DOMRect) => {
    event.preventDefault();
    const opening = captureOpening(() => 'home');
    void store.loadSharedGuilds(entry.id);
    const items = personItems({ steamId64: entry.id, name: entry.name, avatar: (entry.raw.avatar as string | null) ?? null }, {}, store.useApp.getState(), me, opening, store.useSharedGuilds.getState().списки[entry.id]);
    setMenu({ x: at ? at.right : event.clientX, y: at ? at.bottom : event.clientY, items, header: entry.name });
  };
  const counts: Record<FriendsTab, number> = {
    online: friends.filter((entry) => entry.status !== 'offline').length,
    all: friends.length,
    pending: incomingCount || outgoingCount,
    blocked: blocked.length,
  };
  const shown = tab === 'online' || tab === 'all' ? friendsShown(friends, tab, filter) : [];
  return (
    <section className="friends-page" aria-label="Друзья">
      <header className="chat-head friends-head">
        <UsersThree size={22} aria-hidden="true" />
        <h2>Друзья</h2>
        <div className="friends-tabs" role="tablist">
          {TABS.map(([id, label]) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={!adding && tab === id}
              onClick={() => (setAdding(false), setTab(id))}
              aria-label={id === 'pending' && counts.pending > 0 ? `${label}. ${incomingCount > 0 ? `Входящих заявок: ${incomingCount}` : `Отправленных заявок: ${outgoingCount}`}` : undefined}
            >
              {label}
              {counts[id] > 0 ? (
                <b className="friends-badge" data-urgent={id === 'pending' && urgent ? '' : undefined}>
                  {counts[id]}
                </b>
              ) : null}
            </button>
          ))}
        </div>
        <button type="button" className="icon-button" aria-label="Новое сообщение" onClick={() => store.openNewDm()}>
          <ChatCircle size={20} />
        </button>
        <button type="button" className="button add-friend" onClick={() => setAdding(!adding)}>
          {adding ? 'Готово' : 'Добавить в друзья'}
        </button>
      </header>
      <div className="friends-body">
        {adding ? (
          <AddFriend me={me} />
        ) : tab !== 'blocked' && friendsState !== 'loaded' ? (
          friendsState === 'failed' ? friendsFailure : <FriendsSkeleton />
        ) : tab === 'pending' ? (
          <PendingList onMenu={openMenu} />
        ) : tab === 'blocked' ? (
          blocks === 'failed' ? (
            <ListFailed text="Список заблокированных не загрузился — это не «никого нет»." onRetry={() => void store.loadBlocks()} />
          ) : blocks !== 'loaded' ? (
            <FriendsSkeleton />
          ) : blocked.length === 0 ? (
            <p className="friends-empty">Никого не заблокировано.</p>
          ) : (
            <>
              <h3 className="friends-title">Заблокированные — {blocked.length}</h3>
              <ul className="friends-list">
                {blocked.map((entry) => (
                  <FriendRow key={entry.id} entry={entry}>
                    <button type="button" className="button secondary" onClick={() => void store.unblockUser(entry.id)}>
                      Разблокировать
                    </button>
                  </FriendRow>
                ))}
              </ul>
            </>
          )
        ) : (
          <>
            {friends.length > FILTER_FROM || filter !== '' ? (
              <input className="friends-filter" type="search" placeholder="Найти среди друзей" aria-label="Найти среди друзей" value={filter} onChange={(event) => setFilter(event.target.value)} />
            ) : null}
            {shown.length > 0 ? (
              <>
                <h3 className="friends-title">{tab === 'online' ? `В сети — ${shown.length}` : `Всего друзей — ${shown.length}`}</h3>
                <ul className="friends-list">
                  {shown.map((entry) => (
                    <FriendRow key={entry.id} entry={entry} onMenu={openMenu}>
                      <button type="button" className="icon-button" aria-label={`Написать ${entry.name}`} onClick={() => void store.openDm(entry.id)}>
                        <ChatCircle size={18} />
                      </button>
                      <button type="button" className="icon-button" aria-label={`Ещё — ${entry.name}`} onClick={(event) => openMenu(event, entry, event.currentTarget.getBoundingClientRect())}>
                        <DotsThreeVertical size={18} />
                      </button>
                    </FriendRow>
                  ))}
                </ul>
              </>
            ) : (
              <p className="friends-empty">
                {filter.trim() !== '' ? 'Никого с таким именем.' : tab === 'online' && friends.length > 0 ? 'Сейчас никого нет в сети.' : 'Друзей пока нет — добавьте кого-нибудь.'}
              </p>
            )}
          </>
        )}
      </div>
      {menu ? <ContextMenu x={menu.x} y={menu.y} items={menu.items} header={menu.header} ariaLabel={menu.header} onClose={() => setMenu(null)} /> : null}
    </section>
  );
}

