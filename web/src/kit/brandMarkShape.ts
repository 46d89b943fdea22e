// The brand mark's shape: the React mark draws it, and the build writes it into the boot screen of
// index.html, which shows before any script runs.
export const BRAND_OUTLINE = 'M12 10h40a6 6 0 0 1 6 6v24a6 6 0 0 1-6 6H30l-12 9v-9h-6a6 6 0 0 1-6-6V16a6 6 0 0 1 6-6z';

interface Bar {
  x: number;
  y: number;
  width: number;
  height: number;
  rx: number;
}

/** The two short bars either side of the bubble. */
export const BRAND_SIDES: readonly Bar[] = [
  { x: 1, y: 20, width: 3, height: 12, rx: 1.5 },
  { x: 60, y: 20, width: 3, height: 12, rx: 1.5 },
];

/** The sound wave inside the bubble. */
export const BRAND_WAVE: readonly Bar[] = [
  { x: 17, y: 24, width: 4, height: 8, rx: 2 },
  { x: 24, y: 20, width: 4, height: 16, rx: 2 },
  { x: 31, y: 16, width: 4, height: 24, rx: 2 },
  { x: 38, y: 20, width: 4, height: 16, rx: 2 },
  { x: 45, y: 24, width: 4, height: 8, rx: 2 },
];

const bar = ({ x, y, width, height, rx }: Bar, fill = ''): string => `<rect x="${x}" y="${y}" width="${width}" height="${height}" rx="${rx}"${fill} />`;

/** The mark as markup for a page without React; its wave group carries `waveClass`. */
export function brandMarkMarkup(waveClass: string): string {
  return [
    '<svg width="64" height="64" viewBox="0 0 64 64" fill="none" aria-hidden="true">',
    `<path d="${BRAND_OUTLINE}" stroke="currentColor" stroke-width="3" stroke-linejoin="round" />`,
    ...BRAND_SIDES.map((side) => bar(side, ' fill="currentColor"')),
    `<g class="${waveClass}">`,
    ...BRAND_WAVE.map((wave) => bar(wave)),
    '</g>',
    '</svg>',
  ].join('');
}
