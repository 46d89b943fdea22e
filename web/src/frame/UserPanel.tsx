// The dock at the bottom of the sidebar: who is signed in, their status, and their controls.
import { GearSix, Headphones, Microphone, SignOut } from '@phosphor-icons/react';
import { Avatar } from '../kit/Avatar';
import { useSession } from '../session/useSession';
import * as store from '../store';

export function UserPanel() {
  const user = useSession((state) => state.user);
  const logout = useSession((state) => state.logout);
  const wsUp = store.useApp((state) => state.wsUp);
  if (!user) return null;
  const username = (user as { username?: string | null }).username;
  return (
    <div className="user-panel">
      <button type="button" className="user-identity" aria-label={`Мой профиль и статус${username ? `, логин @${username}` : ''}`}>
        <Avatar name={user.name} seed={user.steamId64} src={user.avatar} size={32} presence={wsUp ? 'online' : 'offline'} />
        <span className="user-lines">
          <span className="app-shell-user" data-user-id={user.steamId64}>
            {user.name}
          </span>
          <span className="user-status">{wsUp ? 'В сети' : 'Не в сети'}</span>
        </span>
      </button>
      <div className="user-controls">
        <button type="button" className="icon-button" aria-label="Микрофон" data-tip="Микрофон">
          <Microphone size={18} />
        </button>
        <button type="button" className="icon-button" aria-label="Звук" data-tip="Звук">
          <Headphones size={18} />
        </button>
        <button type="button" className="icon-button" aria-label="Настройки пользователя" data-tip="Настройки пользователя" data-предзагрузка="настройки" onClick={() => store.openSettings()}>
          <GearSix size={18} />
        </button>
        <button type="button" className="icon-button" aria-label="Выйти" data-tip="Выйти" onClick={() => void logout()}>
          <SignOut size={18} />
        </button>
      </div>
    </div>
  );
}
