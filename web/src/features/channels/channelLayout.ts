// The blocks of the channel list: pinned channels, channels outside any category, then each category,
// everything by position; collapsed categories keep only what still asks for attention.
import type { Category, Channel } from '../../shared/wire/guilds';

export const UNCATEGORISED = '__uncat__';

export interface ChannelBlock {
  kind: 'pinned' | 'uncategorised' | 'category';
  category: Category | null;
  collapsed: boolean;
  channels: Channel[];
}

export interface LayoutInput {
  channels: readonly Channel[];
  categories: readonly Category[];
  collapsed: readonly string[];
  currentChannelId: string | null;
  connectedVoiceId: string | null;
  hideMuted: boolean;
  /** The channel's own notification level is not "all". */
  ownMuted: (channelId: string) => boolean;
  /** The channel shows as unread (mentioned, or unread and not muted). */
  unread: (channelId: string) => boolean;
  occupied: (channelId: string) => boolean;
}

const byPosition = (a: { position: number }, b: { position: number }) => a.position - b.position;

export function channelLayout(input: LayoutInput): ChannelBlock[] {
  const keep = (channel: Channel) => channel.id === input.currentChannelId || channel.id === input.connectedVoiceId;
  const shown = input.channels.filter((channel) => !input.hideMuted || !input.ownMuted(channel.id) || keep(channel));
  const stillAsks = (channel: Channel) => keep(channel) || input.unread(channel.id) || (channel.type === 'voice' && input.occupied(channel.id));
  const pinned = shown.filter((channel) => channel.pinned).sort(byPosition);
  const rest = shown.filter((channel) => !channel.pinned);
  const blocks: ChannelBlock[] = [];
  if (pinned.length > 0) blocks.push({ kind: 'pinned', category: null, collapsed: false, channels: pinned });
  blocks.push({ kind: 'uncategorised', category: null, collapsed: false, channels: rest.filter((channel) => !channel.categoryId || !input.categories.some((item) => item.id === channel.categoryId)).sort(byPosition) });
  for (const category of [...input.categories].sort(byPosition)) {
    const collapsed = input.collapsed.includes(category.id);
    const inside = rest.filter((channel) => channel.categoryId === category.id).sort(byPosition);
    blocks.push({ kind: 'category', category, collapsed, channels: collapsed ? inside.filter(stillAsks) : inside });
  }
  return blocks;
}

/** Where a dragged channel lands: the category and the index among its channels without it. */
export function dropIndex(channels: readonly Channel[], dragged: Channel, target: { channel: Channel; after: boolean } | { categoryId: string | null }): { categoryId: string | null; index: number } | null {
  if ('channel' in target) {
    if (target.channel.id === dragged.id) return null;
    const categoryId = target.channel.categoryId ?? null;
    const siblings = channels.filter((channel) => (channel.categoryId ?? null) === categoryId && channel.id !== dragged.id).sort(byPosition);
    const at = siblings.findIndex((channel) => channel.id === target.channel.id);
    return { categoryId, index: Math.max(0, at + (target.after ? 1 : 0)) };
  }
  const siblings = channels.filter((channel) => (channel.categoryId ?? null) === target.categoryId && channel.id !== dragged.id);
  return { categoryId: target.categoryId, index: siblings.length };
}

/** Where a dragged category lands among the categories without it. */
export function categoryDropIndex(categories: readonly Category[], dragged: Category, target: Category, after: boolean): number | null {
  if (target.id === dragged.id) return null;
  const others = categories.filter((category) => category.id !== dragged.id).sort(byPosition);
  return Math.max(0, others.findIndex((category) => category.id === target.id) + (after ? 1 : 0));
}
