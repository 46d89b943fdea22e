// What message rows, pins, search, threads and profile cards use to draw message text.
import './markdown.css';
export { Markdown, LinkedText, type MarkdownProps } from './Markdown';
export { InlinePreview } from './InlinePreview';
export { renderBlocks, type TextCallback } from './blocks';
export { ROLE_PREFIX, type MentionContext, type MentionEntry } from './mentions';
export type { ChannelLookup, ChannelInfo, ForeignChannelInfo } from './channelRefs';
export { SingleEmoji, guildEmojiMap, type GuildEmojiMap, type MessageEmojis } from './customEmoji';
export { handleLinkClick, openAddress } from './linkClick';
export { lowerScheme, safeHref, safeMediaSource } from './safeAddress';
