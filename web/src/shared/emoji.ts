// Custom emoji forms and the one-emoji test. The emoji property of patterns needs the "v" flag,
// which older engines (the shell's Chromium 102) lack; there the answer is "cannot tell".
import { ЧУЖИХ_ЭМОДЗИ_ПРЕДЕЛ } from './limits';

let singleEmoji: RegExp | null | undefined;

function singleEmojiPattern(): RegExp | null {
  if (singleEmoji === undefined) {
    try {
      singleEmoji = new RegExp('^\\p{RGI_Emoji}$', 'v');
    } catch {
      singleEmoji = null;
    }
  }
  return singleEmoji;
}

/** True or false for one standard emoji sequence; null where the platform cannot tell. */
export function этоОдинЭмодзи(text: string): boolean | null {
  const pattern = singleEmojiPattern();
  return pattern ? pattern.test(text) : null;
}

const CUSTOM_SOURCE = '<:([a-z0-9_]{2,32}):([0-9a-z]{8,32})>';
export const знакЧужогоЭмодзи = (): RegExp => new RegExp(CUSTOM_SOURCE, 'g');
const ANIMATED_EMOJI_URL = /^\/uploads\/([0-9a-f]{32})\.emoji\.webp(\?.*)?$/;

export function чужиеЗнаки(text: string): { name: string; id: string }[] {
  const seen = new Set<string>();
  const out: { name: string; id: string }[] = [];
  for (const match of text.matchAll(знакЧужогоЭмодзи())) {
    const key = `${match[1]}:${match[2]}`;
    if (seen.has(key)) continue;
    seen.add(key);
    out.push({ name: match[1], id: match[2] });
    if (out.length >= ЧУЖИХ_ЭМОДЗИ_ПРЕДЕЛ) break;
  }
  return out;
}

export function isAnimatedEmojiUrl(address: string): boolean {
  return ANIMATED_EMOJI_URL.test(address);
}

export function emojiPosterUrl(address: string): string {
  const match = ANIMATED_EMOJI_URL.exec(address);
  return match ? `/uploads/${match[1]}.emoji_t.webp${match[2] ?? ''}` : address;
}

export function порядокЗаведения<T extends { id: string; createdAt?: string }>(items: readonly T[]): T[] {
  const time = (item: T) => {
    const at = Date.parse(item.createdAt ?? '');
    return Number.isFinite(at) ? at : Infinity;
  };
  return [...items].sort((a, b) => time(a) - time(b) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

export function замороженныеЭмодзи<T extends { id: string; createdAt?: string }>(items: readonly T[], limit: number): string[] {
  return порядокЗаведения(items)
    .slice(Math.max(0, limit))
    .map((item) => item.id);
}
