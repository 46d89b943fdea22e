// What the activity tab says a person is doing: the games now running (never while offline), the
// voice room they sit in that the viewer can see, and the games played lately that are not running.
import { gameInfo, однаИЖеИгра, type GameInfo } from '../../../shared/games';
import { склонение } from '../../../shared/text';
import type { Profile } from './profileAnswer';

const FACES = 6;
const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

export type RecentGame = NonNullable<Profile['recentGames']>[number];

interface Seat {
  id: string;
  name: string;
  avatar?: string | null;
}

export interface RoomCard {
  channelId: string;
  name: string | null;
  faces: Seat[];
  more: number;
  viewerHere: boolean;
  guildId: string | null;
  guildName: string | null;
}

/** The games of a presence activity, or none while the person is offline. */
export function currentGames(activity: Record<string, unknown> | undefined, offline: boolean): GameInfo[] {
  if (offline || !activity) return [];
  const listed = Array.isArray(activity.games) ? activity.games : activity.game !== undefined && activity.game !== null ? [activity.game] : [];
  return listed.flatMap((game) => {
    const parsed = gameInfo.safeParse(game);
    return parsed.success ? [parsed.data] : [];
  });
}

/** Recent games that are not running now. */
export const recentNotRunning = (recent: readonly RecentGame[], running: readonly GameInfo[]): RecentGame[] =>
  recent.filter((game) => !running.some((now) => now.appId === game.appId || однаИЖеИгра(now, game)));

/** "Ещё N занятие/занятия/занятий" under the popover's first game. */
export const moreActivities = (count: number): string => `Ещё ${count} ${склонение(count, ['занятие', 'занятия', 'занятий'])}`;

/** The line under a recent game: its playtime over two weeks when known (minutes), else how long ago it ran. */
export function recentLine(game: RecentGame, now: number): string | null {
  if (game.playtime2Weeks !== undefined && game.playtime2Weeks > 0) {
    const hours = Math.round(game.playtime2Weeks / 6) / 10;
    return hours >= 1 ? `${String(hours).replace('.', ',')} ч за две недели` : `${Math.round(game.playtime2Weeks)} мин за две недели`;
  }
  if (game.at === undefined || !Number.isFinite(game.at)) return null;
  const ago = Math.max(0, now - game.at);
  if (ago < HOUR) return 'Только что';
  if (ago < DAY) {
    const hours = Math.floor(ago / HOUR);
    return `${hours} ${склонение(hours, ['час', 'часа', 'часов'])} назад`;
  }
  const days = Math.floor(ago / DAY);
  return `${days} ${склонение(days, ['день', 'дня', 'дней'])} назад`;
}

/** A store game's page, for games the store numbers. */
export const storePage = (appId: string): string | null => (/^\d{1,10}$/.test(appId) ? `https://store.steampowered.com/app/${appId}` : null);

/** The voice room the person sits in among the rooms the viewer can see, with up to six faces. */
export function roomOf(
  personId: string,
  viewerRoom: string | null,
  voiceStates: Record<string, readonly Seat[]>,
  voiceNames: Record<string, string>,
  channelGuild: Record<string, string>,
  guilds: readonly { id: string; name: string }[],
): RoomCard | null {
  const found = Object.entries(voiceStates).find(([, seats]) => seats.some((seat) => seat.id === personId));
  if (!found) return null;
  const [channelId, seats] = found;
  const guildId = channelGuild[channelId] ?? null;
  return {
    channelId,
    name: voiceNames[channelId] ?? null,
    faces: seats.slice(0, FACES),
    more: Math.max(0, seats.length - FACES),
    viewerHere: viewerRoom === channelId,
    guildId,
    guildName: guildId ? (guilds.find((guild) => guild.id === guildId)?.name ?? null) : null,
  };
}
