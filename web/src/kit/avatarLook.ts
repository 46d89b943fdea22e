// What an avatar looks like without a picture: a colour seeded by a stable id and the initials of
// the name, and the presence dot's size for the face size.
const SEED_COLOURS = ['#8c3b46', '#a94a2b', '#8e6a1c', '#5f7333', '#41684d', '#6f5a48', '#a55c62', '#7b4a24', '#4c5f74', '#6d4f6b'] as const;

export function seededColour(seed: string): string {
  let h = 0;
  for (let index = 0; index < seed.length; index += 1) h = (Math.imul(h, 31) + seed.charCodeAt(index)) >>> 0;
  return SEED_COLOURS[h % SEED_COLOURS.length];
}

function graphemes(word: string): string[] {
  const Segmenter = (Intl as { Segmenter?: typeof Intl.Segmenter }).Segmenter;
  if (Segmenter) return [...new Segmenter(undefined, { granularity: 'grapheme' }).segment(word)].map((part) => part.segment);
  return [...word];
}

export function initials(name: string): string {
  const words = name.trim().split(/\s+/).filter((word) => word !== '');
  if (words.length === 0) return '?';
  if (words.length === 1) return graphemes(words[0]).slice(0, 2).join('').toUpperCase();
  return (graphemes(words[0])[0] + graphemes(words[1])[0]).toUpperCase();
}

const DOTS: readonly (readonly [face: number, dot: number, ring: number, offset: number])[] = [
  [16, 6, 2, 0],
  [20, 6, 2, 0],
  [24, 8, 3, 0],
  [32, 10, 3, 0],
  [40, 12, 4, 0],
  [44, 12, 4, 0],
  [48, 12, 4, 0],
  [56, 14, 4, 2],
  [72, 16, 6, 4],
  [80, 16, 6, 4],
  [96, 20, 8, 6],
  [120, 24, 8, 8],
  [152, 30, 10, 10],
];

/** The dot of the table row whose face is nearest to the size (the smaller row on a tie). */
export function presenceDot(size: number): { dot: number; ring: number; offset: number } {
  let best = DOTS[0];
  for (const row of DOTS) if (Math.abs(row[0] - size) < Math.abs(best[0] - size)) best = row;
  return { dot: best[1], ring: best[2], offset: best[3] };
}
