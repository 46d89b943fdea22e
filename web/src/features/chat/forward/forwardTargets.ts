// Where a message can be forwarded: conversations and groups by freshness, the open server's
// channels, friends without a conversation, then the other servers' channels. The source channel is
// never offered; from an 18+ channel only 18+ channels are. A profile goes only where a
// conversation or a channel already exists.
import { z } from 'zod';
import { склонение } from '../../../shared/text';

const text = z.string().min(1);
export const forwardTargetsSchema = z.object({
  channels: z.array(z.object({ id: text, guildId: text, name: text, guildName: text.optional(), nsfw: z.boolean().optional(), voice: z.boolean().optional() })),
  guilds: z.array(z.object({ id: text, name: text })).optional(),
});
export type ForwardTargets = z.infer<typeof forwardTargetsSchema>;

export function readForwardTargets(body: unknown): ForwardTargets | null {
  const parsed = forwardTargetsSchema.safeParse(body);
  if (!parsed.success) return null;
  const unique = (ids: string[]) => new Set(ids).size === ids.length;
  if (!unique(parsed.data.channels.map((channel) => channel.id)) || !unique((parsed.data.guilds ?? []).map((guild) => guild.id))) return null;
  return parsed.data;
}

export interface ForwardOption {
  key: string;
  kind: 'dm' | 'group' | 'person' | 'channel';
  /** The channel to send to; a person gets a conversation first. */
  id: string;
  label: string;
  sub: string;
  /** What a screen reader hears for a channel row. */
  spoken: string;
  /** The face of a conversation, group or person; channels show their glyph instead. */
  face?: { seed: string; src: string | null };
  voice?: boolean;
}

export interface Conversation {
  id: string;
  type: 'dm' | 'group';
  label: string;
  memberCount: number;
  handle: string;
  /** The other person of a direct conversation. */
  otherId: string | null;
  avatar: string | null;
  freshness: string;
}

export interface Friend {
  id: string;
  name: string;
  handle: string;
  avatar: string | null;
}

/** Allowed when the source is not an 18+ channel or the target is one. */
export const пересылкаИз18Можно = (fromNsfw: boolean, toNsfw: boolean): boolean => !fromNsfw || toNsfw;

export interface OptionsInput {
  sourceChannelId: string;
  sourceNsfw: boolean;
  currentGuildId: string | null;
  conversations: readonly Conversation[];
  friends: readonly Friend[];
  targets: ForwardTargets | null;
  /** Sharing a profile: no friends without a conversation. */
  profile?: boolean;
}

export function forwardOptions(input: OptionsInput): ForwardOption[] {
  const channel = (item: ForwardTargets['channels'][number]): ForwardOption => {
    const guildName = item.guildName ?? input.targets?.guilds?.find((guild) => guild.id === item.guildId)?.name ?? '';
    return {
      key: `channel-${item.id}`,
      kind: 'channel',
      id: item.id,
      label: item.voice ? item.name : `#${item.name}`,
      sub: guildName,
      spoken: `${item.voice ? 'Чат голосового канала' : 'Канал'} ${item.name}${guildName ? `, сервер ${guildName}` : ''}`,
      voice: item.voice === true,
    };
  };
  const channels = (input.targets?.channels ?? []).filter((item) => item.id !== input.sourceChannelId && пересылкаИз18Можно(input.sourceNsfw, item.nsfw === true));
  const here = channels.filter((item) => item.guildId === input.currentGuildId).map(channel);
  const elsewhere = channels.filter((item) => item.guildId !== input.currentGuildId).map(channel);
  if (input.sourceNsfw) return [...here, ...elsewhere];
  const conversations = input.conversations
    .filter((item) => item.id !== input.sourceChannelId)
    .sort((a, b) => (a.freshness < b.freshness ? 1 : a.freshness > b.freshness ? -1 : 0))
    .map(
      (item): ForwardOption => ({
        key: `${item.type}-${item.id}`,
        kind: item.type,
        id: item.id,
        label: item.label,
        sub: item.type === 'group' ? `${item.memberCount} ${склонение(item.memberCount, ['участник', 'участника', 'участников'])}` : item.handle,
        spoken: item.label,
        face: { seed: item.otherId ?? item.id, src: item.avatar },
      }),
    );
  // A person with a conversation is offered through it; anyone else once.
  const listed = new Set(input.conversations.map((item) => item.otherId));
  const people = input.friends
    .filter((friend) => !input.profile && !listed.has(friend.id) && listed.add(friend.id))
    .map(
      (friend): ForwardOption => ({ key: `person-${friend.id}`, kind: 'person', id: friend.id, label: friend.name, sub: friend.handle, spoken: friend.name, face: { seed: friend.id, src: friend.avatar } }),
    );
  return [...conversations, ...here, ...people, ...elsewhere];
}

export const matchesSearch = (option: ForwardOption, search: string): boolean => {
  const needle = search.trim().toLocaleLowerCase('ru');
  return !needle || option.label.toLocaleLowerCase('ru').includes(needle) || option.sub.toLocaleLowerCase('ru').includes(needle);
};
