// The one audio context of the interface sounds, its bus, its output device and the decoded files.
import { FIRST_GROUP, soundUrl, type SoundName } from './catalogue';
import { routeOutput, type OutputRouting, type SinkTarget } from './routeOutput';
import { soundsEnabled } from './switches';
import { readOwnFile } from '../../services/bridge/ownFile';
import { storedDevice } from '../../store/voice';

export interface SoundContext {
  context: AudioContext;
  bus: GainNode;
  resuming: Promise<void> | null;
}

let current: SoundContext | null = null;

/** The running sound context, made on the first need while sounds are on. */
export function soundContext(): SoundContext | null {
  if (current && current.context.state !== 'closed') return current;
  if (!soundsEnabled() || typeof AudioContext === 'undefined') return null;
  let context: AudioContext;
  try {
    context = new AudioContext({ latencyHint: 'interactive' });
  } catch {
    return null;
  }
  const bus = context.createGain();
  bus.gain.value = 1;
  bus.connect(context.destination);
  const made: SoundContext = { context, bus, resuming: null };
  current = made;
  void applySoundOutput();
  preloadSounds(FIRST_GROUP);
  if (context.state === 'suspended') resumeOnGesture(made);
  return made;
}

export const isCurrentContext = (made: SoundContext): boolean => made === current && made.context.state !== 'closed';

/** One resume in flight per context. */
export function resumeContext(made: SoundContext): Promise<void> {
  made.resuming ??= made.context
    .resume()
    .catch(() => undefined)
    .finally(() => {
      made.resuming = null;
    });
  return made.resuming;
}

// Browsers keep a context silent until the user does something on the page.
function resumeOnGesture(made: SoundContext): void {
  const onGesture = () => {
    void resumeContext(made).then(() => {
      if (made.context.state !== 'running' && isCurrentContext(made)) return;
      document.removeEventListener('pointerdown', onGesture, true);
      document.removeEventListener('keydown', onGesture, true);
    });
  };
  document.addEventListener('pointerdown', onGesture, true);
  document.addEventListener('keydown', onGesture, true);
}

const decoded = new Map<SoundName, AudioBuffer>();
const loading = new Map<SoundName, Promise<AudioBuffer | null>>();

export const decodedSound = (name: SoundName): AudioBuffer | undefined => decoded.get(name);

/** Fetches and decodes a file once; a failure answers null and the next ask tries again. */
export function loadSound(name: SoundName, context: BaseAudioContext): Promise<AudioBuffer | null> {
  const known = decoded.get(name);
  if (known) return Promise.resolve(known);
  let pending = loading.get(name);
  if (!pending) {
    pending = (async () => {
      try {
        const bytes = await readOwnFile(soundUrl(name));
        if (!bytes) return null;
        const buffer = await context.decodeAudioData(bytes);
        decoded.set(name, buffer);
        return buffer;
      } catch {
        return null;
      } finally {
        loading.delete(name);
      }
    })();
    loading.set(name, pending);
  }
  return pending;
}

export function preloadSounds(names: readonly SoundName[]): void {
  const made = soundContext();
  if (made) for (const name of names) void loadSound(name, made.context);
}

let override: string | null = null;
let lastRouting: OutputRouting | 'не спрашивали' = 'не спрашивали';
let routings: Promise<unknown> = Promise.resolve();
let runs = 0;

/** Routes the sound context to the override, else the stored device; one routing at a time. */
export function applySoundOutput(): Promise<OutputRouting> | null {
  const made = current;
  if (!made) return null;
  const run = ++runs;
  const routed = routings.then(async (): Promise<OutputRouting> => {
    if (!isCurrentContext(made)) return 'не доехал';
    const device = override ?? storedDevice('output') ?? '';
    // The engine's typings do not list the context's sink yet.
    const result = await routeOutput(made.context as unknown as SinkTarget, device === 'default' ? '' : device);
    return isCurrentContext(made) ? result : 'не доехал';
  });
  routings = routed;
  return routed.then((result) => {
    if (run === runs) lastRouting = result;
    return result;
  });
}

export const lastSoundRouting = (): OutputRouting | 'не спрашивали' => lastRouting;

export function setOutputOverride(deviceId: string | null): void {
  override = deviceId;
  void applySoundOutput();
}

export const outputOverride = (): string | null => override;

/** The bus every interface sound goes through, while a context exists. */
export const soundBus = (): GainNode | null => (current && isCurrentContext(current) ? current.bus : null);
