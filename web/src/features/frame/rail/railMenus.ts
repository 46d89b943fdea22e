// The rail's menus: a folder's menu and the rail variant of a server's menu with its folder part.
import type { ReportTarget } from '../../chat';
import { guarded, hideMutedItem, leaveOrDelete, opened, ownGuildItems, tagItem, type MenuIntent } from '../../channels';
import { openServerCard } from '../../../kit/serverTagCard';
import { ownPermissions } from '../../../shared/rank';
import type { MenuItem } from '../../menus';
import { muteMenuItems } from '../../menus';
import { можноВНастройкиСервера } from '../../../shared/settingsSections';
import { useSession } from '../../../services/session/useSession';
import type { GuildSummary } from '../../../shared/wire/guilds';
import { RAIL_FOLDER_LIMIT, type GuildRail, type RailFolder } from '../../../shared/wire/guildRail';
import * as store from '../../../store';
import { openInvite } from '../../../window/guildWindows';
import { useGuildSettingsOpen } from '../../../window/guildSettingsOpen';
import { folderReadRunning, markFolderRead } from './folderRead';
import type { GuildCount } from './railView';

export type FolderEditorRequest = { mode: 'create'; guildId: string } | { mode: 'edit'; folderId: string };

export interface RailActions extends MenuIntent {
  save: (change: (rail: GuildRail) => GuildRail) => void;
  openEditor: (request: FolderEditorRequest) => void;
  openReport: (target: ReportTarget) => void;
}

const LIST_CHANGED_TEXT = 'Список серверов изменился. Откройте меню заново.';

/** A folder can be made for a server still on the rail, with at least one other to join it. */
export function folderCreateRefusal(rail: GuildRail, guildId: string): string | null {
  const ids = rail.flatMap((node) => (node.kind === 'guild' ? [node.id] : node.guildIds));
  return ids.length < 2 || !ids.includes(guildId) ? LIST_CHANGED_TEXT : null;
}

export function folderMenu(folder: RailFolder, actions: RailActions): MenuItem[] {
  return [
    { label: 'Настройки папки', onClick: guarded(actions, () => actions.openEditor({ mode: 'edit', folderId: folder.id })) },
    { label: 'Отметить папку прочитанной', disabled: folderReadRunning(), onClick: guarded(actions, () => void markFolderRead(folder.guildIds)) },
    { label: 'Расформировать папку', onClick: guarded(actions, () => actions.save((rail) => store.dissolveGuildFolder(rail, folder.id))) },
  ];
}

export function guildMenu(guild: GuildSummary, rail: GuildRail, count: GuildCount | undefined, actions: RailActions): MenuItem[] {
  const user = useSession.getState().user;
  const settings = (user?.settings ?? {}) as Record<string, unknown>;
  const hideMuted = settings.hideMutedChannels === true;
  const own = user?.steamId64 === guild.ownerId;
  const folder = store.folderForGuild(rail, guild.id);
  const folders = rail.filter((node): node is RailFolder => node.kind === 'folder' && node.id !== folder?.id);
  const guildTotal = rail.reduce((sum, node) => sum + (node.kind === 'guild' ? 1 : node.guildIds.length), 0);
  const state = store.useApp.getState();
  // Settings open for the owner, and for others when the loaded server says they may manage something.
  const loaded = state.guild?.id === guild.id ? state.guild : null;
  const settingsAllowed = own || (loaded !== null && user !== null && можноВНастройкиСервера(ownPermissions(loaded, user.steamId64)));
  const items: MenuItem[] = [
    { label: 'Профиль сервера', onClick: guarded(actions, () => openServerCard(guild.id)) },
    tagItem(actions),
    ...muteMenuItems({ targetId: guild.id, label: 'Заглушить сервер', mutes: state.mutes, levels: state.muteLevels, setMuteFor: store.setMuteFor, unmute: store.unmute, sep: true }),
    { label: 'Пометить прочитанным', disabled: !count || (count.unread === 0 && !count.mention), onClick: guarded(actions, () => void markGuild(guild.id)) },
    { label: 'Пригласить людей', onClick: guarded(actions, () => void inviteTo(guild.id)) },
    ...ownGuildItems(guild.id, actions).map((item, index) => (index === 0 ? { ...item, sep: true } : item)),
    hideMutedItem(hideMuted, actions),
    ...(settingsAllowed ? [{ label: 'Настройки сервера', sep: true, onClick: guarded(actions, () => void openSettings(guild.id)) }] : []),
    ...(own ? [] : [{ label: 'Пожаловаться на сервер', sep: !settingsAllowed, onClick: guarded(actions, () => actions.openReport({ type: 'guild', id: guild.id, label: guild.name })) }]),
    leaveOrDelete(guild, own, actions),
    { label: 'Создать папку', sep: true, disabled: guildTotal < 2, onClick: guarded(actions, () => actions.openEditor({ mode: 'create', guildId: guild.id })) },
  ];
  if (folders.length > 0) {
    items.push({
      label: 'Переместить в папку',
      submenu: folders.map((target) => ({
        label: target.name,
        disabled: target.guildIds.length >= RAIL_FOLDER_LIMIT,
        onClick: guarded(actions, () => actions.save((next) => store.moveGuildToFolder(next, guild.id, target.id))),
      })),
    });
  }
  if (folder) items.push({ label: 'Убрать из папки', onClick: guarded(actions, () => actions.save((next) => store.detachRailGuild(next, guild.id))) });
  return items;
}

async function inviteTo(guildId: string): Promise<void> {
  if (await opened(guildId)) openInvite(guildId);
}

async function openSettings(guildId: string): Promise<void> {
  if (await opened(guildId)) useGuildSettingsOpen.setState({ guildId, section: null });
}

async function markGuild(guildId: string): Promise<void> {
  const outcome = await store.markGuildRead(guildId);
  if (!outcome.ok) return store.объяснитьОтказ('Сервер не отмечен прочитанным', outcome);
  const channelIds = Object.entries(store.useApp.getState().channelGuild)
    .filter(([, owner]) => owner === guildId)
    .map(([channelId]) => channelId);
  store.onEvent({ t: 'read:guild', d: { channelIds, at: new Date().toISOString() } });
}
