// The person menu's call items: ringing someone of the group into the group call the user is in, and
// starting a one-to-one call.
import type { MenuItem } from '../menus';
import * as store from '../../store';
import { guarded, personActionRunning, type Opening } from './personGuard';
import type { Person } from './person';

/** `blockedHint` is the reason "Написать" is unavailable, which starting a call shares. */
export function callItems(person: Person, state: store.AppState, opening: Opening, blockedHint: string | undefined, now = Date.now()): MenuItem[] {
  const id = person.steamId64;
  const voice = store.mediaSide().голос;
  const call = voice?.звонок();
  const current = call?.connected && call.kind === 'dm' && call.channelId ? state.dms.find((dm) => dm.id === call.channelId) : undefined;
  const inSomeCall = !!call?.connected && call.channelId !== null;
  const items: MenuItem[] = [];
  if (current?.type === 'group' && current.members.some((member) => member.steamId64 === id) && !(state.voiceStates[current.id] ?? []).some((occupant) => occupant.id === id)) {
    const ringing = (state.звоним[current.id]?.[id]?.до ?? 0) > now;
    const blocked = state.blocked.some((entry) => entry.steamId64 === id);
    items.push({
      label: 'Позвонить в разговор',
      disabled: blocked || ringing,
      hint: ringing ? 'Уже звоним' : blocked ? 'Вы заблокировали этого человека' : undefined,
      onClick: () => void store.позвонитьЕщё(current.id, id),
    });
  }
  const withThisPerson = current?.type === 'dm' && current.members.some((member) => member.steamId64 === id);
  if (!withThisPerson) {
    items.push({
      label: 'Начать звонок',
      disabled: blockedHint !== undefined || personActionRunning(),
      hint: blockedHint ?? (inSomeCall ? 'Вы выйдете из текущего звонка' : undefined),
      onClick: () =>
        void guarded(opening, id, 'Личная переписка', async (sent) => {
          sent();
          const opened = await store.openDmWithIdentity(id, opening.current);
          const dmId = opened.dmId;
          if (!dmId || !opened.current) return;
          store.mediaSide().голос?.join(dmId, person.name, 'dm', undefined, {});
        }),
    });
  }
  return items;
}
