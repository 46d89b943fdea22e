// The source picker's decisions: tabs, stream modes and sizes, the order of a tab's sources, and
// the check of a pick against a fresh list so that a closed or changed window is never shared.
import type { NativeSourceEntry } from '../../../store/voice';

export type PickerTab = 'window' | 'screen' | 'camera';
export type StreamMode = 'игры' | 'экран' | 'свои';
export type PictureSize = 'sd' | 'hd' | 'qhd';

export const TAB_NAMES: Record<PickerTab, string> = { window: 'Приложения', screen: 'Весь экран', camera: 'Устройства' };
export const MODES: Record<StreamMode, { name: string; description: string }> = {
  'игры': { name: 'Игры', description: 'плавнее движение — 60 кадров' },
  'экран': { name: 'Демонстрация экрана', description: 'чётче текст — 30 кадров' },
  'свои': { name: 'Свои настройки', description: 'размер и плавность вручную' },
};
export const SIZES: Record<PictureSize, { name: string; description: string }> = {
  sd: { name: '720', description: '720p — легче всего для слабой сети' },
  hd: { name: '1080', description: '1080p — обычный выбор' },
  qhd: { name: '1440', description: '1440p — самое крупное, нужен широкий канал' },
};
const PRESETS: Record<Exclude<StreamMode, 'свои'>, Record<PictureSize, string>> = {
  'игры': { sd: '720p60', hd: '1080p60', qhd: '1440p60' },
  'экран': { sd: '720p30', hd: '1080p30', qhd: '1440p30' },
};

export const LAST_SOURCE_KEY = 'quoval:показ:прошлый-источник';
export const MODE_KEY = 'quoval:показ:режим';
export const THUMBNAILS_FOR = 24;
export const THUMBNAIL_SIDE = 320;
export const THUMBNAIL_EVERY_MS = 1200;
export const SEARCH_FROM = 7;

export const CHECK_FAILED = 'Не удалось переспросить систему. Попробуйте ещё раз.';
export const SOURCE_CHANGED = 'Источник изменился. Выберите его заново.';
export const WINDOW_CLOSED = 'Это окно закрылось. Выберите другое.';
export const LIST_FAILED = 'Не удалось спросить систему, что можно показать. Закройте окно и откройте снова.';

export const initialSize = (preset: string): PictureSize => (preset.startsWith('720') ? 'sd' : preset.startsWith('1440') ? 'qhd' : 'hd');

export function initialMode(stored: string | null, preset: string): StreamMode {
  if (stored === 'игры' || stored === 'экран' || stored === 'свои') return stored;
  return preset.endsWith('60') ? 'игры' : 'экран';
}

export const presetOf = (mode: StreamMode, size: PictureSize, custom: string): string => (mode === 'свои' ? custom : PRESETS[mode][size]);

/** "1080p60" is shown as "1080p · 60 к/с"; other presets as they are. */
export function presetLabel(preset: string): string {
  const match = /^(\d+)p(\d+)$/.exec(preset);
  return match ? `${match[1]}p · ${match[2]} к/с` : preset;
}

export const tabOfSource = (id: string): PickerTab => (id.startsWith('screen:') ? 'screen' : 'window');

/** A tab's sources by the search text: the last shared first, then the primary screen, else the shell's order. */
export function listTab(sources: readonly NativeSourceEntry[], tab: PickerTab, search: string, lastId: string | null): NativeSourceEntry[] {
  const needle = search.trim().toLocaleLowerCase();
  const rank = (source: NativeSourceEntry) => (source.id === lastId ? 0 : source.основной ? 1 : 2);
  return sources
    .filter((source) => source.вид === tab && (needle === '' || source.имя.toLocaleLowerCase().includes(needle)))
    .map((source, index) => ({ source, index }))
    .sort((a, b) => rank(a.source) - rank(b.source) || a.index - b.index)
    .map(({ source }) => source);
}

export function emptyText(tab: PickerTab, search: string): string {
  if (search.trim() !== '') return `Ни одно окно не подошло под «${search.trim()}».`;
  return tab === 'window' ? 'Открытых окон не нашлось. Разверните приложение и попробуйте снова.' : 'Экранов не нашлось.';
}

export const appSoundNote = (process: string | null): string =>
  `звук приложения «${process && process.trim() !== '' ? process : 'неизвестный процесс'}»: все окна и дочерние процессы этого приложения`;

export function tileLabel(source: NativeSourceEntry, last: boolean, withoutSound: boolean): string {
  let label = `${source.имя}, ${source.ширина} на ${source.высота}`;
  if (last) label += ', показывали в прошлый раз';
  if (source.вид === 'window') label += `; ${withoutSound ? 'без звука; ' : ''}${appSoundNote(source.процесс)}`;
  return label;
}

export type PickCheck = { ok: true; source: NativeSourceEntry } | { ok: false; text: string; fresh: NativeSourceEntry[] | null };

/** Compares the picked source with a fresh list: gone, changed kind or process, or the fresh record. */
export function checkPick(fresh: NativeSourceEntry[] | null, picked: NativeSourceEntry): PickCheck {
  if (fresh === null) return { ok: false, text: CHECK_FAILED, fresh: null };
  const now = fresh.find((source) => source.id === picked.id);
  if (!now) return { ok: false, text: WINDOW_CLOSED, fresh };
  if (now.вид !== picked.вид || now.pid !== picked.pid) return { ok: false, text: SOURCE_CHANGED, fresh };
  return { ok: true, source: now };
}

export function readStored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // The picker simply forgets it.
  }
}
