// Game icons: the pictures the watcher sent, the addresses of those uploaded to the service, and
// each upload's state, which the games page shows as the reason a game has no icon yet.
import { create } from 'zustand';
import { запрос } from '../api/apiClient';
import { captureSessionOwner } from '../session/useSession';
import { STORAGE_KEYS } from '../../shared/storageKeys';

export const ICONS_KEY = STORAGE_KEYS.gameIcons;
export const ICON_URLS_KEY = STORAGE_KEYS.gameIconUrls;
const CACHE_MAX = 40;
const RETRY_MS = [5_000, 20_000, 60_000, 300_000];
const IMAGE_STORE = /^\/m\/[0-9a-f]{32}\.webp$/;
// Only raster pictures a canvas can read back; a drawing such as SVG never becomes an icon.
const ACCEPTED = /^data:image\/(png|jpeg|webp);base64,[A-Za-z0-9+/]+={0,2}$/;

export const isAcceptedIcon = (value: unknown): value is string => typeof value === 'string' && ACCEPTED.test(value);

function readMap(key: string): Record<string, string> {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(key) ?? '{}');
    if (!value || typeof value !== 'object' || Array.isArray(value)) return {};
    return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, string] => typeof entry[1] === 'string'));
  } catch {
    return {};
  }
}

function writeMap(key: string, map: Record<string, string>) {
  try {
    localStorage.setItem(key, JSON.stringify(map));
  } catch {
    // The map still holds for this run of the page.
  }
}

/** Newest last; the oldest entries go once the map passes its limit. */
function putEntry(map: Record<string, string>, exe: string, value: string): Record<string, string> {
  const entries = Object.entries(map).filter(([key]) => key !== exe);
  entries.push([exe, value]);
  return Object.fromEntries(entries.slice(-CACHE_MAX));
}

interface IconState {
  images: Record<string, string>;
  urls: Record<string, string>;
  states: Record<string, string>;
}
export const useGameIcons = create<IconState>(() => ({ images: readMap(ICONS_KEY), urls: readMap(ICON_URLS_KEY), states: {} }));

const attempts = new Map<string, { image: string; count: number; at: number }>();

export function cacheIcon(exe: string, image: string): void {
  if (!isAcceptedIcon(image) || useGameIcons.getState().images[exe] === image) return;
  const images = putEntry(useGameIcons.getState().images, exe, image);
  useGameIcons.setState({ images });
  writeMap(ICONS_KEY, images);
}

/** Why a game has no icon, or null when it has one or nothing was tried. */
export function iconReason(exe: string): string | null {
  const { urls, images, states } = useGameIcons.getState();
  if (urls[exe]) return null;
  return states[exe] ?? (images[exe] ? null : 'окно ещё не отдало значок');
}

const setIconState = (exe: string, text: string) => useGameIcons.setState((state) => ({ states: { ...state.states, [exe]: text } }));

/** Draws the picture on a canvas and takes it back as PNG; null when it does not decode. */
export async function reencodeToPng(dataUrl: string): Promise<Blob | null> {
  try {
    const source = await (await fetch(dataUrl)).blob();
    const bitmap = await createImageBitmap(source);
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    canvas.getContext('2d')?.drawImage(bitmap, 0, 0);
    bitmap.close();
    return await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  } catch {
    return null;
  }
}

/** Uploads the cached picture of a game when its retry time has come; true when an address was stored. */
export async function uploadIcon(exe: string, now = Date.now(), encode = reencodeToPng): Promise<boolean> {
  const image = useGameIcons.getState().images[exe];
  if (!image) {
    setIconState(exe, 'окно ещё не отдало значок');
    return false;
  }
  const previous = attempts.get(exe);
  const tried = previous?.image === image ? previous : { image, count: 0, at: 0 };
  if (tried.count > 0 && now - tried.at < RETRY_MS[Math.min(tried.count, RETRY_MS.length) - 1]) return false;
  attempts.set(exe, { image, count: tried.count + 1, at: now });
  const stillCurrent = captureSessionOwner();
  setIconState(exe, 'загрузка идёт');
  const png = await encode(image);
  if (!png) {
    setIconState(exe, 'наш ввоз отказал (400)');
    return false;
  }
  const form = new FormData();
  form.append('file', new File([png], `${exe}.png`, { type: 'image/png' }));
  const outcome = await запрос('/api/upload?для=витрина', { method: 'POST', body: form });
  if (!stillCurrent()) return false;
  if (!outcome.ok) {
    setIconState(exe, outcome.status === 0 ? 'нет связи — попробуем ещё раз' : `наш ввоз отказал (${outcome.status})`);
    return false;
  }
  const answer = (await outcome.json().catch(() => null)) as { url?: unknown } | null;
  if (typeof answer?.url !== 'string' || !IMAGE_STORE.test(answer.url)) {
    setIconState(exe, 'ввоз ответил адресом не того вида');
    return false;
  }
  if (!stillCurrent()) return false;
  const urls = putEntry(useGameIcons.getState().urls, exe, answer.url);
  useGameIcons.setState((state) => ({ urls, states: Object.fromEntries(Object.entries(state.states).filter(([key]) => key !== exe)) }));
  writeMap(ICON_URLS_KEY, urls);
  return true;
}
