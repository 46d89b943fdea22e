// What the text renderer needs to know of the place a feed shows: who can be mentioned, which
// channels the text may name, and the guild's custom emoji.
import { createContext, useContext, useMemo } from 'react';
import { guildEmojiMap, type ChannelLookup, type GuildEmojiMap, type MentionContext } from '../markdown';
import * as store from '../../../store';

export interface RenderContext {
  mentions: MentionContext;
  channels?: ChannelLookup;
  guildEmoji?: GuildEmojiMap;
}

export const RenderContextValue = createContext<RenderContext | null>(null);
export const useRenderContext = (): RenderContext | null => useContext(RenderContextValue);

const VIEW_CHANNEL = 1024;

export function useFeedRenderContext(me: string, roleIds: ReadonlySet<string>): RenderContext {
  const guild = store.useApp((state) => state.guild);
  const foreign = store.useApp((state) => state.каналыЧужие);
  const emoji = store.useApp((state) => (state.guild ? state.emoji[state.guild.id] : undefined));
  return useMemo(() => {
    const entries = (guild?.members ?? []).map((member) => ({ id: member.steamId64, name: member.nickname || member.name }));
    const mentions: MentionContext = { entries, everyone: true, me: new Set([me, ...[...roleIds].map((id) => `role:${id}`)]), onOpen: (userId) => store.openProfile({ steamId64: userId, name: '' }) };
    const visible = (guild?.channels ?? []).filter((channel) => ((guild?.channelPerms?.[channel.id] ?? VIEW_CHANNEL) & VIEW_CHANNEL) !== 0);
    const known = Object.values(foreign).flatMap((card) => (card ? [[card.id, { имя: card.name, тип: card.type, сервер: card.guildName, значок: card.guildIcon ?? null }] as const] : []));
    const channels: ChannelLookup | undefined =
      visible.length > 0 || known.length > 0
        ? {
            byName: new Map([...visible].reverse().map((channel) => [channel.name.toLowerCase(), channel.id])),
            byId: new Map(visible.map((channel) => [channel.id, { имя: channel.name, тип: channel.type }])),
            чужие: new Map(known),
            onOpen: (channelId) => store.selectChannel(channelId),
          }
        : undefined;
    const list = Array.isArray(emoji) ? (emoji as { name: string; url: string }[]).filter((entry) => typeof entry?.name === 'string' && typeof entry?.url === 'string') : [];
    return { mentions, channels, guildEmoji: list.length > 0 ? guildEmojiMap(list) : undefined };
  }, [guild, foreign, emoji, me, roleIds]);
}
