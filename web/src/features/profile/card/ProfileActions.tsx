// What one can do from a card: write to the person, the friend button and its menu, and the "more"
// menu; on one's own card, edit the profile.
import { DotsThree, Handshake, HourglassMedium, UserCheck, UserPlus } from '@phosphor-icons/react';
import { useRef } from 'react';
import { ContextMenu, useMenuOpener, type MenuItem } from '../../menus';
import { rectOf } from '../../../kit/placement';
import { friendRequestText } from '../../members';
import * as store from '../../../store';
import { FRIEND_TIPS, friendMenuItems, friendState } from './friendMenu';
import { moreMenuItems, type MoreMenuInput } from './moreMenu';

const MENU_WIDTH = 240;
const FRIEND_ICONS = { друг: UserCheck, заявка: HourglassMedium, входящая: Handshake, нет: UserPlus };

function FriendIcon({ state }: { state: keyof typeof FRIEND_ICONS }) {
  const Icon = FRIEND_ICONS[state];
  return <Icon size={20} aria-hidden="true" />;
}

interface Menu {
  items: MenuItem[];
  label: string;
}

async function befriend(id: string, current: () => boolean): Promise<void> {
  const result = await store.addFriend(id);
  if (!current()) return;
  store.showToast({ id: `card-friend-add-${id}`, authorName: result === null ? 'Заявка отправлена' : 'Не удалось', preview: friendRequestText(result), тон: result === null ? 'успех' : 'отказ' });
}

export interface ActionsProps {
  more: MoreMenuInput;
  canDm: boolean;
}

export function ProfileActions({ more, canDm }: ActionsProps) {
  const id = more.person.steamId64;
  const own = id === more.me;
  const friend = store.useApp((state) => friendState(state, id));
  const menu = useMenuOpener<Menu>();
  const friendButton = useRef<HTMLButtonElement>(null);
  const moreButton = useRef<HTMLButtonElement>(null);
  const toggle = (label: string, button: HTMLButtonElement | null, items: () => MenuItem[]) => {
    if (!button) return;
    const anchor = rectOf(button);
    menu.toggleAt(anchor.left, anchor.top + anchor.height, { items: items(), label }, anchor);
  };
  const open = menu.state;

  return (
    <div className="pc-actions">
      {own ? (
        <button type="button" className="button primary" onClick={() => store.openProfileEditor()}>
          {more.mini ? 'Редактировать профиль' : 'Изменить профиль'}
        </button>
      ) : (
        <>
          <button type="button" className="button primary" disabled={!canDm} data-tip={canDm ? undefined : 'Личные сообщения недоступны'} onClick={() => void store.openDm(id).then(() => store.closeProfile())}>
            Сообщение
          </button>
          {friend === 'блок' ? null : (
            <button
              ref={friendButton}
              type="button"
              className="icon-button pc-icon-action"
              data-tip={FRIEND_TIPS[friend]}
              aria-label={FRIEND_TIPS[friend]}
              aria-haspopup={friend === 'нет' ? undefined : 'menu'}
              onMouseDown={menu.trigger.onMouseDown}
              onClick={() => {
                if (friend === 'нет') return void befriend(id, more.opening.current);
                toggle('Дружба', friendButton.current, () => friendMenuItems(id, more.person.name, friend, more.opening.current));
              }}
            >
              <FriendIcon state={friend} />
            </button>
          )}
        </>
      )}
      <button
        ref={moreButton}
        type="button"
        className="icon-button pc-icon-action"
        aria-label="Ещё"
        data-tip="Ещё"
        aria-haspopup="menu"
        onMouseDown={menu.trigger.onMouseDown}
        onClick={() => toggle('Ещё', moreButton.current, () => moreMenuItems(more, store.useApp.getState()))}
      >
        <DotsThree size={20} weight="bold" aria-hidden="true" />
      </button>
      {open ? (
        <ContextMenu x={open.x} y={open.y} якорь={open.якорь} width={MENU_WIDTH} items={open.data.items} ariaLabel={open.data.label} onClose={menu.close} />
      ) : null}
    </div>
  );
}
