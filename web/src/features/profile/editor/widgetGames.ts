// The game board as the editor changes it: the widgets' titles and limits, games picked into them,
// and the candidates a picker offers, each with a stable id (a Steam id, else one made of its name).
import { KNOWN_GAMES } from '../../../shared/knownGames';
import { PROFILE_WIDGET_TYPES, type ProfileWidget, type ProfileWidgetType } from '../../../shared/profileWidgets';
import { чистыйТекст } from '../../../shared/text';

export const WIDGET_TITLES: Readonly<Record<ProfileWidgetType, string>> = {
  favorite: 'Любимая игра',
  favorites: 'Мои любимые игры',
  playing: 'Текущие игры',
  wishlist: 'Хочу поиграть',
};
export const widgetLimit = (type: ProfileWidgetType): number => (type === 'favorite' ? 1 : 6);
export const BOARD_MAX = PROFILE_WIDGET_TYPES.length;

export type Game = ProfileWidget['games'][number];
export interface GameCandidate extends Game {
  own: boolean;
}

/** 32-bit FNV-1a over the UTF-16 code units of the lower-cased name, in base 36. */
export function localGameId(name: string): string {
  let hash = 2166136261;
  for (const unit of name.toLowerCase()) for (let index = 0; index < unit.length; index += 1) hash = Math.imul(hash ^ unit.charCodeAt(index), 16777619) >>> 0;
  return `local:widget-${hash.toString(36)}`;
}

export const cleanGameName = (name: string): string => чистыйТекст(name).trim().slice(0, 80);

const STEAM_ID = /^\d{1,10}$/;

/** Own games first (marked), then the catalogue; empty names and repeats left out. */
export function gameCandidates(own: readonly { name: string; appId?: string }[], catalogue: readonly { name: string; appId?: string }[] = KNOWN_GAMES): GameCandidate[] {
  const catalogueIds = new Map(catalogue.filter((game) => game.appId).map((game) => [game.name.toLowerCase(), game.appId!]));
  const names = new Set<string>();
  const ids = new Set<string>();
  const result: GameCandidate[] = [];
  const add = (game: { name: string; appId?: string }, mine: boolean) => {
    const name = cleanGameName(game.name);
    if (name === '' || names.has(name.toLowerCase())) return;
    const given = game.appId ?? catalogueIds.get(name.toLowerCase());
    const appId = given && STEAM_ID.test(given) ? given : localGameId(name);
    if (ids.has(appId)) return;
    names.add(name.toLowerCase());
    ids.add(appId);
    result.push({ appId, name, own: mine });
  };
  for (const game of own) add(game, true);
  for (const game of catalogue) add(game, false);
  return result;
}

/** The widget with a game picked: the one favourite replaced, or appended (an equal id moved last), at most six. */
export function withGame(widget: ProfileWidget, game: Game): ProfileWidget {
  if (widget.type === 'favorite') return { ...widget, games: [game] };
  return { ...widget, games: [...widget.games.filter((one) => one.appId !== game.appId), game].slice(-widgetLimit(widget.type)) };
}

export const boardText = (widgets: readonly ProfileWidget[]): string => (widgets.length === 0 ? '' : JSON.stringify(widgets));

export function moved<T>(list: readonly T[], index: number, by: -1 | 1): T[] {
  const target = index + by;
  if (target < 0 || target >= list.length) return [...list];
  const next = [...list];
  [next[index], next[target]] = [next[target], next[index]];
  return next;
}
