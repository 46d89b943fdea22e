// The friends page of home: tabs of friends, requests and blocks, and the add mode with its search.
// On a phone it has its own top bar, a hub with the profile link and the ways in, and no requests tab.
import { ArrowLeft, ChatCircle, DotsThreeVertical, UsersThree } from '@phosphor-icons/react';
import { useEffect, useRef, useState, type MouseEvent } from 'react';
import { ConnectionIsland } from '../../window/ConnectionIsland';
import { setDrawer } from '../../window/drawerState';
import { useNarrow } from '../../kit/narrow';
import { ContextMenu } from '../menus';
import type { MenuItem } from '../menus';
import { captureOpening } from '../members';
import { personItems } from '../members';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { AddFriend } from './AddFriend';
import { FILTER_FROM, friendsShown, type FriendEntry, type FriendsTab } from './friendLists';
import { FriendList } from './FriendList';
import { FriendRow, useFriendEntries } from './FriendRow';
import { listenFriendsAdd } from './friendsAdd';
import { FriendsHub, type PhoneWay } from './FriendsHub';
import { InviteCard } from './InviteCard';
import { PendingRequests } from './PendingRequests';
import { SteamSuggestions } from './SteamSuggestions';
import { nameIn } from '../../shared/nameCase';

const TABS: [FriendsTab, string][] = [['online', 'В сети'], ['all', 'Все'], ['pending', 'Ожидание'], ['blocked', 'Заблокированные']];
const PHONE_TABS = TABS.filter(([id]) => id !== 'pending');
const PHONE_TITLES: Record<PhoneWay, string> = { steam: 'Найдите своих друзей', name: 'Добавить по имени' };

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

function PhoneBar({ way, onBack }: { way: PhoneWay | null; onBack: () => void }) {
  return (
    <header className="narrow-bar friends-phone-bar">
      <button type="button" className="icon-button" aria-label={way ? 'Назад к друзьям' : 'К сообщениям'} onClick={onBack}>
        <ArrowLeft size={22} />
      </button>
      <h1>{way ? PHONE_TITLES[way] : 'Друзья'}</h1>
      <ConnectionIsland />
      <button type="button" className="icon-button" aria-label="Новое сообщение" onClick={() => store.openNewDm()}>
        <ChatCircle size={22} />
      </button>
    </header>
  );
}

function NoFriendsYet() {
  return (
    <div className="friends-none">
      <div className="friends-none-card">
        <UsersThree size={40} aria-hidden="true" />
        <h3>У вас пока нет друзей</h3>
        <p>Найдите пользователя и добавьте в друзья — он появится здесь.</p>
      </div>
      <InviteCard />
    </div>
  );
}

export function FriendsPage() {
  const narrow = useNarrow();
  const [tab, setTab] = useState<FriendsTab>('online');
  const [way, setWay] = useState<PhoneWay | null>(null);
  const [touched, setTouched] = useState(false);
  const [filter, setFilter] = useState('');
  const [menu, setMenu] = useState<{ x: number; y: number; items: MenuItem[]; header: string } | null>(null);
  const body = useRef<HTMLDivElement>(null);
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const steam = useSession((state) => state.user?.provider === 'steam');
  const friends = useFriendEntries(store.useApp((state) => state.friends));
  const blocked = useFriendEntries(store.useApp((state) => state.blocked));
  const incomingCount = store.useApp((state) => Math.max(state.incomingTotal, state.incoming.length));
  const outgoingCount = store.useApp((state) => state.outgoing.length);
  const urgent = store.useApp(() => store.числоНовыхВходящих() > 0);
  const openWay = (next: PhoneWay | null) => (setWay(next), setTouched(false));
  // Turning into a phone leaves the requests tab, which the phone page lacks, and an untouched add mode.
  const [wasNarrow, setWasNarrow] = useState(narrow);
  if (wasNarrow !== narrow) {
    setWasNarrow(narrow);
    if (narrow) {
      if (tab === 'pending') setTab('online');
      if (way !== null && !touched) setWay(null);
    }
  }
  useEffect(() => {
    const timer = setTimeout(() => void store.ensureFriends(), 0);
    return () => clearTimeout(timer);
  }, []);
  useEffect(() => listenFriendsAdd(() => openWay(narrow && steam ? 'steam' : 'name')), [narrow, steam]);
  const friendsLoaded = store.useApp((state) => state.friendsLoaded);
  const friendsFailed = store.useApp((state) => state.friendsFailed);
  const blocks = store.useApp((state) => (state.blocksFailed ? 'failed' : state.blocksLoaded ? 'loaded' : state.blocksLoading ? 'loading' : 'none'));
  useEffect(() => {
    if (tab === 'blocked' && friendsLoaded && blocks === 'none') void store.loadBlocks();
  }, [tab, friendsLoaded, blocks]);
  const friendsState = friendsFailed && !friendsLoaded ? 'failed' : friendsLoaded ? 'loaded' : 'loading';
  const openMenu = (event: MouseEvent, entry: FriendEntry, at?: DOMRect) => {
    event.preventDefault();
    const opening = captureOpening(() => 'home');
    void store.loadSharedGuilds(entry.id);
    const items = personItems({ steamId64: entry.id, name: entry.name, avatar: (entry.raw.avatar as string | null) ?? null }, {}, store.useApp.getState(), me, opening, store.useSharedGuilds.getState().lists[entry.id]);
    setMenu({ x: at ? at.right : event.clientX, y: at ? at.bottom : event.clientY, items, header: entry.name });
  };
  const counts: Record<FriendsTab, number> = {
    online: friends.filter((entry) => entry.status !== 'offline').length,
    all: friends.length,
    pending: incomingCount || outgoingCount,
    blocked: blocked.length,
  };
  const shown = tab === 'online' || tab === 'all' ? friendsShown(friends, tab, filter) : [];
  const lonely = friends.length === 0 && incomingCount === 0 && outgoingCount === 0;

  const tabs = (list: [FriendsTab, string][], className: string) => (
    <div className={className} role="tablist">
      {list.map(([id, label]) => (
        <button
          key={id}
          type="button"
          role="tab"
          aria-selected={way === null && tab === id}
          onClick={() => (openWay(null), setTab(id))}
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
  );

  const friendList = (
    <>
      {friends.length > FILTER_FROM || filter !== '' ? (
        <input className="friends-filter" type="search" placeholder="Найти среди друзей" aria-label="Найти среди друзей" value={filter} onChange={(event) => setFilter(event.target.value)} />
      ) : null}
      {shown.length > 0 ? (
        <>
          <h3 className="friends-title">{tab === 'online' ? `В сети — ${shown.length}` : `Всего друзей — ${shown.length}`}</h3>
          <FriendList
            entries={shown}
            area={body}
            render={(entry, slot) => (
              <FriendRow key={entry.id} entry={entry} onMenu={openMenu} slot={slot}>
                <button type="button" className="icon-button" aria-label={`Написать ${nameIn(entry.name, 'dative')}`} onClick={() => void store.openDm(entry.id)}>
                  <ChatCircle size={18} />
                </button>
                <button type="button" className="icon-button" aria-label={`Ещё — ${entry.name}`} onClick={(event) => openMenu(event, entry, event.currentTarget.getBoundingClientRect())}>
                  <DotsThreeVertical size={18} />
                </button>
              </FriendRow>
            )}
          />
        </>
      ) : filter.trim() !== '' ? (
        <p className="friends-empty">Никого с таким именем.</p>
      ) : tab === 'online' && friends.length > 0 ? (
        <p className="friends-empty">Сейчас никого нет в сети.</p>
      ) : !narrow && lonely ? (
        <NoFriendsYet />
      ) : (
        <div className="friends-empty">
          <p>Друзей пока нет — добавьте кого-нибудь.</p>
          {narrow ? null : (
            <button type="button" className="button" onClick={() => openWay('name')}>
              Добавить в друзья
            </button>
          )}
        </div>
      )}
    </>
  );

  const blockedList =
    blocks === 'failed' ? (
      <ListFailed text="Список заблокированных не загрузился — это не «никого нет»." onRetry={() => void store.loadBlocks()} />
    ) : blocks !== 'loaded' ? (
      <FriendsSkeleton />
    ) : blocked.length === 0 ? (
      <p className="friends-empty">Никого не заблокировано.</p>
    ) : (
      <>
        <h3 className="friends-title">Заблокированные — {blocked.length}</h3>
        <FriendList
          entries={blocked}
          area={body}
          render={(entry, slot) => (
            <FriendRow key={entry.id} entry={entry} slot={slot}>
              <button type="button" className="button secondary" onClick={() => void store.unblockUser(entry.id)}>
                Разблокировать
              </button>
            </FriendRow>
          )}
        />
      </>
    );

  const addMode =
    way === 'steam' && narrow ? (
      <SteamSuggestions />
    ) : (
      <>
        <AddFriend me={me} onTouched={() => setTouched(true)} />
        {steam && !narrow ? <SteamSuggestions /> : null}
      </>
    );

  const lists =
    tab !== 'blocked' && friendsState !== 'loaded' ? (
      friendsState === 'failed' ? (
        <ListFailed text="Список друзей не загрузился — это не «друзей нет»." onRetry={() => void store.loadFriends()} />
      ) : (
        <FriendsSkeleton />
      )
    ) : tab === 'pending' ? (
      <PendingRequests area={body} onMenu={openMenu} />
    ) : tab === 'blocked' ? (
      blockedList
    ) : (
      friendList
    );

  return (
    <section className="friends-page" aria-label="Друзья" data-phone={narrow ? '' : undefined}>
      {narrow ? (
        <PhoneBar way={way} onBack={way ? () => openWay(null) : () => setDrawer('left')} />
      ) : (
        <header className="chat-head friends-head">
          <UsersThree size={22} aria-hidden="true" />
          <h2>Друзья</h2>
          {tabs(TABS, 'friends-tabs')}
          <button type="button" className="icon-button" aria-label="Новое сообщение" onClick={() => store.openNewDm()}>
            <ChatCircle size={20} />
          </button>
          <button type="button" className="button add-friend" onClick={() => openWay(way ? null : 'name')}>
            {way ? 'Готово' : 'Добавить в друзья'}
          </button>
        </header>
      )}
      <div ref={body} className="friends-body">
        {way !== null ? (
          addMode
        ) : narrow ? (
          <>
            <FriendsHub onWay={openWay} />
            {friendsState === 'loaded' && (incomingCount > 0 || outgoingCount > 0) ? <PendingRequests area={body} onMenu={openMenu} /> : null}
            {tabs(PHONE_TABS, 'friends-tabs friends-segments')}
            {lists}
          </>
        ) : (
          lists
        )}
      </div>
      {menu ? <ContextMenu x={menu.x} y={menu.y} items={menu.items} header={menu.header} ariaLabel={menu.header} onClose={() => setMenu(null)} /> : null}
    </section>
  );
}
