// The card's friend button: its state from the store, its tooltip, and the menu of the states that
// are not a plain "add". Every item runs only while the friend state is still the one it was built for.
import { ConfirmDialog } from '../../../kit/confirm';
import type { MenuItem } from '../../menus';
import * as store from '../../../store';

export type FriendState = 'блок' | 'друг' | 'заявка' | 'входящая' | 'нет';

export const FRIEND_TIPS: Record<Exclude<FriendState, 'блок'>, string> = { друг: 'Уже в друзьях', заявка: 'Заявка отправлена', входящая: 'Хочет в друзья', нет: 'Добавить в друзья' };
const UNCONFIRMED = 'Результат действия не подтверждён. Проверьте список друзей перед повтором.';

type Lists = Pick<store.AppState, 'blocked' | 'friends' | 'outgoing' | 'incoming'>;

export function friendState(state: Lists, personId: string): FriendState {
  const has = (list: readonly Record<string, unknown>[]) => list.some((entry) => entry.steamId64 === personId);
  if (has(state.blocked)) return 'блок';
  return has(state.friends) ? 'друг' : has(state.outgoing) ? 'заявка' : has(state.incoming) ? 'входящая' : 'нет';
}

/** Runs `act` if the state is still `expected` and the card still `current`; a throw is told as unconfirmed. */
async function whileStill(personId: string, expected: FriendState, current: () => boolean, act: () => Promise<unknown>): Promise<void> {
  if (!current() || friendState(store.useApp.getState(), personId) !== expected) return;
  try {
    await act();
  } catch {
    if (current()) store.showToast({ вид: 'служебное', тон: 'отказ', id: `card-friend-${personId}`, authorName: 'Дружба', preview: UNCONFIRMED });
  }
}

/** The menu of a friend button in `state`; empty for the states without one. */
export function friendMenuItems(personId: string, name: string, state: FriendState, current: () => boolean): MenuItem[] {
  const run = (act: () => Promise<unknown>) => () => void whileStill(personId, state, current, act);
  if (state === 'друг') {
    return [
      {
        label: 'Удалить из друзей',
        danger: true,
        onClick: run(async () => {
          const yes = await ConfirmDialog({
            title: `Удалить «${name}» из друзей?`,
            message: 'Переписка останется, но вы пропадёте из списков друзей друг у друга.',
            confirmLabel: 'Удалить',
            danger: true,
          });
          if (yes) await whileStill(personId, state, current, () => store.removeFriend(personId));
        }),
      },
    ];
  }
  if (state === 'заявка') return [{ label: 'Отменить заявку', onClick: run(() => store.removeFriend(personId)) }];
  if (state === 'входящая') {
    return [
      { label: 'Принять заявку', onClick: run(() => store.respondFriend(personId, true)) },
      { label: 'Отклонить', onClick: run(() => store.respondFriend(personId, false)) },
    ];
  }
  return [];
}
