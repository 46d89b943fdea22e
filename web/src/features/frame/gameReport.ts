// The games the desktop shell sees running, told to the service as `presence:game`: on every
// detection (an empty list when nothing runs) and again whenever the gateway comes back.
import { isDesktopShell, listen } from '../../services/bridge/nativeBridge';
import * as store from '../../store';

export interface DetectedGame {
  exe: string;
  name: string;
}

const MAX_GAMES = 3;
const MAX_EXE = 120;
const MAX_NAME = 64;

function entryOf(value: unknown): DetectedGame | null {
  if (typeof value === 'string') {
    const name = value.trim().slice(0, MAX_NAME);
    return name ? { exe: name.toLowerCase().slice(0, MAX_EXE), name } : null;
  }
  if (!value || typeof value !== 'object') return null;
  const { exe, name } = value as { exe?: unknown; name?: unknown };
  if (typeof exe !== 'string' || typeof name !== 'string') return null;
  const cleanExe = exe.trim().toLowerCase();
  const cleanName = name.trim();
  if (!cleanExe || !cleanName || cleanExe.length > MAX_EXE) return null;
  return { exe: cleanExe, name: cleanName.slice(0, MAX_NAME) };
}

/** One entry or a list of them; at most three distinct games, in the shell's order. */
export function parseDetected(payload: unknown): DetectedGame[] {
  const games: DetectedGame[] = [];
  for (const value of Array.isArray(payload) ? payload : [payload]) {
    const game = entryOf(value);
    if (game && !games.some((known) => known.exe === game.exe)) games.push(game);
    if (games.length === MAX_GAMES) break;
  }
  return games;
}

export type DetectionSource = (onDetected: (payload: unknown) => void) => () => void;

/** The shell's "game-detected" event; outside the shell nothing is ever detected. */
export const shellDetections: DetectionSource = (onDetected) => {
  if (!isDesktopShell()) return () => undefined;
  let stopped = false;
  let unlisten: (() => void) | null = null;
  listen('game-detected', onDetected).then(
    (stop) => (stopped ? stop() : (unlisten = stop)),
    () => undefined,
  );
  return () => {
    stopped = true;
    unlisten?.();
  };
};

export function reportGame(games: DetectedGame[]): void {
  store.sendFrame({ t: 'presence:game', d: { games } });
}

export function installGameReport(source: DetectionSource = shellDetections): () => void {
  let current: DetectedGame[] | null = null;
  let wasUp = store.useApp.getState().wsUp;
  const stopSource = source((payload) => {
    current = parseDetected(payload);
    reportGame(current);
  });
  const stopGateway = store.useApp.subscribe((state) => {
    if (state.wsUp && !wasUp && current) reportGame(current);
    wasUp = state.wsUp;
  });
  return () => {
    stopSource();
    stopGateway();
  };
}
