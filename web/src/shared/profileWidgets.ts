// The game board of a profile: a small JSON list of widgets stored as one settings string.
import { чистыйТекст } from './text';

export const PROFILE_WIDGET_TYPES = ['favorite', 'favorites', 'playing', 'wishlist'] as const;
export type ProfileWidgetType = (typeof PROFILE_WIDGET_TYPES)[number];
export interface ProfileWidget {
  type: ProfileWidgetType;
  games: { appId: string; name: string }[];
}

const APP_ID = /^(?:\d{1,10}|local:[a-z0-9._ -]{1,70})$/;

function readGame(value: unknown): { appId: string; name: string } | null {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  const { appId, name } = value as { appId?: unknown; name?: unknown };
  if (typeof appId !== 'string' || !APP_ID.test(appId)) return null;
  // The stored name must already be clean: a name the service would change is not the one shown.
  if (typeof name !== 'string' || name.trim() === '' || name.length > 80 || чистыйТекст(name) !== name) return null;
  return { appId, name };
}

/** The widgets of a profile; null when the text is not a valid board. */
export function parseProfileWidgets(text: unknown): ProfileWidget[] | null {
  if (text === undefined || text === null || text === '') return [];
  if (typeof text !== 'string' || text.length > 4096) return null;
  let list: unknown;
  try {
    list = JSON.parse(text);
  } catch {
    return null;
  }
  if (!Array.isArray(list) || list.length > 4) return null;
  const seen = new Set<string>();
  const widgets: ProfileWidget[] = [];
  for (const item of list) {
    if (item === null || typeof item !== 'object' || Array.isArray(item)) return null;
    const { type, games } = item as { type?: unknown; games?: unknown };
    if (!(PROFILE_WIDGET_TYPES as readonly unknown[]).includes(type) || seen.has(type as string)) return null;
    seen.add(type as string);
    if (!Array.isArray(games) || games.length > (type === 'favorite' ? 1 : 6)) return null;
    const read = games.map(readGame);
    if (read.some((game) => game === null)) return null;
    const ids = read.map((game) => game!.appId);
    if (new Set(ids).size !== ids.length) return null;
    widgets.push({ type: type as ProfileWidgetType, games: read as ProfileWidget['games'] });
  }
  return widgets;
}
