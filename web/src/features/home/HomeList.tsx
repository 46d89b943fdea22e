// The home sidebar: the jump box button, friends, subscription, support, staff and the official
// server, then the direct and group conversations, and in a plain browser the desktop download.
import { ChatCircle, Crown, DownloadSimple, Lifebuoy, Plus, ShieldCheck, UserPlus, UsersThree } from '@phosphor-icons/react';
import { useRef, useState } from 'react';
import { isDesktopShell } from '../../services/bridge/nativeBridge';
import { closeDrawers } from '../../window/drawerState';
import { JumpPills } from '../../window/JumpPills';
import { useNarrow } from '../../kit/narrow';
import { ConversationList } from './ConversationList';
import { downloadOffer } from './downloadCard';
import { openFriendsAdd } from './friendsAdd';
import { isStandalone } from '../../services/router/publicPaths';
import { useSession } from '../../services/session/useSession';
import { участниковСловами } from '../../shared/text';
import * as store from '../../store';
import './home.css';

const count = (n: number) => (n > 99 ? '99+' : String(n));
// Chromium offers installing a page as an app; other browsers have no such menu entry.
const canInstall = () => !isDesktopShell() && !isStandalone() && 'onbeforeinstallprompt' in window;

function OfficialServer() {
  const official = store.useApp((state) => state.officialGuild);
  const [joining, setJoining] = useState(false);
  if (!official) return null;
  const join = async () => {
    if (joining) return;
    setJoining(true);
    const joined = await store.joinOfficial();
    setJoining(false);
    if (joined) closeDrawers();
  };
  return (
    <button type="button" className="channel-row tall home-official" disabled={joining} onClick={() => void join()}>
      <span className="home-official-name">{official.name}</span>
      <span className="home-official-join">{joining ? 'Вступаем…' : 'Вступить'}</span>
      {typeof official.memberCount === 'number' ? <span className="home-official-count">{участниковСловами(official.memberCount)}</span> : null}
    </button>
  );
}

function DownloadCard() {
  const offer = downloadOffer(navigator.userAgent);
  if (offer.kind === 'none') {
    return (
      <div className="home-download">
        <b>QUORIN на компьютер</b>
        <span>Пока только для {offer.supported}</span>
      </div>
    );
  }
  return (
    <a className="home-download" href={offer.href} aria-label={`Скачать QUORIN для ${offer.system}: горячие клавиши и меньше задержка`}>
      <DownloadSimple size={20} aria-hidden="true" />
      <b>QUORIN для {offer.system}</b>
      <span>Скачать · горячие клавиши и меньше задержка</span>
    </a>
  );
}

export default function HomeList() {
  const view = store.useApp((state) => state.view);
  const incoming = store.useApp((state) => Math.max(state.incomingTotal, state.incoming.length));
  const support = store.useApp((state) => state.supportUnread);
  const attention = store.useApp((state) => Object.values(state.adminAttention ?? {}).reduce((sum, n) => sum + n, 0));
  const staff = useSession((state) => state.user?.isAdmin === true);
  const empty = store.useApp((state) => state.dms.length === 0);
  const narrow = useNarrow();
  const area = useRef<HTMLDivElement>(null);
  const friendsAdd = () => (store.goHome(), openFriendsAdd(), closeDrawers());
  return (
    <nav className="channel-list home-list" aria-label="Главная">
      <header className="sidebar-head">
        <button type="button" className="home-find" onClick={() => store.открытьПереход()}>
          Найти или начать беседу
        </button>
        {narrow ? (
          <>
            <button type="button" className="icon-button" aria-label="Добавить друзей" onClick={friendsAdd}>
              <UserPlus size={20} />
            </button>
            <button type="button" className="icon-button" aria-label="Новое сообщение" onClick={() => store.openNewDm()}>
              <ChatCircle size={20} />
            </button>
          </>
        ) : null}
      </header>
      <div className="home-scroll-wrap">
        <div ref={area} className="channel-scroll">
          <button type="button" className="channel-row tall" aria-current={view === 'home' ? 'page' : undefined} onClick={() => (store.goHome(), closeDrawers())}>
            <UsersThree size={22} aria-hidden="true" />
            <span>Друзья</span>
            {incoming > 0 ? <b className="home-count">{count(incoming)}</b> : null}
          </button>
          <button type="button" className="channel-row tall" aria-current={view === 'subscription' ? 'page' : undefined} onClick={() => (store.openSubscription(), closeDrawers())}>
            <Crown size={22} aria-hidden="true" />
            <span>Подписка</span>
          </button>
          <button type="button" className="channel-row tall" aria-current={view === 'support' ? 'page' : undefined} onClick={() => (store.goSupport(), closeDrawers())}>
            <Lifebuoy size={22} aria-hidden="true" />
            <span>Поддержка</span>
            {support > 0 ? <b className="home-count">{count(support)}</b> : null}
          </button>
          {canInstall() ? <p className="home-install">Добавить на рабочий стол — через меню браузера</p> : null}
          {staff ? (
            <button type="button" className="channel-row tall" aria-current={view === 'admin' ? 'page' : undefined} onClick={() => (store.goAdmin(), closeDrawers())}>
              <ShieldCheck size={22} aria-hidden="true" />
              <span>Админка</span>
              {attention > 0 ? <b className="home-count">{count(attention)}</b> : null}
            </button>
          ) : null}
          <OfficialServer />
          <hr className="home-rule" />
          <h3 className="channel-group-name home-heading">
            <span>Личные сообщения</span>
            <button type="button" className="icon-button" aria-label="Новое сообщение" data-tip="Новое сообщение" onClick={() => store.openNewDm()}>
              <Plus size={14} weight="bold" />
            </button>
          </h3>
          {empty ? (
            <div className="home-empty">
              <p>Здесь будут ваши личные переписки</p>
              <button type="button" className="button" onClick={friendsAdd}>
                Найти друзей
              </button>
            </div>
          ) : (
            <ConversationList area={area} />
          )}
        </div>
        <JumpPills area={area} />
      </div>
      {isDesktopShell() ? null : <DownloadCard />}
    </nav>
  );
}
