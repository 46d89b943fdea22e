// The brand mark's shape: the React mark draws it, and the build writes it into the boot screen of
// index.html, which shows before any script runs.
export const BRAND_OUTLINE = 'M32.5 5H67.5A20 20 0 0 1 87.5 25V65A17.5 17.5 0 0 1 70 82.5V95L50 85H32.5A20 20 0 0 1 12.5 65V25A20 20 0 0 1 32.5 5Z';

/** The two pads either side of the case, filled with the outline colour. */
export const BRAND_SIDES: readonly string[] = [
  'M3.5 35H5.75A0.75 0.75 0 0 1 6.5 35.75V64.25A0.75 0.75 0 0 1 5.75 65H3.5A3 3 0 0 1 0.5 62V38A3 3 0 0 1 3.5 35Z',
  'M96.5 35H94.25A0.75 0.75 0 0 0 93.5 35.75V64.25A0.75 0.75 0 0 0 94.25 65H96.5A3 3 0 0 0 99.5 62V38A3 3 0 0 0 96.5 35Z',
];

export interface BrandBar {
  x: number;
  y: number;
  высота: number;
  отЦентра: number;
}

/** The sound wave inside the case; `отЦентра` staggers the bars' animations. */
export const BRAND_WAVE: readonly BrandBar[] = [
  { x: 24.5, y: 42.5, высота: 15, отЦентра: 2 },
  { x: 35.5, y: 35, высота: 30, отЦентра: 1 },
  { x: 46.5, y: 27.5, высота: 45, отЦентра: 0 },
  { x: 57.5, y: 35, высота: 30, отЦентра: 1 },
  { x: 68.5, y: 42.5, высота: 15, отЦентра: 2 },
];

export const BRAND_BAR_WIDTH = 7;
export const BRAND_BAR_RADIUS = 3.5;
export const BRAND_STROKE = 7.5;

/** The mark as markup for a page without React; its wave group carries `waveClass`. */
export function brandMarkMarkup(waveClass: string): string {
  return [
    '<svg width="64" height="64" viewBox="0 0 100 100" fill="none" aria-hidden="true">',
    `<path class="bm-case" d="${BRAND_OUTLINE}" stroke="currentColor" stroke-width="${BRAND_STROKE}" stroke-linejoin="round" pathLength="100" />`,
    ...BRAND_SIDES.map((d) => `<path class="bm-pad" d="${d}" fill="currentColor" />`),
    `<g class="bm-wave ${waveClass}">`,
    ...BRAND_WAVE.map(
      (bar) => `<rect class="bm-bar" x="${bar.x}" y="${bar.y}" width="${BRAND_BAR_WIDTH}" height="${bar.высота}" rx="${BRAND_BAR_RADIUS}" style="--i:${bar.отЦентра}" />`,
    ),
    '</g>',
    '</svg>',
  ].join('');
}
