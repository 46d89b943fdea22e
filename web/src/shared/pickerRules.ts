// The voice invite picker's rules: where it opens, whom it lists and in what order, and what a
// search finds.

const EDGE = 8;
const MAX_WIDTH = 360;
const MAX_HEIGHT = 440;
const LOWEST_ROOM = 192;

export interface PickerPlace {
  left: number;
  width: number;
  top?: number;
  bottom?: number;
  maxHeight: number;
}

/** Above its button (growing upward) or below a point, always inside the window. */
export function pickerPlace(x: number, y: number, aboveButton: boolean, viewport: { width: number; height: number }): PickerPlace {
  const width = Math.min(MAX_WIDTH, viewport.width - 2 * EDGE);
  const left = Math.max(EDGE, Math.min(x, viewport.width - width - EDGE));
  if (aboveButton) {
    const bottom = Math.max(EDGE, Math.min(viewport.height - LOWEST_ROOM, viewport.height - y + EDGE));
    return { left, width, bottom, maxHeight: Math.min(MAX_HEIGHT, viewport.height - bottom - EDGE) };
  }
  const top = Math.max(EDGE, Math.min(y, viewport.height - LOWEST_ROOM));
  return { left, width, top, maxHeight: Math.min(MAX_HEIGHT, viewport.height - top - EDGE) };
}

export const SEARCH_FROM = 8;

/** A case-blind match of the shown name or, when given, the account name. */
export function matches(query: string, name: string, account?: string): boolean {
  const needle = query.trim().toLocaleLowerCase('ru');
  if (needle === '') return true;
  return name.toLocaleLowerCase('ru').includes(needle) || (account?.toLocaleLowerCase('ru').includes(needle) ?? false);
}

export interface InviteTarget {
  kind: 'person' | 'group';
  id: string;
  name: string;
  account?: string;
  avatar: string | null;
  frame?: string | null;
  /** The conversation the target is known from, for its activity order. */
  activityAt: number;
  count?: number;
  /** Listed under conversations and taking invitations only from friends. */
  friendsOnly?: boolean;
}

export const byActivity = (a: InviteTarget, b: InviteTarget): number => b.activityAt - a.activityAt || a.name.localeCompare(b.name, 'ru');

export function participantWord(count: number): string {
  const tens = count % 100;
  const ones = count % 10;
  if (ones === 1 && tens !== 11) return `${count} участник`;
  if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) return `${count} участника`;
  return `${count} участников`;
}
