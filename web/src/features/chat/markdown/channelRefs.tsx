// Channel references in message text: links to known channels, "<#id>" tokens and "#name" words
// drawn as chips that open the channel.
import { linkHref } from '../../../shared/text';
import { internalRoute } from './internalRoute';
import { linkMatches } from './links';
import { escapePattern, splitMatches, type Piece } from './pieces';

export interface ChannelInfo {
  имя: string;
  тип: string;
}

export interface ForeignChannelInfo extends ChannelInfo {
  сервер: string;
  значок?: string | null;
}

export interface ChannelLookup {
  byName: ReadonlyMap<string, string>;
  byId: ReadonlyMap<string, ChannelInfo>;
  чужие: ReadonlyMap<string, ForeignChannelInfo>;
  onOpen: (channelId: string) => void;
}

const TOKEN = /<#([A-Za-z0-9]{6,40})>/g;
const namePatterns = new WeakMap<ReadonlyMap<string, string>, RegExp | null>();

function namePattern(byName: ReadonlyMap<string, string>): RegExp | null {
  if (namePatterns.has(byName)) return namePatterns.get(byName) ?? null;
  const names = [...byName.keys()].filter((name) => name !== '').sort((a, b) => b.length - a.length).map(escapePattern);
  const pattern = names.length === 0 ? null : new RegExp(`(?<![\\p{L}\\p{N}_@])#(${names.join('|')})(?![\\p{L}\\p{N}_-])`, 'giu');
  namePatterns.set(byName, pattern);
  return pattern;
}

const known = (lookup: ChannelLookup, id: string) => lookup.byId.has(id) || lookup.чужие.has(id);

/** Links to channels this look-up knows become "<#id>" tokens, drawn later as chips. */
export function channelLinksToTokens(text: string, lookup: ChannelLookup): string {
  if (lookup.byId.size === 0 && lookup.чужие.size === 0) return text;
  let out = '';
  let from = 0;
  for (const match of linkMatches(text)) {
    const route = internalRoute(linkHref(match[0]));
    if (route?.вид !== 'канал' || route.place.messageId || route.place.threadId || !known(lookup, route.place.channelId)) continue;
    const at = match.index ?? 0;
    out += `${text.slice(from, at)}<#${route.place.channelId}>`;
    from = at + match[0].length;
  }
  return out + text.slice(from);
}

function Chip({ id, lookup }: { id: string; lookup: ChannelLookup }) {
  const own = lookup.byId.get(id);
  const foreign = own ? undefined : lookup.чужие.get(id);
  const channel = own ?? foreign;
  if (!channel) return null;
  const mark = channel.тип === 'voice' ? '🔊' : '#';
  return (
    <button
      type="button"
      className="mention mention-channel"
      data-channel={id}
      onClick={(event) => {
        event.stopPropagation();
        lookup.onOpen(id);
      }}
    >
      {foreign ? `${foreign.сервер} › ` : ''}
      {mark}
      {channel.имя}
    </button>
  );
}

const unavailable = (
  <span className="mention mention-channel mention-gone" aria-label="Канал недоступен" title="Канал удалён или у вас нет к нему доступа">
    #недоступен
  </span>
);

export function channelPieces(text: string, lookup: ChannelLookup): Piece[] {
  if (!text.includes('#')) return [text];
  const pieces = splitMatches(text, TOKEN, (match) => (known(lookup, match[1]) ? <Chip id={match[1]} lookup={lookup} /> : unavailable));
  const pattern = namePattern(lookup.byName);
  if (!pattern) return pieces;
  return pieces.flatMap((piece) => {
    if (typeof piece !== 'string') return [piece];
    return splitMatches(piece, pattern, (match) => {
      const id = lookup.byName.get(match[1].toLowerCase());
      return id && known(lookup, id) ? <Chip id={id} lookup={lookup} /> : null;
    });
  });
}
