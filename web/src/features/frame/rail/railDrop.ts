// Where a rail drag would land: the item under the pointer, whether holding there would make a folder,
// and the rail that a drop gives. Pure, so the rules can be checked without a page.
import type { GuildRail, RailFolder } from '../../../shared/wire/guildRail';
import { RAIL_FOLDER_LIMIT } from '../../../shared/wire/guildRail';
import * as store from '../../../store';

export interface MeasuredItem {
  key: string;
  top: number;
  height: number;
  /** The folder this server sits in, when it does. */
  folderId: string | null;
}

export type DropTarget = { kind: 'none' } | { kind: 'place'; key: string; side: 'before' | 'after' } | { kind: 'combine'; key: string };

const folderOf = (rail: GuildRail, guildId: string): RailFolder | undefined => store.folderForGuild(rail, guildId);
const idOf = (key: string) => key.slice(key.indexOf(':') + 1);

/** A server may be combined with a server or folder outside its own folder, unless that folder is full. */
export function combinable(rail: GuildRail, dragged: string, target: MeasuredItem): boolean {
  if (!dragged.startsWith('guild:') || target.key === dragged) return false;
  const own = folderOf(rail, idOf(dragged))?.id ?? null;
  if (target.key.startsWith('folder:')) {
    const folder = rail.find((node): node is RailFolder => node.kind === 'folder' && node.id === idOf(target.key));
    return !!folder && folder.id !== own && folder.guildIds.length < RAIL_FOLDER_LIMIT;
  }
  return target.folderId === null || target.folderId !== own;
}

/**
 * The item under the pointer and the zone it is in. `skip` holds the dragged range; a dragged folder
 * only lands among top-level nodes.
 */
export function hitTest(items: readonly MeasuredItem[], y: number, dragged: string, skip: ReadonlySet<string>, rail: GuildRail): { target: DropTarget; combineAt: string | null } {
  const candidates = items.filter((item) => !skip.has(item.key) && (dragged.startsWith('guild:') || item.folderId === null));
  if (candidates.length === 0) return { target: { kind: 'none' }, combineAt: null };
  const top = candidates.filter((item) => item.folderId === null);
  if (y < candidates[0].top) return { target: { kind: 'place', key: top[0].key, side: 'before' }, combineAt: null };
  const last = candidates[candidates.length - 1];
  if (y >= last.top + last.height) return { target: { kind: 'place', key: top[top.length - 1].key, side: 'after' }, combineAt: null };
  // Between two items (in the gap) counts as the nearer one.
  let item = candidates[0];
  for (const candidate of candidates) if (candidate.top <= y) item = candidate;
  const share = (y - item.top) / item.height;
  const canCombine = combinable(rail, dragged, item);
  if (canCombine && share >= 0.25 && share <= 0.75) return { target: { kind: 'place', key: item.key, side: share < 0.5 ? 'before' : 'after' }, combineAt: item.key };
  const side = share < (canCombine ? 0.25 : 0.5) ? 'before' : 'after';
  return { target: { kind: 'place', key: item.key, side }, combineAt: null };
}

/** The rail after a drop, or null when the drop leaves everything where it is. */
export function railAfterDrop(rail: GuildRail, dragged: string, target: DropTarget, newFolderId: () => string): GuildRail | null {
  if (target.kind === 'none' || target.key === dragged) return null;
  let next: GuildRail;
  if (target.kind === 'combine') next = store.combineGuildRail(rail, dragged, target.key, newFolderId());
  else if (dragged.startsWith('guild:') && target.key.startsWith('folder:')) {
    const guildId = idOf(dragged);
    const folder = rail.find((node): node is RailFolder => node.kind === 'folder' && node.id === idOf(target.key));
    if (folder && folder.guildIds.length === 1 && folder.guildIds[0] === guildId) next = store.detachRailGuild(rail, guildId);
    else if (folder && target.side === 'after' && !folder.collapsed && folder.guildIds[0] !== guildId) {
      // Just under an open folder's head: into the folder, at its top.
      next = store.reorderGuildRail(rail, dragged, `guild:${folder.guildIds[0]}`, 'before');
    } else next = store.reorderGuildRail(rail, dragged, target.key, target.side);
  } else next = store.reorderGuildRail(rail, dragged, target.key, target.side);
  return JSON.stringify(next) === JSON.stringify(rail) ? null : next;
}
