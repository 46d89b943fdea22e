// The call grid's rules: how many columns the tiles take and how wide they are, the mobile grid,
// avatar sizes, the order of the people and the camera layers asked of the room.
export const GRID_GAP = 8;
export const DEFAULT_STAGE = { width: 1100, height: 620 };
const ASPECT = 16 / 9;
const MIN_TILE = 120;
const NEAR_BEST = 0.98;

/** The column count whose tiles are widest; near-ties go to more columns on a wide stage, fewer on a tall one. */
export function bestColumnCount(tiles: number, width: number, height: number, aspect = ASPECT): number {
  if (tiles <= 1) return 1;
  const widths = Array.from({ length: tiles }, (_, index) => {
    const columns = index + 1;
    return Math.min(width / columns, (height / Math.ceil(tiles / columns)) * aspect);
  });
  const best = Math.max(...widths);
  const near = widths.map((value, index) => (value >= best * NEAR_BEST ? index + 1 : 0)).filter((columns) => columns > 0);
  return width >= height ? Math.max(...near) : Math.min(...near);
}

export interface GridFit {
  columns: number;
  rows: number;
  tileWidth: number;
}

export function fitCallGrid(tileCount: number, width: number, height: number, options: { gap?: number; aspect?: number; cap?: number } = {}): GridFit {
  const gap = options.gap ?? GRID_GAP;
  const aspect = options.aspect ?? ASPECT;
  const tiles = Math.max(1, tileCount);
  const columns = bestColumnCount(tiles, width, height, aspect);
  const rows = Math.ceil(tiles / columns);
  const fit = Math.min((width - gap * (columns - 1)) / columns, ((height - gap * (rows - 1)) / rows) * aspect, options.cap ?? Infinity);
  return { columns, rows, tileWidth: Math.max(MIN_TILE, Math.floor(fit)) };
}

/** A measured size replaces the kept one unless it only grew, by less than 8 px both ways. */
export function nextStageSize(kept: { width: number; height: number }, measured: { width: number; height: number }): { width: number; height: number } {
  const grew = measured.width >= kept.width && measured.height >= kept.height;
  return grew && measured.width - kept.width < 8 && measured.height - kept.height < 8 ? kept : measured;
}

export function cameraColumnsFor(cameras: number, width: number): number {
  if (cameras <= 1) return 1;
  if (cameras === 2) return width < 720 ? 1 : 2;
  if (cameras <= 4) return 2;
  if (cameras <= 9) return 3;
  return cameras <= 16 ? 4 : 5;
}

export function cameraLayerFor(widthPx: number, pixelRatio: number, mobile = false): 0 | 1 | 2 {
  const pixels = widthPx * (pixelRatio > 0 ? pixelRatio : 1);
  const layer = pixels <= 360 ? 0 : pixels <= 720 ? 1 : 2;
  return mobile ? (Math.min(layer, 1) as 0 | 1) : layer;
}

export interface AvatarBasis {
  strip: boolean;
  expanded: boolean;
  tileWidth: number;
  tiles: number;
  mobile: boolean;
  dense: boolean;
}

export function stageAvatarSize({ strip, expanded, tileWidth, tiles, mobile, dense }: AvatarBasis): number {
  const basis = strip ? 84 : (tileWidth * 9) / 16;
  const cap = expanded ? (tiles <= 2 ? 128 : tiles <= 4 ? 104 : tiles <= 9 ? 76 : 56) : mobile ? 32 : dense ? 48 : 64;
  return Math.max(24, Math.min(cap, Math.floor(basis * 0.5)));
}

export function tileAvatarSize(width: number, aspect: number, reserve: number): number {
  return Math.max(24, Math.min(96, Math.floor(Math.min(width, width / aspect) * 0.45), Math.floor(width / aspect - reserve)));
}

export interface MobileFit {
  columns: number;
  tileWidth: number;
  tileHeight: number;
  aspect: number;
}

export function fitMobileGrid(tiles: number, width: number, height: number | null, gap: number, minHeight: number): MobileFit {
  const floorHeight = Math.max(120, minHeight);
  if (height === null || width >= height) {
    if (height !== null && tiles <= 3) {
      const each = Math.floor((width - gap * (tiles - 1)) / tiles);
      const tileWidth = Math.min(each, Math.floor((height * 4) / 3));
      const tileHeight = Math.floor(Math.min(height, tileWidth / 0.9));
      if (tileHeight >= floorHeight) return { columns: tiles, tileWidth, tileHeight, aspect: tileWidth / tileHeight };
    }
    const grid = fitCallGrid(tiles, width, height ?? width, { gap, aspect: 1 });
    return { columns: grid.columns, tileWidth: grid.tileWidth, tileHeight: grid.tileWidth, aspect: 1 };
  }
  const column = (n: number) => {
    const w = Math.floor((width - gap * (n - 1)) / n);
    const rows = Math.ceil(tiles / n);
    const room = (height - gap * (rows - 1)) / rows;
    return { w, room, natural: Math.floor(Math.min(room, w * (n === 1 ? 0.9 : 1.15))) };
  };
  const shape = (columns: number, w: number, h: number): MobileFit => ({ columns, tileWidth: w, tileHeight: h, aspect: w / h });
  if (tiles <= 3) {
    const one = column(1);
    return shape(1, one.w, Math.max(floorHeight, one.natural));
  }
  const two = column(2);
  const three = column(3);
  if (two.room >= floorHeight || three.w < 96) return shape(2, two.w, Math.max(floorHeight, two.natural));
  return shape(3, three.w, Math.max(Math.max(Math.floor(three.w * 0.9), minHeight), three.natural));
}

export interface OrderedPerson {
  id: string;
  name: string;
  camOn: boolean;
  sharing: boolean;
}

/** Cameras first, then sharers, then those heard before (latest first), then the rest; names, then ids. */
export function orderCallTiles<T extends OrderedPerson>(people: readonly T[], heard: ReadonlyMap<string, number>, compareNames: (a: string, b: string) => number): T[] {
  const rank = (person: T) => (person.camOn ? 0 : person.sharing ? 1 : (heard.get(person.id) ?? 0) > 0 ? 2 : 3);
  return [...people].sort((a, b) => {
    const byRank = rank(a) - rank(b);
    if (byRank !== 0) return byRank;
    if (rank(a) === 2) {
      const byRecent = (heard.get(b.id) ?? 0) - (heard.get(a.id) ?? 0);
      if (byRecent !== 0) return byRecent;
    }
    return compareNames(a.name, b.name) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);
  });
}

/** A compact card's width while some camera or screen shows, and the avatar of its cards without a camera. */
export function compactVideoCard(tiles: number): { width: number; avatar: number } {
  const width = tiles <= 3 ? 320 : tiles <= 6 ? 240 : 176;
  return { width, avatar: Math.min(80, Math.floor((width * 9) / 16 / 2)) };
}
