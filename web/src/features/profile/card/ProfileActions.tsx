// What one can do from a card: write to the person, befriend them, copy the link to the profile;
// on one's own card, edit the profile.
import { writeClipboard } from '../../menus';
import * as store from '../../../store';
import { notice } from '../../../kit/notice';
import type { Profile } from './profileAnswer';

const ID_MAX = 64;
type FriendState = 'друг' | 'заявка' | 'входящая' | 'нет';
const FRIEND_TIPS: Record<FriendState, string> = { друг: 'Уже в друзьях', заявка: 'Заявка отправлена', входящая: 'Хочет в друзья', нет: 'Добавить в друзья' };

function friendState(state: ReturnType<typeof store.useApp.getState>, personId: string): FriendState {
  const has = (list: Record<string, unknown>[]) => list.some((entry) => entry.steamId64 === personId);
  return has(state.friends) ? 'друг' : has(state.outgoing) ? 'заявка' : has(state.incoming) ? 'входящая' : 'нет';
}

async function copyLink(personId: string): Promise<void> {
  if (personId === '' || personId.length > ID_MAX) return notice('Данные профиля не подтверждены. Откройте карточку заново.', 'Копирование недоступно', 'отказ');
  const link = `${location.origin}/u/${encodeURIComponent(personId)}`;
  if (await writeClipboard(link, 'Ссылка')) notice(link, 'Ссылка на профиль скопирована', 'успех');
}

export function ProfileActions({ personId, own, profile }: { personId: string; own: boolean; profile: Profile | null }) {
  const blocked = store.useApp((state) => state.blocked.some((entry) => entry.steamId64 === personId));
  const friend = store.useApp((state) => friendState(state, personId));
  const canDm = profile?.canDm !== false;
  return (
    <div className="pc-actions">
      {own ? (
        <button type="button" className="button primary" onClick={() => store.openProfileEditor()}>
          Изменить профиль
        </button>
      ) : (
        <>
          <button type="button" className="button primary" disabled={!canDm} data-tip={canDm ? undefined : 'Личные сообщения недоступны'} onClick={() => void store.openDm(personId).then(() => store.closeProfile())}>
            Сообщение
          </button>
          {blocked ? null : (
            <button type="button" className="button" disabled={friend !== 'нет'} data-tip={FRIEND_TIPS[friend]} aria-label={FRIEND_TIPS[friend]} onClick={() => void store.addFriend(personId)}>
              {friend === 'нет' ? 'Добавить в друзья' : FRIEND_TIPS[friend]}
            </button>
          )}
        </>
      )}
      <button type="button" className="button" onClick={() => void copyLink(personId)}>
        Скопировать ссылку
      </button>
    </div>
  );
}
