// Who wrote a message and how they look in its head: the bot's name and icon for a bot's message,
// else the member record of the server (or of the conversation) with its nickname, server look,
// badges and worn tag; the frame and name-style caches hold what the service said last.
import { webhookDisplayName } from '../../../shared/webhookNames';
import { useSyncExternalStore } from 'react';
import type { ServerTag } from '../../../kit/serverTagCard';
import type { Member } from '../../../shared/wire/people';
import { званияИзПоля } from '../../../shared/wire/people';
import * as store from '../../../store';
import type { Message } from '../../../store';

export interface AuthorLook {
  name: string;
  avatar: string | null;
  frame: string | null;
  nameStyle: string | null;
  badges: string[];
  tag: ServerTag | null;
}

const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

function useCacheVersion(cache: typeof store.avatarFrames): number {
  return useSyncExternalStore(
    (listener) => cache.subscribe(listener),
    () => cache.версия(),
  );
}

/** What a record outside the member list says of the person: a message's author fields, a voice
 * room's occupant record. */
export interface LookFallback {
  name: string;
  avatar: unknown;
  frame: unknown;
  nameStyle: unknown;
}

/** A person's look from their member record, the caches and the fallback, in that order of trust.
 * A cached null is a look the person took off. */
export function memberLook(member: Member | null, fallback: LookFallback, cached: { frame: unknown; nameStyle: unknown }): AuthorLook {
  return {
    name: member?.nickname || member?.name || fallback.name,
    avatar: member?.look?.avatar ?? member?.avatar ?? text(fallback.avatar),
    frame: text(member?.look?.frame) ?? (cached.frame !== undefined ? text(cached.frame) : (text(member?.frame) ?? text(fallback.frame))),
    nameStyle: text(member?.look?.nameStyle) ?? (cached.nameStyle !== undefined ? text(cached.nameStyle) : (text(member?.nameStyle) ?? text(fallback.nameStyle))),
    badges: званияИзПоля(member?.badge),
    tag: member?.guildTag ?? null,
  };
}

/** The look of the author from what the page knows; a bot's message wears none of the person's. */
/** The fields of a message that say who wrote it; search answers carry them too. */
export type AuthorFields = Pick<Message, 'authorId' | 'channelId' | 'authorName' | 'authorAvatar' | 'authorFrame' | 'authorNameStyle' | 'bot'>;

export function authorLook(message: AuthorFields, member: Member | null, cached: { frame: unknown; nameStyle: unknown }): AuthorLook {
  if (message.bot) {
    const name = message.bot.name ?? message.authorName;
    return { name: message.bot.hook ? webhookDisplayName(name) : name, avatar: message.bot.icon ?? message.authorAvatar ?? null, frame: null, nameStyle: null, badges: [], tag: null };
  }
  return memberLook(member, { name: message.authorName, avatar: message.authorAvatar, frame: message.authorFrame, nameStyle: message.authorNameStyle }, cached);
}

export function useAuthor(message: AuthorFields): AuthorLook {
  const member = store.useApp(
    (state) =>
      state.guild?.members.find((item) => item.steamId64 === message.authorId) ??
      state.dms.find((dm) => dm.id === message.channelId)?.members.find((item) => item.steamId64 === message.authorId) ??
      null,
  );
  useCacheVersion(store.avatarFrames);
  useCacheVersion(store.nameStyles);
  return authorLook(message, member, { frame: store.avatarFrames.get(message.authorId), nameStyle: store.nameStyles.get(message.authorId) });
}
