// A server's menu items that the rail's server menu and the server's own header menu share.
import { ConfirmDialog } from '../../kit/confirm';
import { openTagChooser } from '../../kit/serverTagCard';
import type { MenuItem } from '../menus';
import type { GuildSummary } from '../../shared/wire/guilds';
import * as store from '../../store';
import { openGuildNotify, openGuildPrivacy } from '../../window/guildWindows';

export interface MenuIntent {
  /** Whether the menu's intent still holds: same user, rail still mounted. */
  current: () => boolean;
}

export const guarded = (actions: MenuIntent, run: () => void) => () => {
  if (actions.current()) run();
};

/** The owner deletes the server; anyone else leaves it. Both ask first. */
export function leaveOrDelete(guild: Pick<GuildSummary, 'id' | 'name'>, own: boolean, actions: MenuIntent): MenuItem {
  if (own) {
    return {
      label: 'Удалить сервер',
      danger: true,
      onClick: guarded(actions, async () => {
        const yes = await ConfirmDialog({ title: `Удалить сервер «${guild.name}»?`, message: 'Сервер, все каналы и переписка будут удалены для всех. Это необратимо.', confirmLabel: 'Удалить сервер', danger: true });
        if (yes && actions.current()) await store.deleteGuild(guild.id);
      }),
    };
  }
  return {
    label: 'Покинуть сервер',
    danger: true,
    onClick: guarded(actions, async () => {
      const yes = await ConfirmDialog({ title: `Покинуть сервер «${guild.name}»?`, message: 'Вы больше не будете видеть его каналы, пока вас не пригласят снова.', confirmLabel: 'Покинуть', danger: true });
      if (yes && actions.current()) await store.leaveGuild(guild.id);
    }),
  };
}

/** The chooser of the tag worn beside the user's name. */
export const tagItem = (actions: MenuIntent): MenuItem => ({ label: 'Тег рядом с именем', onClick: guarded(actions, openTagChooser) });

/** The user's own notification and privacy windows for this server, which open inside it. */
export function ownGuildItems(guildId: string, actions: MenuIntent): [MenuItem, MenuItem] {
  const inside = (open: (id: string) => void) =>
    guarded(actions, async () => {
      if ((await opened(guildId)) && actions.current()) open(guildId);
    });
  return [
    { label: 'Уведомления по каналам…', onClick: inside(openGuildNotify) },
    { label: 'Приватность на сервере…', onClick: inside(openGuildPrivacy) },
  ];
}

/** The checked item that hides muted channels from the list, saved with the user's settings. */
export function hideMutedItem(hideMuted: boolean, actions: MenuIntent): MenuItem {
  return {
    label: 'Скрыть заглушённые каналы',
    checked: hideMuted,
    onClick: guarded(actions, async () => {
      const outcome = await store.saveSettings({ hideMutedChannels: !hideMuted });
      if (!outcome.ok && outcome.status !== 401) store.showToast({ вид: 'служебное', id: 'hide-muted', authorName: 'в меню сервера', preview: 'Не удалось сохранить — список остался прежним.', тон: 'отказ' });
    }),
  };
}

/** The invite and settings windows belong to the open server, so the server opens first. */
export async function opened(guildId: string): Promise<boolean> {
  if (store.useApp.getState().guild?.id !== guildId) await store.selectGuild(guildId);
  return store.useApp.getState().guild?.id === guildId;
}
