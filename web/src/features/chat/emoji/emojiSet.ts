// The built-in Unicode emoji set with Russian search words, built from the emojibase data package
// (Russian labels and tags, English short codes) and loaded only when a picker first opens.
export interface EmojiEntry {
  e: string;
  n: string;
  k: string;
}
export interface EmojiCategory {
  id: string;
  имя: string;
  знак: string;
  записи: EmojiEntry[];
}
export interface EmojiSet {
  КАТЕГОРИИ: EmojiCategory[];
  ВСЕ: EmojiEntry[];
}

interface CompactEmoji {
  group?: number;
  hexcode: string;
  label: string;
  order?: number;
  tags?: string[];
  unicode: string;
}
type ShortCodes = Record<string, string | string[]>;

// The data package's groups, in the package's numbering; its group of skin tone parts is left out.
const CATEGORIES: { id: string; имя: string; знак: string; groups: number[] }[] = [
  { id: 'лица', имя: 'Лица и жесты', знак: '😀', groups: [0, 1] },
  { id: 'природа', имя: 'Природа', знак: '🌲', groups: [3] },
  { id: 'еда', имя: 'Еда', знак: '🍕', groups: [4] },
  { id: 'занятия', имя: 'Занятия', знак: '🎮', groups: [6] },
  { id: 'места', имя: 'Места и транспорт', знак: '🚗', groups: [5] },
  { id: 'вещи', имя: 'Предметы', знак: '💡', groups: [7] },
  { id: 'знаки', имя: 'Символы', знак: '✅', groups: [8] },
  { id: 'флаги', имя: 'Флаги', знак: '🏁', groups: [9] },
];

const shortest = (codes: string[]): string => codes.reduce((best, code) => (code.length < best.length ? code : best));

export function buildEmojiSet(data: readonly CompactEmoji[], shortCodes: ShortCodes): EmojiSet {
  const ordered = data.filter((item) => item.group !== undefined && item.order !== undefined).sort((a, b) => a.order! - b.order!);
  const КАТЕГОРИИ = CATEGORIES.map(({ groups, ...category }) => ({
    ...category,
    записи: ordered
      .filter((item) => groups.includes(item.group!))
      .map((item) => {
        const raw = shortCodes[item.hexcode] ?? [];
        const codes = Array.isArray(raw) ? raw : [raw];
        const words = [item.label, ...(item.tags ?? []), ...codes.map((code) => code.replaceAll('_', ' '))];
        return { e: item.unicode, n: codes.length > 0 ? shortest(codes) : item.hexcode.toLowerCase(), k: words.join(' ').toLowerCase() };
      }),
  }));
  return { КАТЕГОРИИ, ВСЕ: КАТЕГОРИИ.flatMap((category) => category.записи) };
}

let loading: Promise<EmojiSet> | null = null;

/** A failed load is forgotten so that "Повторить" tries again. */
export function loadEmojiSet(): Promise<EmojiSet> {
  loading ??= Promise.all([import('emojibase-data/ru/compact.json'), import('emojibase-data/en/shortcodes/emojibase.json')])
    .then(([data, codes]) => buildEmojiSet(data.default as CompactEmoji[], codes.default as ShortCodes))
    .catch((error: unknown) => {
      loading = null;
      throw error;
    });
  return loading;
}

/** Entries whose search words contain the text, or that are the text itself. */
export function findEmoji(set: EmojiSet, query: string): EmojiEntry[] {
  const text = query.trim().toLowerCase();
  if (!text) return [];
  return set.ВСЕ.filter((entry) => entry.e === text || entry.k.includes(text));
}
