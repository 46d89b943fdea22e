// The page's own playback context: one per call, with the soft clipper in front of its destination
// through which every branch the page builds plays, and whether it follows the chosen output.
import { makeSoftClipCurve } from './softClip';

const softClipMaster = () => makeSoftClipCurve(1, 0.92, 4096, 0.99);

export interface PlaybackContext {
  /** The context, made on first need; null where the browser has no Web Audio. */
  context(): AudioContext | null;
  /** The clipper in front of the destination, made with the context. */
  master(): AudioNode | null;
  /** The context plays to the output the call uses. */
  followsOutput(): boolean;
  /** Resumes a suspended context; one the browser holds back resumes on the next pointer or key press. */
  resume(): void;
  /** Moves the context to a device within the limit; a failure or a hang retires the context. */
  route(deviceId: string): Promise<boolean>;
  close(): void;
}

const ROUTE_LIMIT_MS = 3000;

type SinkContext = AudioContext & { setSinkId?: (id: string) => Promise<void> };

/** `output`: the device the call plays to ("" for the system default); a new context moves there at once. */
export function playbackContext(onStateChange: () => void, output: () => string): PlaybackContext {
  let ctx: SinkContext | null = null;
  let clip: WaveShaperNode | null = null;
  let following = true;
  let routes = Promise.resolve(true);
  let gestureArmed = false;
  // A device that refused a context is not tried again on its own, or every new context would fail anew.
  let refused: string | null = null;

  const onGesture = () => void tryResume();
  const disarm = () => {
    if (!gestureArmed) return;
    gestureArmed = false;
    window.removeEventListener('pointerdown', onGesture, true);
    window.removeEventListener('keydown', onGesture, true);
  };
  const tryResume = async () => {
    const made = ctx;
    if (!made || made.state === 'closed') return disarm();
    if (made.state !== 'running') await made.resume().catch(() => undefined);
    if (ctx !== made) return;
    if (made.state === 'running') return disarm();
    if (gestureArmed || typeof window === 'undefined') return;
    gestureArmed = true;
    window.addEventListener('pointerdown', onGesture, true);
    window.addEventListener('keydown', onGesture, true);
  };

  const make = (): SinkContext | null => {
    if (ctx) return ctx;
    const Ctor = globalThis.AudioContext;
    if (!Ctor) return null;
    try {
      ctx = new Ctor({ sampleRate: 48000, latencyHint: 'interactive' }) as SinkContext;
    } catch {
      ctx = new Ctor() as SinkContext;
    }
    ctx.onstatechange = () => {
      if (ctx?.state === 'suspended' || (ctx?.state as string) === 'interrupted') void tryResume();
      onStateChange();
    };
    void tryResume();
    const device = output();
    if (device !== '' && device !== refused) void route(device);
    else following = device === '';
    return ctx;
  };

  const route = (deviceId: string): Promise<boolean> => {
    const made = ctx;
    if (!made) return Promise.resolve(true);
    if (typeof made.setSinkId !== 'function') {
      following = deviceId === '';
      return Promise.resolve(following);
    }
    following = false;
    routes = routes.then(async () => {
      let timer: ReturnType<typeof setTimeout> | undefined;
      try {
        await Promise.race([
          made.setSinkId?.(deviceId),
          new Promise((_, reject) => (timer = setTimeout(() => reject(new Error(`маршрут контекста вывода: не ответило за ${ROUTE_LIMIT_MS} мс`)), ROUTE_LIMIT_MS))),
        ]);
        if (ctx === made) following = true;
        if (refused === deviceId) refused = null;
        return true;
      } catch (error) {
        console.warn('[голос] контекст вывода не переехал — пересоздаю:', error);
        refused = deviceId;
        if (ctx === made) retire();
        return false;
      } finally {
        clearTimeout(timer);
      }
    });
    return routes;
  };

  const retire = () => {
    const old = ctx;
    ctx = null;
    clip = null;
    following = true;
    disarm();
    void old?.close().catch(() => undefined);
    onStateChange();
  };

  return {
    context: make,
    master() {
      const made = make();
      if (!made) return null;
      if (!clip) {
        clip = made.createWaveShaper();
        clip.curve = softClipMaster();
        clip.connect(made.destination);
      }
      return clip;
    },
    followsOutput: () => following,
    resume: () => void tryResume(),
    route,
    close: retire,
  };
}
