// Plays one interface sound through the bus, after its announcement, switches and limiters.
import { eventOfSound, type SoundKind, type SoundName } from './catalogue';
import { announce, gather } from './announcer';
import { createLimiter } from './limiter';
import { decodedSound, isCurrentContext, loadSound, resumeContext, soundContext, type SoundContext } from './soundContext';
import { limiterBypassed, soundsEnabled, soundSwitchedOn } from './switches';

export interface PlayOptions {
  род: SoundKind;
  вид?: string;
  слова?: string;
  хвост?: (count: number) => string;
  сколько?: number;
  семья?: string;
}

const VALID_FOR_MS = 1000;
const UNKNOWN_DURATION_S = 0.5;

const soundLimiter = createLimiter();
const wordsLimiter = createLimiter();

let deafened = false;
let connected = false;
let callGeneration = 0;
let peopleSlot = 0;
let waiting: Request | null = null;

interface Request {
  sound: SoundName;
  forced: boolean;
  at: number;
  made: SoundContext;
  generation: number;
  slot: number | null;
}

/** While deafened only the deafen sounds play. */
export function setDeafenedSounds(on: boolean): void {
  deafened = on;
}

export const deafenedSounds = (): boolean => deafened;

export function setInCall(on: boolean): void {
  if (on === connected) return;
  connected = on;
  callGeneration += 1;
}

export const inCall = (): boolean => connected;

const switchesAllow = (sound: SoundName): boolean =>
  (eventOfSound(sound) === undefined || soundSwitchedOn(sound)) && (!deafened || sound === 'deafenOn' || sound === 'deafenOff');

const stillValid = (request: Request): boolean =>
  Date.now() - request.at <= VALID_FOR_MS &&
  isCurrentContext(request.made) &&
  soundsEnabled() &&
  (request.forced || switchesAllow(request.sound)) &&
  (request.slot === null || (request.slot === peopleSlot && request.generation === callGeneration));

function sound(request: Request, buffer: AudioBuffer): void {
  const { context, bus } = request.made;
  const source = context.createBufferSource();
  source.buffer = buffer;
  source.connect(bus);
  source.onended = () => source.disconnect();
  source.start();
}

function startWhenLoaded(request: Request): void {
  const ready = decodedSound(request.sound);
  if (ready) {
    sound(request, ready);
    return;
  }
  void loadSound(request.sound, request.made.context).then((buffer) => {
    if (buffer && stillValid(request)) sound(request, buffer);
  });
}

export function play(name: SoundName, forced = false, options?: PlayOptions): void {
  const now = Date.now();
  const bypass = limiterBypassed();
  if (!forced && options?.слова !== undefined) {
    if (bypass || wordsLimiter({ звук: options.семья ?? name, вид: options.вид, род: options.род, длительностьМс: 0 }, now)) announce(options.слова);
    else if (options.вид !== undefined && options.хвост) gather(options.вид, options.сколько ?? 1, options.хвост);
  }
  if (!soundsEnabled()) return;
  if (!forced) {
    if (!switchesAllow(name)) return;
    const durationMs = (decodedSound(name)?.duration ?? UNKNOWN_DURATION_S) * 1000;
    if (options && !bypass && !soundLimiter({ звук: options.семья ?? name, вид: options.вид, род: options.род, длительностьМс: durationMs }, now)) return;
  }
  const made = soundContext();
  if (!made) return;
  const people = !forced && options?.род === 'люди';
  const request: Request = { sound: name, forced, at: now, made, generation: callGeneration, slot: options?.род === 'люди' ? ++peopleSlot : null };
  if (made.context.state === 'running') {
    startWhenLoaded(request);
    return;
  }
  if (made.context.state !== 'suspended') return;
  const resumed = resumeContext(made);
  if (!people) return;
  waiting = request;
  void resumed.then(() => {
    if (waiting !== request) return;
    waiting = null;
    if (made.context.state === 'running' && stillValid(request)) startWhenLoaded(request);
  });
}
