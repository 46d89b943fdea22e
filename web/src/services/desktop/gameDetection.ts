// The watcher's current detection: the games running now, with the icon addresses known for them,
// and the list of running programs the add dialog offers.
import { create } from 'zustand';
import { askShell } from '../bridge/shellAnswer';
import { useSession } from '../session/useSession';
import { gameWatchList, noteSeen, parseDetected, setGameActivity, useGameActivity, type DetectedGame } from './gameActivity';
import { cacheIcon, uploadIcon, useGameIcons } from './gameIcons';
import type { WatchedGame } from '../../shared/knownGames';

export interface RunningGame extends WatchedGame {
  icon?: string;
}
export const useDetectedGames = create<{ games: RunningGame[] }>(() => ({ games: [] }));

const withIcons = (games: readonly DetectedGame[]): RunningGame[] => {
  const urls = useGameIcons.getState().urls;
  return games.map(({ exe, name, appId }) => ({ exe, name, ...(appId ? { appId } : {}), ...(urls[exe] ? { icon: urls[exe] } : {}) }));
};

/** Takes one `game-detected` payload; gives the games to report (an empty list when nothing runs). */
export function takeDetection(payload: unknown, upload = uploadIcon): WatchedGame[] {
  const settings = useGameActivity.getState();
  const games = parseDetected(payload, settings);
  for (const game of games) if (game.icon) cacheIcon(game.exe, game.icon);
  if (games.length > 0) setGameActivity(noteSeen(settings, games));
  const shown = withIcons(games);
  useDetectedGames.setState({ games: shown });
  for (const game of games) {
    if (game.appId || useGameIcons.getState().urls[game.exe]) continue;
    void upload(game.exe).then((stored) => {
      if (stored && useDetectedGames.getState().games === shown) useDetectedGames.setState({ games: withIcons(games) });
    });
  }
  return games.map(({ exe, name, appId }) => (appId ? { exe, name, appId } : { exe, name }));
}

export interface RunningProgram {
  exe: string;
  title: string;
  icon?: string;
}

function readRunning(payload: unknown): RunningProgram[] | undefined {
  if (!Array.isArray(payload)) return undefined;
  return payload.flatMap((item: unknown) => {
    const { exe, title, icon } = (item ?? {}) as Record<string, unknown>;
    if (typeof exe !== 'string' || !exe.trim() || typeof title !== 'string') return [];
    return [{ exe: exe.trim().toLowerCase().slice(0, 120), title: title.trim().slice(0, 200), ...(typeof icon === 'string' ? { icon } : {}) }];
  });
}

/** The programs the watcher sees running; an empty list after 3 s or when the account changed meanwhile. */
export async function listRunning(): Promise<RunningProgram[]> {
  const account = () => useSession.getState().user?.steamId64 ?? null;
  const asked = account();
  const list = await askShell('games-running', { event: 'games-list-running' }, readRunning, [], 3000);
  return account() === asked ? list : [];
}

/** Brings the running games up to date from the watcher's list, as the games page opens. */
export async function refreshRunning(): Promise<void> {
  const programs = await listRunning();
  const watch = gameWatchList(useGameActivity.getState());
  const games = programs.flatMap((program) => watch.filter((game) => game.exe === program.exe)).slice(0, 3);
  useDetectedGames.setState({ games: withIcons(games) });
}
