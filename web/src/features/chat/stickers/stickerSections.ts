// What the sticker picker lists: recent stickers, the open server's, other servers' for those who may
// send them, and the open server's frozen ones last, filtered by the search.
import { stickerFits } from '../../../store';
import type { GuildSticker } from '../../../shared/wire/bots';

export const FROZEN_TITLE = 'Заморожено — вернётся с бустом';

export interface StickerSection {
  id: string;
  title: string;
  icon?: string | null;
  frozen?: true;
  stickers: GuildSticker[];
}

export interface StickerSources {
  guild: { id: string; name: string; icon?: string | null; stickers: GuildSticker[] } | null;
  /** Other servers' libraries, when the user may send them here. */
  others: { guildId: string; guildName: string; icon: string | null; stickers: GuildSticker[] }[];
  recent: string[];
}

export function stickerSections({ guild, others, recent }: StickerSources, query: string): StickerSection[] {
  const searching = query.trim() !== '';
  const fits = (sticker: GuildSticker) => !searching || stickerFits(sticker, query);
  const foreign = others.filter((entry) => entry.guildId !== guild?.id);
  const pickable = new Map<string, GuildSticker>();
  for (const sticker of [...(guild?.stickers ?? []), ...foreign.flatMap((entry) => entry.stickers)]) if (!sticker.frozen) pickable.set(sticker.id, sticker);

  const sections: StickerSection[] = [];
  if (!searching) {
    const recents = recent.map((id) => pickable.get(id)).filter((sticker): sticker is GuildSticker => !!sticker);
    if (recents.length > 0) sections.push({ id: 'недавние', title: 'Недавние', stickers: recents });
  }
  if (guild) {
    const own = guild.stickers.filter((sticker) => !sticker.frozen && fits(sticker));
    if (own.length > 0) sections.push({ id: `сервер:${guild.id}`, title: guild.name, icon: guild.icon ?? null, stickers: own });
  }
  for (const entry of foreign) {
    const stickers = entry.stickers.filter((sticker) => !sticker.frozen && fits(sticker));
    if (stickers.length > 0) sections.push({ id: `сервер:${entry.guildId}`, title: entry.guildName, icon: entry.icon, stickers });
  }
  const frozen = guild?.stickers.filter((sticker) => sticker.frozen && fits(sticker)) ?? [];
  if (frozen.length > 0) sections.push({ id: 'заморожено', title: FROZEN_TITLE, frozen: true, stickers: frozen });
  return sections;
}

/** What Enter in the search picks: the first result that is not frozen. */
export const firstPickable = (sections: StickerSection[]): GuildSticker | null => sections.find((section) => !section.frozen)?.stickers[0] ?? null;

/** The cell a grid key moves to among the cells' rectangles, or -1 for the search field, or null. */
export function stepInGrid(cells: readonly DOMRectReadOnly[], from: number, key: string): number | null {
  if (cells.length === 0) return null;
  if (key === 'ArrowRight') return Math.min(cells.length - 1, from + 1);
  if (key === 'ArrowLeft') return Math.max(0, from - 1);
  if (key === 'Home') return 0;
  if (key === 'End') return cells.length - 1;
  if (key !== 'ArrowUp' && key !== 'ArrowDown') return null;
  const here = cells[from];
  const down = key === 'ArrowDown';
  let best: number | null = null;
  let bestGap = Infinity;
  let bestOffset = Infinity;
  cells.forEach((cell, index) => {
    const gap = down ? cell.top - here.bottom : here.top - cell.bottom;
    if (gap < -here.height / 2) return;
    const offset = Math.abs(cell.left + cell.width / 2 - (here.left + here.width / 2));
    if (gap < bestGap - 0.5 || (Math.abs(gap - bestGap) <= 0.5 && offset < bestOffset)) {
      best = index;
      bestGap = gap;
      bestOffset = offset;
    }
  });
  if (best === null) return down ? from : -1;
  return best;
}
