// The two calls the player makes to the sibling service: the playback address of a track and the
// tracks of a shared album or playlist, each answer checked before use.
import { z } from 'zod';
import { VorlaAuthError, VorlaHttpError, VorlaNetworkError, vorlaApi } from '../../services/vorla/vorlaSession';
import { vorlaConfig } from '../../services/vorla/vorlaConfig';
import { vorlaTarget, type Tone, type VorlaKind } from '../../shared/musicCards';

export interface QueueItem {
  id: string;
  title: string;
  artist: string;
  cover: string | null;
  tone: Tone | null;
}

export type VorlaFailure =
  | { kind: 'link' | 'auth' | 'unavailable' | 'offline' | 'stream' }
  | { kind: 'restricted'; reason: string }
  | { kind: 'rate' | 'busy'; retryAfterMs: number | null };

const PLAYBACK_LIMIT_MS = 15_000;
const LIST_READ = 200;
const LIST_KEEP = 100;
const TEXT_MAX = 140;
const COVER_MAX = 1200;

/** Sorts an error of a call into the failure the player shows. */
export function classifyVorlaError(error: unknown): VorlaFailure {
  if (error instanceof VorlaAuthError) return { kind: 'auth' };
  if (error instanceof VorlaNetworkError) return { kind: 'offline' };
  if (!(error instanceof VorlaHttpError)) return { kind: 'busy', retryAfterMs: null };
  if (error.status === 403) {
    const reason = (error.body as { error?: { reason?: unknown } } | null)?.error?.reason;
    return { kind: 'restricted', reason: typeof reason === 'string' ? reason.slice(0, 40) : '' };
  }
  if (error.status === 404 || error.status === 410) return { kind: 'unavailable' };
  if (error.status === 429) return { kind: 'rate', retryAfterMs: error.retryAfterMs };
  return { kind: 'busy', retryAfterMs: error.retryAfterMs };
}

/** The gain that evens out a loud master: 10^(−min(dB, 20)/20), never below 0.1. */
export function loudnessGain(loudnessDb: unknown): number {
  if (typeof loudnessDb !== 'number' || !Number.isFinite(loudnessDb) || loudnessDb <= 0) return 1;
  return Math.max(0.1, 10 ** (-Math.min(loudnessDb, 20) / 20));
}

/** WebM with Opus is the service's default; a browser that lacks it but plays AAC asks for MP4. */
function wantsMp4(): boolean {
  if (typeof document === 'undefined') return false;
  const probe = document.createElement('audio');
  return probe.canPlayType('audio/webm; codecs="opus"') === '' && probe.canPlayType('audio/mp4; codecs="mp4a.40.2"') !== '';
}

const playbackSchema = z.object({ url: z.string().max(4096), loudnessDb: z.number().optional() });

export async function requestPlayback(trackId: string, signal: AbortSignal): Promise<{ url: string; gain: number }> {
  const body = { trackId: `yt:${trackId}`, quality: 'best', intent: 'foreground', ...(wantsMp4() ? { itag: 140 } : {}) };
  const answer = playbackSchema.safeParse(await vorlaApi('/v1/playback', { method: 'POST', body, signal, timeoutMs: PLAYBACK_LIMIT_MS }));
  const api = vorlaConfig()?.api;
  // Audio only ever comes from the service's own audio path.
  if (!answer.success || !api || !answer.data.url.startsWith(`${api}/v1/audio/`)) throw new VorlaHttpError(502, null, null);
  return { url: answer.data.url, gain: loudnessGain(answer.data.loudnessDb) };
}

const cleanText = (value: unknown): string => (typeof value === 'string' ? value.replace(/\s+/g, ' ').trim().slice(0, TEXT_MAX) : '');

/** The playable tracks of an album or playlist: of the first 200, those with an id and a title, 100 at most. */
export function readShareTracks(answer: unknown, api: string): QueueItem[] {
  const tracks = (answer as { tracks?: unknown } | null)?.tracks;
  if (!Array.isArray(tracks)) return [];
  const items: QueueItem[] = [];
  for (const raw of tracks.slice(0, LIST_READ)) {
    const track = (raw ?? {}) as Record<string, unknown>;
    const title = cleanText(track.title);
    if (!vorlaTarget('track', track.id) || !title) continue;
    const cover = typeof track.cover === 'string' && track.cover.startsWith(`${api}/v1/img?`) ? track.cover.slice(0, COVER_MAX) : null;
    items.push({ id: track.id as string, title, artist: cleanText(track.artist), cover, tone: null });
    if (items.length === LIST_KEEP) break;
  }
  return items;
}

export async function fetchShareTracks(kind: VorlaKind, id: string, signal: AbortSignal): Promise<QueueItem[]> {
  const answer = await vorlaApi(`/v1/yt/share-tracks/${kind}/${encodeURIComponent(id)}`, { signal });
  return readShareTracks(answer, vorlaConfig()?.api ?? '');
}
