// The dock at the bottom of the sidebar: who is signed in, their status, and their controls.
import { GearSix, Headphones, Microphone, SignOut } from '@phosphor-icons/react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { AccountCompactList } from '../accounts';
import { Avatar } from '../../kit/Avatar';
import { pushLayer } from '../../kit/layers';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import './userPanel.css';
import { ownPresence, ownStatusLine, wakeAtStatusEnd, type OwnStatusInput } from './ownStatus';

/** The user's own card above the panel, as wide as it: who they are and their other accounts. */
function OwnPopover({ onClose }: { onClose: () => void }) {
  const user = useSession((state) => state.user);
  const logout = useSession((state) => state.logout);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const release = pushLayer(onClose);
    const outside = (event: MouseEvent) => !box.current?.contains(event.target as Node) && !(event.target as Element).closest('.user-identity') && onClose();
    document.addEventListener('mousedown', outside);
    return () => {
      release();
      document.removeEventListener('mousedown', outside);
    };
  }, [onClose]);
  // A different person signed in closes it.
  const opened = useRef(user?.steamId64);
  useEffect(() => {
    if (user?.steamId64 !== opened.current) onClose();
  }, [user, onClose]);
  if (!user) return null;
  return (
    <div ref={box} className="own-popover" data-popover-layer="true" role="dialog" aria-label="Мой профиль">
      <div className="own-card">
        <Avatar name={user.name} seed={user.steamId64} src={user.avatar} size={56} presence="online" />
        <strong>{user.name}</strong>
        {/* Kept here rather than in the panel, whose row leaves the name its room. */}
        <button type="button" className="icon-button own-sign-out" aria-label="Выйти" data-tip="Выйти" onClick={() => void logout()}>
          <SignOut size={18} />
        </button>
      </div>
      <AccountCompactList onClose={onClose} />
    </div>
  );
}

/** The panel's own status, woken when a timed status runs out so the line changes on time. */
function useOwnStatus(): OwnStatusInput | null {
  const user = useSession((state) => state.user);
  const wsUp = store.useApp((state) => state.wsUp);
  const games = store.useApp((state) => (user ? state.activity[user.steamId64]?.games : undefined));
  const inCall = store.useApp((state) => !!user && Object.values(state.voiceStates).some((people) => people.some((person) => person.id === user.steamId64)));
  const [, setWoken] = useState(0);
  const settings = useMemo(() => (user?.settings ?? {}) as OwnStatusInput['settings'], [user?.settings]);
  useEffect(() => wakeAtStatusEnd(settings, () => setWoken((count) => count + 1)), [settings]);
  if (!user) return null;
  return { online: wsUp, settings, games: Array.isArray(games) ? (games as { name: string }[]).filter((game) => typeof game?.name === 'string') : [], inCall };
}

export function UserPanel() {
  const user = useSession((state) => state.user);
  const status = useOwnStatus();
  const [own, setOwn] = useState(false);
  const closeOwn = useCallback(() => setOwn(false), []);
  if (!user || !status) return null;
  const username = (user as { username?: string | null }).username;
  const line = ownStatusLine(status);
  return (
    <div className="user-panel">
      {own ? <OwnPopover onClose={closeOwn} /> : null}
      <button type="button" className="user-identity" aria-label={`Мой профиль и статус${username ? `, логин @${username}` : ''}`} aria-expanded={own} onClick={() => setOwn(!own)}>
        <Avatar name={user.name} seed={user.steamId64} src={user.avatar} size={32} presence={ownPresence(status)} />
        <span className="user-lines">
          <span className="app-shell-user" data-user-id={user.steamId64}>
            {user.name}
          </span>
          <span className="user-status" data-tip={line.tip ?? undefined}>
            {line.emoji ? <span className="user-status-emoji">{line.emoji}</span> : null}
            {line.text}
            {line.more > 0 ? <span className="user-status-more">+{line.more}</span> : null}
          </span>
          {username ? <span className="user-handle">@{username}</span> : null}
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
      </div>
    </div>
  );
}
