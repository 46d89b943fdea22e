// The phone friends page's hub above its lists: the profile link to share or copy, and the two ways
// to add someone.
import { MagnifyingGlass, ShareNetwork, SteamLogo } from '@phosphor-icons/react';
import { useEffect, useRef } from 'react';
import { useSession } from '../../services/session/useSession';
import { profileLink, shareProfile, useLinkCopy } from './profileLink';

export type PhoneWay = 'steam' | 'name';

export function FriendsHub({ onWay }: { onWay: (way: PhoneWay) => void }) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const steam = useSession((state) => state.user?.provider === 'steam');
  const link = profileLink(me);
  const { state, copy } = useLinkCopy(link);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (state === 'failed') field.current?.select();
  }, [state]);
  return (
    <div className="friends-hub">
      <div className="friends-hub-link">
        <span className="friends-hub-address">{link}</span>
        <button type="button" className="button" onClick={() => void shareProfile(link, copy)}>
          <ShareNetwork size={16} aria-hidden="true" />
          Поделиться
        </button>
        <button type="button" className="button secondary" disabled={state === 'copying'} onClick={() => void copy()}>
          {state === 'copied' ? 'Скопировано' : 'Копировать ссылку'}
        </button>
      </div>
      {state === 'failed' ? <input ref={field} className="friends-filter" readOnly aria-label="Ссылка на ваш профиль — скопируйте её" value={link} onFocus={(event) => event.currentTarget.select()} /> : null}
      <div className="friends-hub-ways">
        {steam ? (
          <button type="button" className="friends-hub-way" onClick={() => onWay('steam')}>
            <SteamLogo size={22} aria-hidden="true" />
            Найдите своих друзей
          </button>
        ) : null}
        <button type="button" className="friends-hub-way" onClick={() => onWay('name')}>
          <MagnifyingGlass size={22} aria-hidden="true" />
          Добавить по имени пользователя
        </button>
      </div>
    </div>
  );
}
