// What the rail shows, worked out from the stores: the normalised rail, its flat sort items, the
// counts of each server and the words of folders and servers.
import { orderBy } from '../../../shared/orderBy';
import { склонение } from '../../../shared/text';
import type { GuildRail, RailFolder, RailNode } from '../../../shared/wire/guildRail';
import * as store from '../../../store';

export interface GuildCount {
  unread: number;
  mention: boolean;
}

/** The rail of the settings, put in order against the servers the user has, in the store's order. */
export function railOf(saved: unknown, guilds: readonly { id: string }[], order: readonly string[]): GuildRail {
  const ids = orderBy(guilds, order).map((guild) => guild.id);
  return store.normalizeGuildRail(Array.isArray(saved) ? (saved as GuildRail) : [], ids);
}

/** The flat list drag and drop works on: top-level nodes, and after an expanded folder its servers. */
export function sortItems(rail: readonly RailNode[]): string[] {
  return rail.flatMap((node) =>
    node.kind === 'folder' && !node.collapsed ? [store.railNodeKey(node), ...node.guildIds.map((id) => `guild:${id}`)] : [store.railNodeKey(node)],
  );
}

type CountState = Pick<store.AppState, 'unread' | 'mentioned' | 'channelGuild' | 'muteLevels' | 'mutes' | 'guilds'>;

/** Per server: unread of its channels that notify about everything, and whether any mentions the user. */
export function guildCounts(state: CountState): Map<string, GuildCount> {
  const counts = new Map<string, GuildCount>();
  const level = (channelId: string, guildId: string) => store.notificationLevel(state as store.AppState, channelId, guildId);
  const entry = (guildId: string) => {
    let found = counts.get(guildId);
    if (!found) counts.set(guildId, (found = { unread: 0, mention: false }));
    return found;
  };
  for (const [channelId, count] of Object.entries(state.unread)) {
    const guildId = state.channelGuild[channelId];
    if (guildId && count > 0 && level(channelId, guildId) === 'all') entry(guildId).unread += count;
  }
  for (const channelId of Object.keys(state.mentioned)) {
    const guildId = state.channelGuild[channelId];
    if (guildId) entry(guildId).mention = true;
  }
  return counts;
}

export function folderCount(folder: RailFolder, counts: ReadonlyMap<string, GuildCount>): GuildCount {
  let unread = 0;
  let mention = false;
  for (const id of folder.guildIds) {
    const count = counts.get(id);
    unread += count?.unread ?? 0;
    mention ||= count?.mention ?? false;
  }
  return { unread, mention };
}

export function folderLabel(folder: RailFolder, count: GuildCount): string {
  const size = folder.guildIds.length;
  const base = `${folder.name}, ${size} ${склонение(size, ['сервер', 'сервера', 'серверов'])}`;
  if (count.mention) return `${base}, есть упоминания`;
  return count.unread > 0 ? `${base}, непрочитанных: ${count.unread}` : base;
}

export const badgeText = (count: number): string => (count > 99 ? '99+' : String(count));
