// Game activity on this computer: which executables the shell's watcher looks for, the games it saw,
// the ones the user added, renamed or hid, and the current detection told to listeners.
import { create } from 'zustand';
import { z } from 'zod';
import { KNOWN_GAMES, type WatchedGame } from '../../shared/knownGames';
import { emit, isDesktopShell } from '../bridge/nativeBridge';
import { STORAGE_KEYS } from '../../shared/storageKeys';

export const GAME_ACTIVITY_KEY = STORAGE_KEYS.gameActivity;
const SEEN_MAX = 50;
const DETECTED_MAX = 3;
const NAME_MAX = 64;

export interface CustomGame {
  exe: string;
  name: string;
  custom: true;
}
export interface GameActivitySettings {
  enabled: boolean;
  hidden: string[];
  custom: CustomGame[];
  seen: WatchedGame[];
}
export interface DetectedGame extends WatchedGame {
  icon?: string;
}

export const exeKey = (exe: string): string => exe.trim().toLowerCase();
const exeText = z.string().transform(exeKey).pipe(z.string().min(1).max(120));
const nameText = z.string().transform((name) => name.trim()).pipe(z.string().min(1).max(NAME_MAX));
const stored = z.object({
  enabled: z.boolean().catch(true),
  hidden: z.array(exeText).catch([]),
  custom: z.array(z.object({ exe: exeText, name: nameText, custom: z.literal(true) })).catch([]),
  seen: z
    .array(z.object({ exe: exeText, name: nameText, appId: z.string().regex(/^\d{1,7}$/).optional() }))
    .transform((list) => list.slice(0, SEEN_MAX))
    .catch([]),
});
const DEFAULTS: GameActivitySettings = { enabled: true, hidden: [], custom: [], seen: [] };

function readStored(): GameActivitySettings {
  try {
    const text = localStorage.getItem(GAME_ACTIVITY_KEY);
    const parsed = stored.safeParse(text === null ? null : JSON.parse(text));
    return parsed.success ? parsed.data : { ...DEFAULTS };
  } catch {
    return { ...DEFAULTS };
  }
}

export const useGameActivity = create<GameActivitySettings>(() => readStored());

/** Custom games, then the known ones, without hidden executables; the first name of an executable wins. */
export function gameWatchList(settings: GameActivitySettings): WatchedGame[] {
  if (!settings.enabled) return [];
  const hidden = new Set(settings.hidden);
  const list: WatchedGame[] = [];
  const taken = new Set<string>();
  for (const game of [...settings.custom, ...KNOWN_GAMES] as WatchedGame[]) {
    if (hidden.has(game.exe) || taken.has(game.exe)) continue;
    taken.add(game.exe);
    list.push(game.appId ? { exe: game.exe, name: game.name, appId: game.appId } : { exe: game.exe, name: game.name });
  }
  return list;
}

function entryOf(value: unknown, watch: readonly WatchedGame[]): DetectedGame | null {
  if (typeof value === 'string') {
    const name = value.trim().slice(0, NAME_MAX);
    if (!name) return null;
    const known = watch.find((game) => game.name === name) ?? KNOWN_GAMES.find((game) => game.name === name);
    return known ? { ...known } : { exe: exeKey(name), name };
  }
  if (!value || typeof value !== 'object') return null;
  const raw = value as { exe?: unknown; name?: unknown; icon?: unknown };
  const exe = exeText.safeParse(raw.exe);
  const name = typeof raw.name === 'string' ? raw.name.trim().slice(0, NAME_MAX) : '';
  if (!exe.success || !name) return null;
  const appId = watch.find((game) => game.exe === exe.data)?.appId;
  const icon = typeof raw.icon === 'string' && raw.icon.startsWith('data:image/') ? raw.icon : undefined;
  return { exe: exe.data, name, ...(appId ? { appId } : {}), ...(icon ? { icon } : {}) };
}

/** One entry or a list; at most three distinct games; nothing while detection is off or for a hidden game. */
export function parseDetected(payload: unknown, settings: GameActivitySettings): DetectedGame[] {
  if (!settings.enabled) return [];
  const watch = gameWatchList(settings);
  const hidden = new Set(settings.hidden);
  const games: DetectedGame[] = [];
  for (const value of Array.isArray(payload) ? payload : [payload]) {
    const game = entryOf(value, watch);
    if (game && !hidden.has(game.exe) && !games.some((known) => known.exe === game.exe)) games.push(game);
    if (games.length === DETECTED_MAX) break;
  }
  return games;
}

/** The games put at the front of `seen`, one per executable, fifty at most. */
export function noteSeen(settings: GameActivitySettings, games: readonly WatchedGame[]): GameActivitySettings {
  const fresh = games.map(({ exe, name, appId }) => (appId ? { exe, name, appId } : { exe, name }));
  const rest = settings.seen.filter((game) => !fresh.some((item) => item.exe === game.exe));
  return { ...settings, seen: [...fresh, ...rest].slice(0, SEEN_MAX) };
}

let sentConfig: string | null = null;

/** Tells the watcher what to look for, when it changed or when asked again. */
export function sendGameConfig(again = false): void {
  if (!isDesktopShell()) return;
  const settings = useGameActivity.getState();
  const config = { enabled: settings.enabled, watch: gameWatchList(settings) };
  const text = JSON.stringify(config);
  if (!again && text === sentConfig) return;
  sentConfig = text;
  emit('games-set-config', config).catch(() => undefined);
}

/** Stores the settings, tells the watcher and the listeners. */
export function setGameActivity(settings: GameActivitySettings): void {
  useGameActivity.setState(settings, true);
  try {
    localStorage.setItem(GAME_ACTIVITY_KEY, JSON.stringify(settings));
  } catch {
    // The settings still hold for this run of the page.
  }
  sendGameConfig();
}

const change = (edit: (settings: GameActivitySettings) => GameActivitySettings) => setGameActivity(edit(useGameActivity.getState()));

export function toggleHidden(exe: string): void {
  const key = exeKey(exe);
  change((s) => ({ ...s, hidden: s.hidden.includes(key) ? s.hidden.filter((item) => item !== key) : [...s.hidden, key] }));
}

/** A window title cut at its first separator, else the executable's name made readable. */
export function customGameName(exe: string, title?: string): string {
  const cut = title?.split(/ [–—|:-] /)[0]?.trim().slice(0, NAME_MAX);
  if (cut) return cut;
  const base = exe.replace(/\.exe$/i, '').replace(/[_-]+/g, ' ').trim();
  return base.charAt(0).toUpperCase() + base.slice(1);
}

export function addCustomGame(exe: string, title?: string): void {
  const key = exeKey(exe);
  const game: CustomGame = { exe: key, name: customGameName(key, title), custom: true };
  change((s) => ({ ...s, custom: [game, ...s.custom.filter((item) => item.exe !== key)], hidden: s.hidden.filter((item) => item !== key) }));
}

export function renameGame(exe: string, name: string): void {
  const key = exeKey(exe);
  const clean = name.trim().slice(0, NAME_MAX);
  if (!clean) return;
  change((s) => ({
    ...s,
    custom: [{ exe: key, name: clean, custom: true as const }, ...s.custom.filter((item) => item.exe !== key)],
    seen: s.seen.map((game) => (game.exe === key ? { ...game, name: clean } : game)),
  }));
}

export function removeCustomGame(exe: string): void {
  const key = exeKey(exe);
  change((s) => ({ ...s, custom: s.custom.filter((item) => item.exe !== key), seen: s.seen.filter((item) => item.exe !== key), hidden: s.hidden.filter((item) => item !== key) }));
}

// eslint-disable-next-line no-control-regex -- executable names refuse control characters
const FORBIDDEN = /[<>:"|?*\u0000-\u001f\u007f]/;

/** A typed executable name: its last path component, ".exe" added, lower-cased; null when it cannot be one. */
export function normaliseExeInput(text: string): string | null {
  const unquoted = text.trim().replace(/^["']+|["']+$/g, '').trim();
  let name = unquoted.split(/[\\/]/).pop()?.trim() ?? '';
  if (!/\.exe$/i.test(name)) {
    if (/\.[A-Za-z0-9]{1,4}$/.test(name)) return null;
    name += '.exe';
  }
  if (name.length > NAME_MAX || name.toLowerCase() === '.exe' || FORBIDDEN.test(name)) return null;
  return name.toLowerCase();
}
