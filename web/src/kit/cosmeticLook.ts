// Paid looks (avatar frames, name styles) travel as keys only. Each key draws as its own pair of
// hues, so one person's look is the same everywhere and two people with one key look alike.
export const FRAME_MIN_SIZE = 26;
const KEY_MAX = 64;

/** Two hues (degrees) of a look key, or null for a key the page will not draw. */
export function cosmeticHues(key: string | null | undefined): [number, number] | null {
  if (typeof key !== 'string' || key.trim() === '' || key.length > KEY_MAX) return null;
  let h = 0;
  for (let index = 0; index < key.length; index += 1) h = (Math.imul(h, 31) + key.charCodeAt(index)) >>> 0;
  const first = h % 360;
  return [first, (first + 40 + ((h >>> 9) % 80)) % 360];
}

/** Attributes of a name drawn in its style; nothing for no style. */
export function nameStyleAttributes(key: string | null | undefined): { 'data-name-style'?: string; style?: Record<string, string> } {
  const hues = cosmeticHues(key);
  if (!hues) return {};
  return { 'data-name-style': key as string, style: { ['--name-hue-a']: String(hues[0]), ['--name-hue-b']: String(hues[1]) } };
}
