// Renditions of a stored voice note for engines that cannot play its Ogg Opus file, or play it
// badly: the same packets in WebM, or the decoded sound as WAV. One conversion runs at a time.
import { oggOpusDuration } from '../../../shared/audio/soundTools';
import { oggToWebm } from '../../../shared/audio/webmOgg';
import { ГОЛОСОВОЕ_БАЙТ_ПРЕДЕЛ } from '../../../shared/limits';
import { readBody } from '../download/download';
import { pcmВWav16 } from './voiceWav';

const FETCH_MS = 20_000;
const DECODE_MS = 20_000;
const CLOSE_MS = 2000;
const WAV_LIMIT_S = 300;
export const STALL_MS = 5000;

/** The fetched bytes and the WebM rendition, kept on the player's item. */
export interface VoiceCache {
  ogg?: Uint8Array;
  webm?: { blob: Blob; durationMs: number } | null;
}

/** The service answered, but not with the file. */
export interface VoiceStatus {
  статус: number;
}

/** An earlier conversion has not let go of its audio context: nothing more is started. */
export const STILL_FINISHING = 'Previous voice conversion is still finishing';
export type Stuck = { stuck: typeof STILL_FINISHING };

let queue: Promise<unknown> = Promise.resolve();
let stuck = false;

/** Runs conversions one after another; a stuck clean-up refuses the rest. */
function oneAtATime<T>(work: () => Promise<T>): Promise<T | Stuck> {
  const run = queue.then((): Promise<T | Stuck> | Stuck => (stuck ? { stuck: STILL_FINISHING } : work()));
  queue = run.catch(() => undefined);
  return run;
}

const timeout = (ms: number) => new Promise<'timeout'>((resolve) => setTimeout(() => resolve('timeout'), ms));

async function fetchOgg(address: string, signal: AbortSignal, alive: () => boolean, cache: VoiceCache): Promise<Uint8Array | VoiceStatus | null> {
  if (cache.ogg) return cache.ogg;
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), FETCH_MS);
  const onAbort = () => controller.abort();
  signal.addEventListener('abort', onAbort, { once: true });
  try {
    const response = await fetch(address, { referrerPolicy: 'no-referrer', redirect: 'error', credentials: 'same-origin', signal: controller.signal });
    if (!response.ok) {
      void response.body?.cancel().catch(() => undefined);
      return { статус: response.status };
    }
    const declared = response.headers.get('content-length');
    if (declared !== null && (!/^\d+$/.test(declared) || Number(declared) > ГОЛОСОВОЕ_БАЙТ_ПРЕДЕЛ)) {
      void response.body?.cancel().catch(() => undefined);
      return null;
    }
    const bytes = await readBody(response, { maxBytes: ГОЛОСОВОЕ_БАЙТ_ПРЕДЕЛ, signal: controller.signal, тишинаМс: FETCH_MS, оборвать: () => controller.abort() });
    if (!alive() || bytes.length === 0) return null;
    cache.ogg = bytes;
    return bytes;
  } catch {
    // Too long, cut off, refused or out of time: no rendition from it.
    return null;
  } finally {
    clearTimeout(timer);
    signal.removeEventListener('abort', onAbort);
  }
}

function webmOf(ogg: Uint8Array, cache: VoiceCache): { blob: Blob; durationMs: number } | null {
  if (cache.webm !== undefined) return cache.webm;
  const converted = oggToWebm(ogg);
  cache.webm = converted ? { blob: new Blob([converted.bytes as BlobPart], { type: 'audio/webm' }), durationMs: converted.durationMs } : null;
  return cache.webm;
}

/** The note as WebM: a Blob, null when it cannot be had, or the service's status. */
export function voiceToWebm(address: string, signal: AbortSignal, alive: () => boolean, cache: VoiceCache): Promise<Blob | VoiceStatus | Stuck | null> {
  return oneAtATime(async () => {
    const ogg = await fetchOgg(address, signal, alive, cache);
    if (!(ogg instanceof Uint8Array)) return ogg;
    return alive() ? (webmOf(ogg, cache)?.blob ?? null) : null;
  });
}

type AudioContextClass = typeof AudioContext;
const audioContextClass = (): AudioContextClass | undefined =>
  globalThis.AudioContext ?? (globalThis as unknown as { webkitAudioContext?: AudioContextClass }).webkitAudioContext;

/** Decodes within the deadline and closes the context; a close that never answers marks conversions stuck. */
async function decode(bytes: Uint8Array): Promise<AudioBuffer | null> {
  const Context = audioContextClass();
  if (!Context) return null;
  const context = new Context();
  try {
    const decoded = await Promise.race([context.decodeAudioData(bytes.slice().buffer), timeout(DECODE_MS)]);
    return decoded === 'timeout' ? null : decoded;
  } catch {
    return null;
  } finally {
    const closing = context.close().then(
      () => 'closed' as const,
      () => 'closed' as const,
    );
    if ((await Promise.race([closing, timeout(CLOSE_MS)])) === 'timeout') {
      stuck = true;
      void closing.then(() => (stuck = false));
    }
  }
}

/** The note as 16-bit WAV, at most 300 s of it; notes known to be longer are not converted. */
export function voiceToWav(address: string, signal: AbortSignal, alive: () => boolean, cache: VoiceCache, duration?: number): Promise<Blob | Stuck | null> {
  return oneAtATime(async () => {
    if (duration !== undefined && duration > WAV_LIMIT_S) return null;
    const ogg = await fetchOgg(address, signal, alive, cache);
    if (!(ogg instanceof Uint8Array) || !alive()) return null;
    const oggSeconds = oggOpusDuration(ogg);
    if (oggSeconds !== undefined && oggSeconds > WAV_LIMIT_S) return null;
    const webm = webmOf(ogg, cache);
    if (webm && webm.durationMs / 1000 > WAV_LIMIT_S) return null;
    const sound = (webm ? await decode(new Uint8Array(await webm.blob.arrayBuffer())) : null) ?? (await decode(ogg));
    if (!sound || !alive()) return null;
    const length = Math.min(sound.length, Math.floor(WAV_LIMIT_S * sound.sampleRate));
    const channels = Array.from({ length: sound.numberOfChannels }, (_, i) => sound.getChannelData(i).subarray(0, length));
    return new Blob([pcmВWav16(channels, sound.sampleRate) as BlobPart], { type: 'audio/wav' });
  });
}

/** Calls `onStall` once when the element plays but its time stands still (or it has no metadata) for `ms`. */
export function watchVoiceBlob(element: HTMLMediaElement, onStall: () => void, ms = STALL_MS): () => void {
  let lastTime = element.currentTime;
  let since = performance.now();
  const timer = setInterval(
    () => {
      const now = performance.now();
      const moving = element.readyState >= 1 && element.currentTime !== lastTime;
      lastTime = element.currentTime;
      if (element.paused || element.ended || moving) {
        since = now;
        return;
      }
      if (now - since >= ms) {
        clearInterval(timer);
        onStall();
      }
    },
    Math.min(500, ms / 4),
  );
  return () => clearInterval(timer);
}
