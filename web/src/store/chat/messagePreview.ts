// A message as one line of preview (notices, replies, toasts): names put in, links shortened,
// markup taken out, cut to length.
import { linkLabel } from './linkLabels';
import { словаБезРазметки } from './markup';

export interface PreviewNames {
  каналы?: Record<string, string> | ReadonlyMap<string, string>;
  люди?: Record<string, string> | ReadonlyMap<string, string>;
}

function lookup(map: PreviewNames['каналы'], id: string): string | undefined {
  if (!map) return undefined;
  if (map instanceof Map) return map.get(id);
  const record = map as Record<string, string>;
  return Object.prototype.hasOwnProperty.call(record, id) ? record[id] : undefined;
}

export function подставитьИмена(text: string, names: PreviewNames = {}): string {
  // Every pattern below needs one of these; most texts have neither.
  if (!text.includes('<') && !text.includes('/channels/')) return text;
  return text
    .replace(/https?:\/\/[^\s/]+\/channels\/[^\s/]+\/([A-Za-z0-9_-]{1,64})\b/g, (_w, id: string) => `#${lookup(names.каналы, id) ?? 'канал'}`)
    .replace(/<#([a-z0-9]{6,40})>/g, (_w, id: string) => `#${lookup(names.каналы, id) ?? 'канал'}`)
    .replace(/<@!?([A-Za-z0-9]{6,40})>/g, (_w, id: string) => `@${lookup(names.люди, id) ?? 'человек'}`)
    .replace(/<a?:([a-z0-9_]{2,32}):[0-9a-z]{8,32}>/g, (_w, name: string) => `:${name}:`);
}

const LINK_IN_TEXT = /(?:https?:\/\/|www\.)\S+/gi;

// A loop of its own rather than a replacement by callback, which costs a call out of the engine's
// own code for every link of every preview.
function shortenLinks(text: string): string {
  let out = '';
  let done = 0;
  LINK_IN_TEXT.lastIndex = 0;
  for (let match = LINK_IN_TEXT.exec(text); match !== null; match = LINK_IN_TEXT.exec(text)) {
    out += text.slice(done, match.index) + (linkLabel(match[0]) ?? match[0]);
    done = match.index + match[0].length;
  }
  return done === 0 ? text : out + text.slice(done);
}

export function строкаПревью(text: string, names: PreviewNames = {}, max = 300, keepLinks = false): string {
  let out = подставитьИмена(text, names);
  if (!keepLinks) out = shortenLinks(out);
  out = словаБезРазметки(out);
  // Most texts hold single spaces only, which the folding would leave as they are. Two spaces of any
  // kind in a row hold one that is not a plain space or are two plain ones: both are found without
  // the engine trying a pair at every place.
  if (/[^\S ]| {2}/.test(out)) out = out.replace(/\s+/g, ' ');
  out = out.trim();
  // A text of no more UTF-16 units than `max` has no more characters either.
  if (out.length <= max) return out;
  const chars = Array.from(out);
  return chars.length > max ? `${chars.slice(0, max - 1).join('')}…` : out;
}
