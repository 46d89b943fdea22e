// The home sidebar: the jump box button, friends, support, and the direct and group conversations.
import { Lifebuoy, Plus, UsersThree } from '@phosphor-icons/react';
import { useRef } from 'react';
import { JumpPills } from '../frame/JumpPills';
import { ConversationList } from '../home/ConversationList';
import { openFriendsAdd } from '../home/friendsAdd';
import * as store from '../store';
import '../home/home.css';

const count = (n: number) => (n > 99 ? '99+' : String(n));

export default function HomeList() {
  const view = store.useApp((state) => state.view);
  const incoming = store.useApp((state) => Math.max(state.incomingTotal, state.incoming.length));
  const support = store.useApp((state) => state.supportUnread);
  const empty = store.useApp((state) => state.dms.length === 0);
  const area = useRef<HTMLDivElement>(null);
  return (
    <nav className="channel-list home-list" aria-label="Главная">
      <header className="sidebar-head">
        <button type="button" className="home-find" onClick={() => store.открытьПереход()}>
          Найти или начать беседу
        </button>
      </header>
      <div className="home-scroll-wrap">
        <div ref={area} className="channel-scroll">
          <button type="button" className="channel-row tall" aria-current={view === 'home' ? 'page' : undefined} onClick={() => store.goHome()}>
            <UsersThree size={22} aria-hidden="true" />
            <span>Друзья</span>
            {incoming > 0 ? <b className="home-count">{count(incoming)}</b> : null}
          </button>
          <button type="button" className="channel-row tall" aria-current={view === 'support' ? 'page' : undefined} onClick={() => store.goSupport()}>
            <Lifebuoy size={22} aria-hidden="true" />
            <span>Поддержка</span>
            {support > 0 ? <b className="home-count">{count(support)}</b> : null}
          </button>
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
              <button type="button" className="button" onClick={() => (store.goHome(), openFriendsAdd())}>
                Найти друзей
              </button>
            </div>
          ) : (
            <ConversationList area={area} />
          )}
        </div>
        <JumpPills area={area} />
      </div>
    </nav>
  );
}
