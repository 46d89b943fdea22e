// The context menu of a conversation row: read, pin, the partner's person menu, mute, and the group's
// own items.
import { ConfirmDialog } from '../../kit/confirm';
import type { MenuItem } from '../menus';
import { muteMenuItems } from '../menus';
import { captureOpening } from '../members';
import { personItems } from '../members';
import type { DmSummary } from '../../shared/wire/people';
import * as store from '../../store';

export function conversationMenuItems(dm: DmSummary, me: string): MenuItem[] {
  const state = store.useApp.getState();
  const unread = (state.unread[dm.id] ?? 0) > 0 || state.mentioned[dm.id] === true;
  const pinned = state.dmPins.includes(dm.id);
  const items: MenuItem[] = [
    { label: 'Пометить прочитанной', disabled: !unread, onClick: () => store.markRead(dm.id) },
    { label: pinned ? 'Открепить' : 'Закрепить', onClick: () => void store.toggleDmPin(dm.id) },
  ];
  const partner = dm.type === 'dm' ? dm.members.find((member) => member.steamId64 !== me) : undefined;
  if (partner) {
    const opening = captureOpening(() => `${store.useApp.getState().dms.some((known) => known.id === dm.id)}`);
    void store.loadSharedGuilds(partner.steamId64);
    const person = { steamId64: partner.steamId64, name: partner.nickname ?? partner.name, avatar: partner.avatar };
    const own = personItems(person, { withoutMessage: true }, state, me, opening, store.useSharedGuilds.getState().lists[partner.steamId64]);
    if (own.length > 0) own[0] = { ...own[0], sep: true };
    items.push(...own);
  }
  items.push(
    ...muteMenuItems({
      targetId: dm.id,
      label: dm.type === 'group' ? 'Заглушить группу' : 'Заглушить',
      mutes: state.mutes,
      levels: state.muteLevels,
      setMuteFor: store.setMuteFor,
      unmute: store.unmute,
      sep: true,
      dm: true,
    }),
  );
  if (dm.type === 'group') {
    items.push(
      { label: 'Настройки группы', sep: true, onClick: () => store.openGroupSettings(dm.id) },
      {
        label: 'Покинуть группу',
        danger: true,
        onClick: async () => {
          if (await ConfirmDialog({ title: 'Покинуть группу?', confirmLabel: 'Покинуть', danger: true })) void store.leaveGroup(dm.id);
        },
      },
    );
    if (dm.createdBy === me) {
      items.push({
        label: 'Удалить группу',
        danger: true,
        onClick: async () => {
          const yes = await ConfirmDialog({ title: 'Удалить группу для всех?', message: 'Это необратимо — история переписки будет удалена.', confirmLabel: 'Удалить', danger: true });
          if (yes) void store.deleteGroup(dm.id);
        },
      });
    }
  }
  return items;
}
