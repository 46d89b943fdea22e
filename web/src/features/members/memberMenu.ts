// The combined menu of a member row: the person menu, then the moderation items in their own group.
import type { MenuItem } from '../menus';
import type { Member } from '../../shared/wire/people';
import * as store from '../../store';
import { moderationItems } from './moderationMenu';
import { captureOpening } from './personGuard';
import { personItems } from './personMenu';

export function memberMenuItems(member: Member, name: string, me: string): MenuItem[] {
  const state = store.useApp.getState();
  const guild = state.guild;
  const person = { steamId64: member.steamId64, name, avatar: member.avatar };
  const opening = captureOpening(() => `${store.useApp.getState().guild?.id ?? ''}`);
  void store.loadSharedGuilds(member.steamId64);
  const shared = store.useSharedGuilds.getState().lists[member.steamId64];
  const items = personItems(person, { guildId: guild?.id ?? null }, state, me, opening, shared);
  if (!guild) return items;
  const moderation = moderationItems({
    guild,
    me,
    target: member,
    name,
    now: Date.now(),
    timeouts: state.timeouts,
    voiceStates: state.voiceStates,
    restriction: state.voiceRestrictions[member.steamId64],
  });
  if (moderation.length > 0) moderation[0] = { ...moderation[0], sep: true };
  return [...items, ...moderation];
}
