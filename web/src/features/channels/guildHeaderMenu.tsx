// The server menu opened from the server's title in the sidebar: the rail's server menu in its head
// form, with the things one does inside the open server and with icons.
import { BellSimple, CalendarBlank, CalendarPlus, FolderSimplePlus, GearSix, IdentificationCard, Lightning, LockSimple, PlusCircle, SignOut, Tag, Trash, UserPlus } from '@phosphor-icons/react';
import { hideMutedItem, leaveOrDelete, ownGuildItems, tagItem } from './guildMenuItems';
import { openInvite } from '../../window/guildWindows';
import { useGuildSettingsOpen } from '../../window/guildSettingsOpen';
import { openServerCard } from '../../kit/serverTagCard';
import type { MenuItem } from '../menus';
import { hasPerm } from '../../shared/permissionBits';
import { можноВНастройкиСервера } from '../../shared/settingsSections';
import type { GuildDetail } from '../../shared/wire/guilds';
import * as store from '../../store';

export const HEADER_MENU_WIDTH = 276;
const ICON = 18;

export interface HeaderMenuInputs {
  guild: Pick<GuildDetail, 'id' | 'name' | 'ownerId'>;
  me: string;
  mask: number;
  /** The right to manage channels, as the channel list reads it. */
  manageChannels: boolean;
  hideMuted: boolean;
  narrow: boolean;
  /** The live event's id, to open the events window at it. */
  liveEventId: string | null;
  /** Whether the menu's opening still holds: same user, same open server. */
  current: () => boolean;
  onCreateChannel: () => void;
  onCreateCategory: () => void;
}

export function guildHeaderMenu(inputs: HeaderMenuInputs): MenuItem[] {
  const { guild, mask, current } = inputs;
  const act = (run: () => void) => () => {
    if (current()) run();
  };
  const own = inputs.me === guild.ownerId;
  const items: MenuItem[] = [
    { label: 'Профиль сервера', icon: <IdentificationCard size={ICON} />, onClick: act(() => openServerCard(guild.id)) },
    { ...tagItem({ current }), icon: <Tag size={ICON} /> },
    { label: 'Буст сервера', icon: <Lightning size={ICON} />, sep: true, onClick: act(() => store.openBoosts(guild.id)) },
  ];
  if (inputs.narrow) {
    items.push({ label: 'Мероприятия', icon: <CalendarBlank size={ICON} />, onClick: act(() => store.открытьСобытия(guild.id, inputs.liveEventId ? { событие: inputs.liveEventId } : 'список')) });
  }
  if (hasPerm(mask, 'CREATE_INVITE')) items.push({ label: 'Пригласить на сервер', icon: <UserPlus size={ICON} />, onClick: act(() => openInvite(guild.id)) });
  if (own || можноВНастройкиСервера(mask)) {
    items.push({ label: 'Настройки сервера', icon: <GearSix size={ICON} />, onClick: act(() => useGuildSettingsOpen.setState({ guildId: guild.id, section: null })) });
  }
  if (inputs.manageChannels) {
    items.push(
      { label: 'Создать канал', icon: <PlusCircle size={ICON} />, onClick: act(inputs.onCreateChannel) },
      { label: 'Создать раздел', icon: <FolderSimplePlus size={ICON} />, onClick: act(inputs.onCreateCategory) },
    );
  }
  if (hasPerm(mask, 'CREATE_EVENTS') || hasPerm(mask, 'MANAGE_EVENTS')) {
    items.push({ label: 'Создать событие', icon: <CalendarPlus size={ICON} />, onClick: act(() => store.открытьСобытия(guild.id, 'создать')) });
  }
  const [notify, privacy] = ownGuildItems(guild.id, { current });
  items.push(
    { ...notify, icon: <BellSimple size={ICON} />, sep: true },
    { ...privacy, icon: <LockSimple size={ICON} /> },
    hideMutedItem(inputs.hideMuted, { current }),
    { ...leaveOrDelete(guild, own, { current }), icon: own ? <Trash size={ICON} /> : <SignOut size={ICON} />, sep: true },
  );
  return items;
}
