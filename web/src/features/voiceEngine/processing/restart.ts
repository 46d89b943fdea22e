// The restart helper the microphone processors share: the chain comes back within 20 s, or the
// microphone is held silent (a disabled clone) for the owner's recovery.

export const RESTART_TIMEOUT_MS = 20_000;

export interface RestartTarget {
  destroy(): void;
  /** Builds the chain on the track; resolves with the processed track. */
  build(track: MediaStreamTrack, context: AudioContext | undefined): Promise<MediaStreamTrack | null>;
  isAlive(): boolean;
  /** Holds the raw and processed tracks after a failure. */
  holdSilent(raw: MediaStreamTrack, processed: MediaStreamTrack): void;
  onBeforeRestart?: (track: MediaStreamTrack) => void;
  onRestartFailed?: (track: MediaStreamTrack) => void;
}

interface RestartBook {
  count: number;
  track: MediaStreamTrack | null;
}

const books = new WeakMap<RestartTarget, RestartBook>();

const abortError = (message: string) => new DOMException(message, 'AbortError');
const isAbort = (e: unknown) => e instanceof DOMException && e.name === 'AbortError';

export async function restartProcessor(
  target: RestartTarget,
  track: MediaStreamTrack,
  context: AudioContext | undefined,
  timers: { setTimeout: typeof setTimeout; clearTimeout: typeof clearTimeout } = globalThis,
): Promise<MediaStreamTrack> {
  const book = books.get(target) ?? { count: 0, track: null };
  books.set(target, book);
  book.count += 1;
  const mine = book.count;
  book.track = track;
  target.destroy();
  target.onBeforeRestart?.(track);
  let timer: ReturnType<typeof setTimeout> | undefined;
  let timedOut = false;
  const build = target.build(track, context);
  try {
    const processed = await Promise.race([
      build,
      new Promise<never>((_, reject) => {
        timer = timers.setTimeout(() => {
          timedOut = true;
          reject(new Error('microphone processor restart timed out'));
        }, RESTART_TIMEOUT_MS);
      }),
    ]);
    if (book.count !== mine) throw abortError('mic restart superseded');
    if (!processed || processed.readyState !== 'live' || !target.isAlive()) {
      throw new Error('microphone processor restart has no live output');
    }
    return processed;
  } catch (error) {
    if (book.count !== mine || isAbort(error)) {
      // A newer restart owns the track unless it moved to another one.
      if (book.count === mine || book.track !== track) track.stop();
      throw book.count !== mine && !isAbort(error) ? abortError('mic restart superseded') : error;
    }
    target.destroy();
    track.enabled = false;
    let silent: MediaStreamTrack;
    try {
      silent = track.clone();
    } catch {
      silent = track;
    }
    silent.enabled = false;
    target.holdSilent(track, silent);
    let kept = false;
    try {
      if (target.onRestartFailed) {
        target.onRestartFailed(track);
        kept = true;
      }
    } catch {
      kept = false;
    }
    if (!kept) {
      track.stop();
      silent.stop();
    }
    console.warn('[mic] processor restart failed — held silent for recovery');
    return silent;
  } finally {
    timers.clearTimeout(timer);
    // A build that finishes after its time-out is torn down unless a newer restart began.
    if (timedOut) {
      build.then(
        () => {
          if (book.count === mine) target.destroy();
        },
        () => undefined,
      );
    }
  }
}
