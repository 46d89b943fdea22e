// Custom emoji in message text and reactions: "<:name:id>" tokens from the message's own emoji and
// ":name:" words from the guild's emoji map, drawn as pictures with their names as text.
import { useState } from 'react';
import { resolveApiUrl, resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';
import { splitMatches, type Piece } from './pieces';
import { safeMediaSource } from './safeAddress';

export interface GuildEmoji {
  url: string;
  frozen: boolean;
}
export type GuildEmojiMap = ReadonlyMap<string, GuildEmoji>;
export type MessageEmojis = Readonly<Record<string, { name: string; url: string }>>;

const FROZEN_TIP = 'Заморожен: серверу не хватает бустов. Вернётся вместе со ступенью.';
const TOKEN_OR_WORD = /<:([a-z0-9_]{2,32}):([a-z0-9]{8,32})>|:([a-z0-9_]{2,32}):/g;
const ONLY_TOKEN = /^<:([a-z0-9_]{2,32}):([a-z0-9]{8,32})>$/;
const ONLY_WORD = /^:([a-z0-9_]{2,32}):$/;

export const EMPTY_EMOJI_MAP: GuildEmojiMap = new Map();

function EmojiPicture({ name, url, frozen }: { name: string; url: string; frozen?: boolean }) {
  const [failed, setFailed] = useState(false);
  const label = `:${name}:`;
  const picture = failed ? (
    <span className="cemoji-missing" role="img" aria-label={`${label} — ${frozen ? 'заморожен, картинка не открылась' : 'картинка не открылась'}`}>
      {label}
    </span>
  ) : (
    <img className="cemoji" src={resolveApiUrlMaybe(url)} alt={frozen ? `${label} — заморожен` : label} title={frozen ? undefined : label} draggable={false} onError={() => setFailed(true)} />
  );
  if (!frozen) return picture;
  return (
    <span className="cemoji-frozen" title={`${label} · ${FROZEN_TIP}`}>
      {picture}
    </span>
  );
}

function fromMessage(name: string, id: string, emojis: MessageEmojis | undefined): Piece {
  const url = safeMediaSource(emojis?.[id]?.url);
  return url ? <EmojiPicture name={name} url={url} /> : `:${name}:`;
}

function fromGuild(name: string, guild: GuildEmojiMap): Piece | null {
  const found = guild.get(name);
  const url = found ? safeMediaSource(found.url) : null;
  return found && url ? <EmojiPicture name={name} url={url} frozen={found.frozen} /> : null;
}

export function emojiPieces(text: string, guild: GuildEmojiMap, emojis: MessageEmojis | undefined): Piece[] {
  if (guild.size === 0 && !text.includes('<:')) return [text];
  return splitMatches(text, TOKEN_OR_WORD, (match) => (match[1] ? fromMessage(match[1], match[2], emojis) : fromGuild(match[3], guild)));
}

/** One reaction's emoji: a custom picture when the message or the guild knows it, else the text itself. */
export function SingleEmoji({ emoji, guild = EMPTY_EMOJI_MAP, emojis }: { emoji: string; guild?: GuildEmojiMap; emojis?: MessageEmojis }) {
  const token = ONLY_TOKEN.exec(emoji);
  if (token) return <>{fromMessage(token[1], token[2], emojis)}</>;
  const word = ONLY_WORD.exec(emoji);
  const drawn = word ? fromGuild(word[1], guild) : null;
  return <>{drawn ?? emoji}</>;
}

const maps = new WeakMap<readonly unknown[], GuildEmojiMap>();

/** The guild's emoji by name, addresses made absolute for the asset origin; kept for the same list. */
export function guildEmojiMap(list: readonly { name: string; url: string; frozen?: boolean }[]): GuildEmojiMap {
  const known = maps.get(list);
  if (known) return known;
  const map = new Map<string, GuildEmoji>();
  for (const item of list) if (!map.has(item.name)) map.set(item.name, { url: resolveApiUrl(item.url), frozen: item.frozen === true });
  maps.set(list, map);
  return map;
}
