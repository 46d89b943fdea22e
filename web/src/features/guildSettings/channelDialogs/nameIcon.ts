// The icon of a channel or category is a pictograph at the start of its name, set off by a space:
// choosing another replaces it, choosing none removes it, and the name keeps within its length.
const NAME_MAX = 64;
const PICTOGRAPH = /\p{Extended_Pictographic}|\p{Regional_Indicator}/u;

function firstGrapheme(text: string): string {
  const Segmenter = (Intl as { Segmenter?: typeof Intl.Segmenter }).Segmenter;
  if (Segmenter) return new Segmenter(undefined, { granularity: 'grapheme' }).segment(text)[Symbol.iterator]().next().value?.segment ?? '';
  return [...text][0] ?? '';
}

/** The icon the name starts with, or null. */
export function nameIcon(name: string): string | null {
  const first = firstGrapheme(name.trimStart());
  return PICTOGRAPH.test(first) ? first : null;
}

/** The name without its icon. */
export function bareName(name: string): string {
  const icon = nameIcon(name);
  return icon === null ? name : name.trimStart().slice(icon.length).trimStart();
}

/** The name with `icon` in front (none when null), cut so that the whole stays within the name's length. */
export function withNameIcon(name: string, icon: string | null): string {
  const bare = bareName(name);
  if (icon === null) return bare;
  const head = `${icon} `;
  return head + bare.slice(0, Math.max(0, NAME_MAX - head.length));
}
