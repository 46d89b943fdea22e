// A GIF record built from a service item, and the two-column masonry the results are laid out in.
import type { GifItem } from '../../../shared/wire/bots';

export interface GifRecord {
  provider: 'klipy';
  slug: string;
  title?: string;
  mp4: string;
  webp: string;
  jpg: string;
  width: number;
  height: number;
  превью?: { mp4: string; jpg: string; width: number; height: number };
}

type Size = 'md' | 'sm' | 'hd' | 'xs';
const firstWith = (item: GifItem, order: Size[], format: 'mp4' | 'webp' | 'jpg') => order.map((size) => item.file[size]?.[format]).find((file) => file !== undefined);

/** The record of an item, or null when it lacks an mp4, a webp or a jpg. */
export function gifFromItem(item: GifItem): GifRecord | null {
  const mp4 = firstWith(item, ['md', 'sm', 'hd', 'xs'], 'mp4');
  const jpg = firstWith(item, ['md', 'sm', 'hd', 'xs'], 'jpg');
  const webp = firstWith(item, ['sm', 'md', 'xs', 'hd'], 'webp');
  if (!mp4 || !jpg || !webp) return null;
  const title = item.title?.trim().slice(0, 200);
  const small = item.file.sm;
  return {
    provider: 'klipy',
    slug: item.slug,
    ...(title ? { title } : {}),
    mp4: mp4.url,
    webp: webp.url,
    jpg: jpg.url,
    width: mp4.width,
    height: mp4.height,
    ...(small?.mp4 && small.jpg ? { превью: { mp4: small.mp4.url, jpg: small.jpg.url, width: small.mp4.width, height: small.mp4.height } } : {}),
  };
}

/** The record as a message carries it: without its preview. */
export function messageGif(record: GifRecord): Omit<GifRecord, 'превью'> {
  const rest = { ...record };
  delete rest.превью;
  return rest;
}

const GAP = 0.04;

/** A tile's height relative to the column's width. */
export function relativeHeight(width: number, height: number): number {
  const ratio = height / width;
  return Number.isFinite(ratio) && ratio > 0 ? Math.min(2.5, Math.max(0.3, ratio)) : 1;
}

export interface Placed {
  index: number;
  column: 0 | 1;
  top: number;
  height: number;
}

/** Tiles in order into the lower column (the left on ties); the grid is as tall as the taller column. */
export function masonry(sizes: readonly { width: number; height: number }[]): { tiles: Placed[]; height: number } {
  const sums: [number, number] = [0, 0];
  const counts: [number, number] = [0, 0];
  const tiles = sizes.map((size, index) => {
    const column: 0 | 1 = sums[1] + GAP * counts[1] < sums[0] + GAP * counts[0] ? 1 : 0;
    const height = relativeHeight(size.width, size.height);
    const top = sums[column] + GAP * counts[column];
    sums[column] += height;
    counts[column] += 1;
    return { index, column, top, height };
  });
  const tallest = (column: 0 | 1) => sums[column] + GAP * Math.max(0, counts[column] - 1);
  return { tiles, height: Math.max(tallest(0), tallest(1)) };
}

/** The tile a key moves to inside the masonry, -1 for the search field, or null for other keys. */
export function stepInMasonry(tiles: readonly Placed[], from: number, key: string): number | null {
  if (tiles.length === 0) return null;
  if (key === 'Home') return 0;
  if (key === 'End') return tiles.length - 1;
  const here = tiles[from];
  const column = tiles.filter((tile) => tile.column === here.column);
  const at = column.indexOf(here);
  if (key === 'ArrowUp') return at === 0 ? -1 : column[at - 1].index;
  if (key === 'ArrowDown') return at === column.length - 1 ? from : column[at + 1].index;
  if (key !== 'ArrowLeft' && key !== 'ArrowRight') return null;
  const other = tiles.filter((tile) => tile.column !== here.column);
  if (other.length === 0) return from;
  const centre = (tile: Placed) => tile.top + tile.height / 2;
  return other.reduce((best, tile) => (Math.abs(centre(tile) - centre(here)) < Math.abs(centre(best) - centre(here)) ? tile : best)).index;
}

/** Items of a further page whose slugs are not shown yet. */
export function newItems(shown: readonly GifRecord[], page: readonly GifRecord[]): GifRecord[] {
  const seen = new Set(shown.map((gif) => gif.slug));
  return page.filter((gif) => !seen.has(gif.slug) && (seen.add(gif.slug), true));
}
