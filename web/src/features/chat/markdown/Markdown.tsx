// A message body: markup drawn by the block renderer, every plain slice decorated in turn with
// channel links, mentions, links, custom emoji and channel references.
import { Children, type ReactNode } from 'react';
import { renderBlocks } from './blocks';
import { channelLinksToTokens, channelPieces, type ChannelLookup } from './channelRefs';
import { EMPTY_EMOJI_MAP, emojiPieces, type GuildEmojiMap, type MessageEmojis } from './customEmoji';
import { linkMatches, linkPieces } from './links';
import { mentionPieces, type MentionContext } from './mentions';
import { overText, type Piece } from './pieces';

export interface MarkdownProps {
  content: string;
  mentions?: MentionContext;
  guildEmoji?: GuildEmojiMap;
  channels?: ChannelLookup;
  emojis?: MessageEmojis;
}

function decorate(text: string, props: MarkdownProps): ReactNode {
  const { mentions, channels, guildEmoji = EMPTY_EMOJI_MAP, emojis } = props;
  const source = channels ? channelLinksToTokens(text, channels) : text;
  let pieces: Piece[] = [source];
  if (mentions && (mentions.entries.length > 0 || mentions.everyone)) {
    const links = linkMatches(source).map((match): [number, number] => [match.index ?? 0, (match.index ?? 0) + match[0].length]);
    pieces = mentionPieces(source, mentions, links);
  }
  pieces = overText(pieces, (slice) => linkPieces(slice, mentions?.onOpenProfileLink));
  pieces = overText(pieces, (slice) => emojiPieces(slice, guildEmoji, emojis));
  if (channels) pieces = overText(pieces, (slice) => channelPieces(slice, channels));
  return pieces.length === 1 && typeof pieces[0] === 'string' ? pieces[0] : Children.toArray(pieces);
}

export function Markdown(props: MarkdownProps) {
  return <div className="md">{renderBlocks(props.content, (text) => decorate(text, props))}</div>;
}

/** Links only, for texts that are not message bodies (topics, bios). */
export function LinkedText({ text, onProfileLink }: { text: string; onProfileLink?: (userId: string) => void }) {
  return <>{Children.toArray(linkPieces(text, onProfileLink))}</>;
}
