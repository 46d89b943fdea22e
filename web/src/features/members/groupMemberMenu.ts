// The menu of a group member: the person menu, and for the group's creator the removal of someone else.
import { ConfirmDialog } from '../../kit/confirm';
import type { MenuItem } from '../menus';
import type { DmSummary, Member } from '../../shared/wire/people';
import * as store from '../../store';
import { captureOpening, guarded, personActionRunning } from './personGuard';
import { personItems } from './personMenu';

export function groupMemberMenuItems(group: Pick<DmSummary, 'id' | 'createdBy'>, member: Member, name: string, me: string): MenuItem[] {
  const state = store.useApp.getState();
  const person = { steamId64: member.steamId64, name, avatar: member.avatar };
  // The menu holds while the same group is open and still has this person.
  const opening = captureOpening(() => {
    const now = store.useApp.getState();
    const open = now.view === 'dm' && now.currentDmId === group.id ? now.dms.find((dm) => dm.id === group.id) : undefined;
    return `${open?.members.some((known) => known.steamId64 === member.steamId64) === true}`;
  });
  void store.loadSharedGuilds(member.steamId64);
  const items = personItems(person, {}, state, me, opening, store.useSharedGuilds.getState().lists[member.steamId64]);
  if (group.createdBy === me && member.steamId64 !== me) {
    items.push({
      label: 'Удалить из группы',
      danger: true,
      sep: true,
      disabled: personActionRunning(),
      onClick: () =>
        void guarded(opening, member.steamId64, 'Группа', async (sent) => {
          const yes = await ConfirmDialog({ title: 'Удалить из группы?', message: `${name} больше не увидит эту переписку. Вернуть можно, позвав заново.`, confirmLabel: 'Удалить', danger: true });
          if (yes && opening.current()) return sent(), store.removeFromGroup(group.id, member.steamId64);
        }),
    });
  }
  return items;
}
