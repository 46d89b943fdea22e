// What the voice bar says: the call's state line, the noise-suppression switch, the short microphone
// path plate and the region fallback notice.
import { z } from 'zod';
import { VOICE_REGION_LABELS } from '../../shared/wire/voice';
import { denoiseOn, processesMic, type Denoiser, type MicSettings, type QualityLevel } from '../../store/voice';

export interface LineInput {
  connecting: boolean;
  reconnecting: boolean;
  quality: QualityLevel;
  transport: string | null;
}

export type VoicePath = 'обход' | 'через сервер' | 'прямо' | null;

export function pathOf(transport: string | null): VoicePath {
  if (!transport) return null;
  if (transport.includes('/') && !transport.endsWith('/udp')) return 'обход';
  if (transport.startsWith('relay') && transport.endsWith('/udp')) return 'через сервер';
  return 'прямо';
}

export function stateLine({ connecting, reconnecting, quality, transport }: LineInput): string {
  if (reconnecting) return 'Переподключение…';
  if (connecting) return 'Подключение…';
  if (quality === 'lost') return 'Связь потеряна';
  if (quality === 'poor') return 'Слабое соединение';
  const path = pathOf(transport);
  if (path === 'обход') return 'Голос идёт в обход';
  if (path === 'через сервер') return 'Голос через сервер';
  return 'Голос подключён';
}

const LEVEL_NAMES: Record<QualityLevel, string> = { excellent: 'great', good: 'good', unknown: 'measuring', poor: 'poor', lost: 'poor' };
/** The quality's name as the marks carry it in `data-q`. */
export const levelName = (level: QualityLevel): string => LEVEL_NAMES[level];
export const barQuality = ({ connecting, reconnecting, quality }: LineInput): string => (reconnecting ? 'poor' : connecting ? 'wait' : levelName(quality));

const ENGINE_NAMES: Record<string, string> = { rnnoise: 'RNNoise', deepfilter: 'DeepFilterNet' };

/** The engine's name, with what runs instead when the engine differs from the choice. */
export function engineName(chosen: Denoiser, running: string | null): string {
  const wanted = ENGINE_NAMES[chosen] ?? chosen;
  const actual = running && ENGINE_NAMES[running];
  return actual && running !== chosen ? `${actual} вместо ${wanted}` : wanted;
}

export function denoiseLabel(denoiser: Denoiser, running: string | null): string {
  if (denoiseOn(denoiser)) return `Шумодав включён: наш (${engineName(denoiser, running)})`;
  return denoiser === 'browser' ? 'Шумодав выключен — работает подавление браузера' : 'Шумодав выключен — обработки нет';
}

export type ShortPathState = 'on' | 'idle' | 'off' | null;

/** null: no plate (no box path here, or nothing processes the microphone). */
export function shortPathState(settings: MicSettings & { shortMicPath: boolean; micPath: string }, boxPossible: boolean): ShortPathState {
  if (!boxPossible || !processesMic(settings)) return null;
  if (!settings.shortMicPath) return 'off';
  return settings.micPath === 'box' ? 'on' : 'idle';
}

export const SHORT_PATH_LABELS: Record<Exclude<ShortPathState, null>, string> = {
  on: 'Короткий путь микрофона включён',
  idle: 'Короткий путь микрофона выбран, но сейчас не применяется',
  off: 'Включить короткий путь микрофона',
};

const connectionSchema = z.object({ region: z.string(), generation: z.string(), revision: z.string() });
export const regionReplySchema = z.object({ reason: z.string().optional(), current: connectionSchema.nullish() });
export type RegionConnection = z.infer<typeof connectionSchema>;

/** The fallback notice for a reply about this very connection; a reply of another generation says nothing. */
export function regionFallbackText(reply: unknown, connection: RegionConnection): string | null {
  const parsed = regionReplySchema.safeParse(reply);
  if (!parsed.success || parsed.data.reason !== 'manual-unavailable' || !parsed.data.current) return null;
  const current = parsed.data.current;
  if (current.region !== connection.region || current.generation !== connection.generation || current.revision !== connection.revision) return null;
  return `Выбранный регион недоступен — используется запасной регион: ${VOICE_REGION_LABELS[current.region] ?? current.region}. Можно продолжать разговор.`;
}

/** "hh:mm:ss", or "mm:ss" under an hour, and the words for screen readers. */
export function callDuration(ms: number): { shown: string; spoken: string } {
  const seconds = Math.floor(Math.max(0, ms) / 1000);
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor(seconds / 60) % 60;
  const pad = (value: number) => String(value).padStart(2, '0');
  const shown = hours > 0 ? `${hours}:${pad(minutes)}:${pad(seconds % 60)}` : `${pad(minutes)}:${pad(seconds % 60)}`;
  const spoken = seconds < 60 ? 'в голосе меньше минуты' : hours > 0 ? `в голосе уже ${hours} ч.` : `в голосе уже ${Math.floor(seconds / 60)} мин.`;
  return { shown, spoken };
}

const NAMED_VIEWERS = 6;

/** "А, Б" or, past six, the first six and " и ещё " the rest. */
export const viewerNames = (names: readonly string[]): string =>
  names.length > NAMED_VIEWERS ? `${names.slice(0, NAMED_VIEWERS).join(', ')} и ещё ${names.length - NAMED_VIEWERS}` : names.join(', ');

/** The viewers mark's words: who watches a share, the user's own or another's. */
export function viewersWords(names: readonly string[], own: boolean): { label: string; tip: string } {
  const listed = viewerNames(names);
  return { label: `Смотрят ${own ? 'вашу ' : ''}демонстрацию: ${names.length}${listed ? ` — ${listed}` : ''}`, tip: `Смотрят: ${listed}` };
}
