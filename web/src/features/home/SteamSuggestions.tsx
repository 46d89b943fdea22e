// Steam friends who are already here, for accounts that signed in through Steam: add, accept, or
// see that a request went out.
import { useEffect, useState } from 'react';
import { Avatar } from '../../kit/Avatar';
import { friendRequestText } from '../members';
import * as store from '../../store';
import { loadSteamFriends, type SteamFriends } from './steamFriends';

const BUSY_RETRY_MS = 60_000;

function useSteamFriends(): [SteamFriends | null, () => void] {
  const [state, setState] = useState<SteamFriends | null>(null);
  const [round, setRound] = useState(0);
  useEffect(() => {
    let live = true;
    void loadSteamFriends().then((value) => live && setState(value));
    return () => {
      live = false;
    };
  }, [round]);
  useEffect(() => {
    if (state?.kind !== 'busy') return;
    const timer = setTimeout(() => setRound((n) => n + 1), BUSY_RETRY_MS);
    return () => clearTimeout(timer);
  }, [state]);
  return [state, () => (setState(null), setRound((n) => n + 1))];
}

export function SteamSuggestions() {
  const [state, retry] = useSteamFriends();
  const [sent, setSent] = useState<ReadonlySet<string>>(new Set());
  const [said, setSaid] = useState<Record<string, string>>({});
  const friends = store.useApp((app) => app.friends);
  if (state === null) {
    return (
      <section className="steam-friends" aria-busy="true">
        <p className="friends-title">Загружаем друзей из Steam</p>
        <div className="friends-skeleton">
          <span className="skeleton-bar" style={{ width: '60%' }} />
        </div>
      </section>
    );
  }
  if (state.kind === 'busy') {
    return (
      <p className="steam-friends friends-empty">
        Steam сейчас занят — спросим ещё раз сами через минуту.{' '}
        <button type="button" className="button secondary" onClick={retry}>
          Повторить
        </button>
      </p>
    );
  }
  if (state.kind === 'closed') return <p className="steam-friends friends-empty">Откройте список друзей в Steam публично, чтобы находить здесь тех, кто уже в QUORIN.</p>;
  if (state.kind === 'failed') {
    return (
      <div className="steam-friends friends-failed" role="alert">
        <p>Не удалось загрузить друзей из Steam</p>
        <p>{state.text}</p>
        <button type="button" className="button secondary" onClick={retry}>
          Повторить
        </button>
      </div>
    );
  }
  // Someone accepted here has become a friend since Steam was asked.
  const known = new Set(friends.map((friend) => friend.steamId64));
  const shown = state.friends.filter((friend) => friend.relation !== 'friend' && !known.has(friend.steamId64));
  if (shown.length === 0) {
    return state.friends.length === 0 ? (
      <div className="steam-friends friends-empty">
        <p>Никого из ваших друзей в Steam здесь пока нет.</p>
        <p>Найдите друга по имени или поделитесь ссылкой на свой профиль.</p>
      </div>
    ) : (
      <p className="steam-friends friends-empty">Все ваши друзья из Steam, кто уже здесь, — у вас в друзьях.</p>
    );
  }
  const add = async (id: string) => {
    const result = await store.addFriend(id);
    if (result === null) setSent((known) => new Set([...known, id]));
    else setSaid((texts) => ({ ...texts, [id]: friendRequestText(result) }));
  };
  return (
    <section className="steam-friends" aria-label="Друзья из Steam">
      <h3 className="friends-title">Друзья из Steam — {shown.length}</h3>
      <ul className="friends-list">
        {shown.map((friend) => (
          <li key={friend.steamId64} className="friend-row">
            <Avatar name={friend.name} seed={friend.steamId64} src={friend.avatar ?? null} size={34} />
            <span className="friend-lines">
              <span className="friend-name">{friend.name}</span>
              {said[friend.steamId64] ? <span className="friend-status" role="status">{said[friend.steamId64]}</span> : null}
            </span>
            <span className="friend-actions">
              {friend.relation === 'incoming' ? (
                <button type="button" className="button" aria-label={`Принять ${friend.name}`} onClick={() => void store.respondFriend(friend.steamId64, true)}>
                  Принять
                </button>
              ) : friend.relation === 'add' && !sent.has(friend.steamId64) ? (
                <button type="button" className="button" aria-label={`Добавить ${friend.name}`} onClick={() => void add(friend.steamId64)}>
                  Добавить
                </button>
              ) : (
                <span className="friend-known">отправлено</span>
              )}
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}
