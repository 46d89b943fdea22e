// The home sidebar in its plain form: friends and the direct conversations.
import { UsersThree } from '@phosphor-icons/react';
import { Avatar } from '../kit/Avatar';
import { effectiveStatus } from '../kit/presence';
import { useSession } from '../session/useSession';
import * as store from '../store';

export default function HomeList() {
  const dms = store.useApp((state) => state.dms);
  const view = store.useApp((state) => state.view);
  const current = store.useApp((state) => state.currentDmId);
  const presence = store.useApp((state) => state.presence);
  const activity = store.useApp((state) => state.activity);
  const me = useSession((state) => state.user?.steamId64);
  return (
    <nav className="channel-list" aria-label="Личные сообщения">
      <header className="sidebar-head">
        <h2>Личные сообщения</h2>
      </header>
      <div className="channel-scroll">
        <button type="button" className="channel-row tall" aria-current={view === 'home' ? 'page' : undefined} onClick={() => store.goHome()}>
          <UsersThree size={22} aria-hidden="true" />
          <span>Друзья</span>
        </button>
        <h3 className="channel-group-name">Переписки</h3>
        {dms.map((dm) => {
          const other = dm.members.find((member) => member.steamId64 !== me) ?? dm.members[0];
          const name = dm.name ?? dm.members.filter((member) => member.steamId64 !== me).map((member) => member.nickname ?? member.name).join(', ');
          return (
            <button key={dm.id} type="button" className="channel-row tall" aria-current={view === 'dm' && current === dm.id ? 'page' : undefined} onClick={() => store.selectDm(dm.id)}>
              <Avatar name={name} seed={other?.steamId64} src={other?.avatar} size={32} presence={other ? effectiveStatus(presence[other.steamId64] === true, activity[other.steamId64]) : null} />
              <span>{name}</span>
            </button>
          );
        })}
      </div>
    </nav>
  );
}
