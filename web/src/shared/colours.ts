// Colours as "#rrggbb" text, and the contrast ratio between two of them.
export function разобратьЦвет(text: string | null | undefined): [number, number, number] | null {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text ?? '');
  return match ? [parseInt(match[1], 16), parseInt(match[2], 16), parseInt(match[3], 16)] : null;
}
export function яркостьЦвета([r, g, b]: readonly number[]): number {
  const lin = (c: number) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
export function отношениеЯркостей(first: readonly number[], second: readonly number[]): number {
  const [a, b] = [яркостьЦвета(first), яркостьЦвета(second)];
  return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
}
