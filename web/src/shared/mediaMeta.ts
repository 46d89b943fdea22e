// A media file's duration, size and poster frame, read in a hidden muted element before the file is
// uploaded. Everything it creates is released on every path.
import { медиаПоИмени } from './attachments';

export interface MediaMeta {
  duration?: number;
  width?: number;
  height?: number;
  /** The poster picture: WebP, or JPEG where the engine makes no WebP. */
  кадр?: Blob;
}

const NUDGE_AFTER_MS = 1500;
const DURATION_WAIT_MS = 1500;
const SEEK_WAIT_MS = 1500;
const LONGEST_S = 86_400;
const POSTER_SIDE = 960;
const SAMPLE = 16;
const DARK = 12;

function once(element: HTMLMediaElement, events: string[], limitMs: number): Promise<string | null> {
  return new Promise((resolve) => {
    const done = (name: string | null) => {
      clearTimeout(timer);
      for (const event of events) element.removeEventListener(event, handlers[event]);
      resolve(name);
    };
    const handlers: Record<string, () => void> = Object.fromEntries(events.map((event) => [event, () => done(event)]));
    for (const event of events) element.addEventListener(event, handlers[event]);
    const timer = setTimeout(() => done(null), limitMs);
  });
}

const usable = (seconds: number) => Number.isFinite(seconds) && seconds > 0 && seconds <= LONGEST_S;

async function durationOf(element: HTMLMediaElement): Promise<number | undefined> {
  if (element.duration === Infinity) {
    // Some recordings only learn their length once the end was sought.
    element.currentTime = 1e101;
    await once(element, ['durationchange'], DURATION_WAIT_MS);
    element.currentTime = 0;
  }
  return usable(element.duration) ? Math.round(element.duration * 10) / 10 : undefined;
}

function luminance(video: HTMLVideoElement): number {
  const canvas = document.createElement('canvas');
  canvas.width = SAMPLE;
  canvas.height = SAMPLE;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) return 0;
  context.drawImage(video, 0, 0, SAMPLE, SAMPLE);
  const { data } = context.getImageData(0, 0, SAMPLE, SAMPLE);
  let sum = 0;
  for (let at = 0; at < data.length; at += 4) sum += 0.2126 * data[at] + 0.7152 * data[at + 1] + 0.0722 * data[at + 2];
  return sum / (SAMPLE * SAMPLE);
}

const toBlob = (canvas: HTMLCanvasElement, type: string, quality: number) =>
  new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, type, quality));

async function posterOf(video: HTMLVideoElement, duration: number | undefined, alive: () => boolean): Promise<Blob | undefined> {
  const times = duration ? [Math.min(1, duration * 0.1), duration * 0.33] : [0];
  let chosen = false;
  for (const [index, time] of times.entries()) {
    if (!alive()) return undefined;
    video.currentTime = time;
    await once(video, ['seeked'], SEEK_WAIT_MS);
    // A dark first candidate is usually a fade-in: the next one is tried.
    if (luminance(video) >= DARK || index === times.length - 1) {
      chosen = true;
      break;
    }
  }
  if (!chosen || !video.videoWidth || !video.videoHeight) return undefined;
  const scale = Math.min(1, POSTER_SIDE / Math.max(video.videoWidth, video.videoHeight));
  const canvas = document.createElement('canvas');
  canvas.width = Math.round(video.videoWidth * scale);
  canvas.height = Math.round(video.videoHeight * scale);
  canvas.getContext('2d')?.drawImage(video, 0, 0, canvas.width, canvas.height);
  const webp = await toBlob(canvas, 'image/webp', 0.82);
  if (webp?.type === 'image/webp') return webp;
  return (await toBlob(canvas, 'image/jpeg', 0.85)) ?? undefined;
}

async function read(element: HTMLMediaElement, video: boolean, limitMs: number, alive: () => boolean): Promise<MediaMeta | null> {
  const nudge = setTimeout(() => {
    void element.play()?.then(() => element.pause(), () => undefined);
  }, NUDGE_AFTER_MS);
  const loaded = await once(element, ['loadedmetadata', 'error'], limitMs);
  clearTimeout(nudge);
  if (loaded !== 'loadedmetadata' || !alive()) return null;
  const duration = await durationOf(element);
  if (!video) return duration === undefined ? {} : { duration };
  const player = element as HTMLVideoElement;
  const кадр = await posterOf(player, duration, alive);
  return {
    ...(duration !== undefined ? { duration } : {}),
    ...(player.videoWidth && player.videoHeight ? { width: player.videoWidth, height: player.videoHeight } : {}),
    ...(кадр ? { кадр } : {}),
  };
}

/** Within `limitMs`: {duration?, width?, height?, кадр?}, or null when nothing could be read in time. */
export async function снятьМетаданные(file: File, limitMs = 5000, alive: () => boolean = () => true): Promise<MediaMeta | null> {
  const kind = медиаПоИмени(file.name)?.вид ?? (file.type.startsWith('video/') ? 'video' : file.type.startsWith('audio/') ? 'audio' : null);
  if (!kind || typeof document === 'undefined') return null;
  const element = document.createElement(kind);
  const url = URL.createObjectURL(file);
  element.muted = true;
  element.preload = 'metadata';
  element.src = url;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let expired = false;
  const late = new Promise<null>((resolve) => (timer = setTimeout(() => ((expired = true), resolve(null)), limitMs)));
  try {
    const result = await Promise.race([read(element, kind === 'video', limitMs, () => !expired && alive()), late]);
    return alive() ? result : null;
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
    element.pause();
    element.removeAttribute('src');
    element.load();
    URL.revokeObjectURL(url);
  }
}
