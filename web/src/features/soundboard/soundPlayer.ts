// The page's local soundboard playback: one audio context with a master gain routed to the sound
// output, prepared (downloaded or rendered, decoded, measured) sounds kept in a cache, and voices.
import { storedDevice } from '../../store/voice';
import { isBuiltinSoundId, SOUND_URL_RE } from '../../shared/vocabularies';
import { outputOverride, routeOutput } from '../sounds';
import { renderBuiltin } from './builtinSynthesis';
import { BUILTIN_BOOST_DB, integratedLoudness, normalisationGain, peakOf, UPLOAD_BOOST_DB } from './loudness';
import { createPreparationSlots, type PreparationSlots } from './preparationSlots';
import { createSoundCache, soundKey, type PreparedSound } from './soundCache';
import { downloadSound } from './soundDownload';
import { createVoices, type Voice } from './voices';

export type PlayResult = 'играет' | 'тишина' | 'не вышло' | 'поздно';
/** Auditioning also tells a sound that could not be downloaded from one that could not sound. */
export type PreviewResult = PlayResult | 'не скачался';

const NOT_DOWNLOADED = 'не скачался';
type Preparation = PreparedSound | typeof NOT_DOWNLOADED | null;
const isSound = (prepared: Preparation): prepared is PreparedSound => typeof prepared === 'object' && prepared !== null;

export interface SoundFrame {
  s: string;
  f?: string;
  o?: number;
  l?: number;
  v: number;
}

export const LATE_MS = 3000;
const IDLE_SUSPEND_MS = 4000;
const START_AHEAD_S = 0.02;
const FADE_IN_S = 0.008;
const FADE_OUT_S = 0.012;
const SHORTEST_S = 0.02;
const ELEMENT_LONGEST_MS = 5200;
const ELEMENT_TAIL_MS = 400;

export interface PlayerEnvironment {
  createContext(): AudioContext | null;
  download(path: string): Promise<ArrayBuffer | null>;
  render(id: string): Promise<AudioBuffer | null>;
  createElement(): HTMLAudioElement | null;
  now(): number;
  slots: PreparationSlots;
}

function storedOutput(): string {
  try {
    const device = outputOverride() ?? storedDevice('output') ?? '';
    return device === 'default' ? '' : device;
  } catch {
    return '';
  }
}

interface PlayingVoice extends Voice {
  source: AudioBufferSourceNode;
}

function measured(buffer: AudioBuffer, startMs: number, lengthMs: number | undefined, boostDb: number): PreparedSound {
  const channels = Array.from({ length: buffer.numberOfChannels }, (_, index) => buffer.getChannelData(index));
  const from = Math.min(buffer.length, Math.round((startMs / 1000) * buffer.sampleRate));
  const to = lengthMs === undefined ? buffer.length : Math.min(buffer.length, from + Math.round((lengthMs / 1000) * buffer.sampleRate));
  return { buffer, gain: normalisationGain(integratedLoudness(channels, buffer.sampleRate, from, to), peakOf(channels, from, to), boostDb) };
}

export function createSoundPlayer(env: PlayerEnvironment) {
  const cache = createSoundCache();
  const pending = new Map<string, Promise<Preparation>>();
  const voices = createVoices<PlayingVoice>();
  let ctx: AudioContext | null = null;
  let master: GainNode | null = null;
  let elementPath: { node: MediaStreamAudioDestinationNode; element: HTMLAudioElement } | null = null;
  let fallbacks = new Set<HTMLAudioElement>();
  let generation = 0;
  let idleTimer: ReturnType<typeof setTimeout> | undefined;

  async function routeContext(context: AudioContext, gain: GainNode): Promise<void> {
    const device = storedOutput();
    const routed = await routeOutput(context as unknown as Parameters<typeof routeOutput>[0], device);
    if (routed === 'движок не умеет' && device !== '' && !elementPath) {
      const element = env.createElement();
      const node = context.createMediaStreamDestination();
      if (!element) return;
      gain.disconnect();
      gain.connect(node);
      element.srcObject = node.stream;
      await routeOutput(element as unknown as Parameters<typeof routeOutput>[0], device);
      void element.play().catch(() => undefined);
      elementPath = { node, element };
    } else if (device === '' && elementPath) {
      gain.disconnect();
      gain.connect(context.destination);
      elementPath.element.pause();
      elementPath = null;
    }
  }

  function context(): AudioContext | null {
    if (ctx && ctx.state !== 'closed') return ctx;
    elementPath = null;
    ctx = env.createContext();
    if (!ctx) return null;
    master = ctx.createGain();
    master.connect(ctx.destination);
    void routeContext(ctx, master);
    return ctx;
  }

  function awake(context: AudioContext): void {
    clearTimeout(idleTimer);
    if (context.state === 'suspended') void context.resume().catch(() => undefined);
    if (elementPath?.element.paused) void elementPath.element.play().catch(() => undefined);
  }

  function idleLater(): void {
    clearTimeout(idleTimer);
    if (voices.count() > 0) return;
    idleTimer = setTimeout(() => {
      if (voices.count() > 0 || !ctx) return;
      void ctx.suspend().catch(() => undefined);
      elementPath?.element.pause();
    }, IDLE_SUSPEND_MS);
  }

  async function decodeSound(bytes: ArrayBuffer): Promise<AudioBuffer | null> {
    const current = context();
    if (!current) return null;
    try {
      return await current.decodeAudioData(bytes.slice(0));
    } catch {
      return null;
    }
  }

  async function prepareNew(frame: SoundFrame): Promise<Preparation> {
    if (frame.f === undefined) {
      const buffer = await env.render(frame.s);
      return buffer ? measured(buffer, 0, undefined, BUILTIN_BOOST_DB) : null;
    }
    const bytes = await env.download(frame.f);
    if (!bytes) return NOT_DOWNLOADED;
    const buffer = await decodeSound(bytes);
    return buffer ? measured(buffer, frame.o ?? 0, frame.l, UPLOAD_BOOST_DB) : null;
  }

  function prepare(frame: SoundFrame): Promise<Preparation> {
    if (frame.f === undefined ? !isBuiltinSoundId(frame.s) : !SOUND_URL_RE.test(frame.f)) return Promise.resolve(null);
    const key = soundKey(frame);
    const cached = cache.get(key);
    if (cached) return Promise.resolve(cached);
    const running = pending.get(key);
    if (running) return running;
    const started = env.slots.run(() => prepareNew(frame)).then((sound) => {
      pending.delete(key);
      if (isSound(sound)) cache.put(key, sound);
      return sound;
    });
    pending.set(key, started);
    return started;
  }

  function startVoice(context: AudioContext, sound: PreparedSound, startMs: number, lengthMs: number | undefined, volume: number, valid: () => boolean): PlayResult {
    if (!master || !voices.admit()) return 'не вышло';
    awake(context);
    const offset = Math.min(sound.buffer.duration, startMs / 1000);
    const duration = Math.max(SHORTEST_S, Math.min(sound.buffer.duration - offset, lengthMs === undefined ? Infinity : lengthMs / 1000));
    const when = context.currentTime + START_AHEAD_S;
    const level = volume * sound.gain;
    const source = context.createBufferSource();
    source.buffer = sound.buffer;
    const gain = context.createGain();
    gain.gain.setValueAtTime(0, when);
    gain.gain.linearRampToValueAtTime(level, when + FADE_IN_S);
    gain.gain.setValueAtTime(level, Math.max(when + FADE_IN_S, when + duration - FADE_OUT_S));
    gain.gain.linearRampToValueAtTime(0, when + duration);
    source.connect(gain).connect(master);
    const voice: PlayingVoice = {
      source,
      stopping: false,
      valid,
      stop: () => {
        const at = context.currentTime;
        gain.gain.cancelScheduledValues(at);
        gain.gain.setValueAtTime(gain.gain.value, at);
        gain.gain.linearRampToValueAtTime(0, at + FADE_OUT_S);
        try {
          source.stop(at + FADE_OUT_S);
        } catch {
          // Not started or already stopped.
        }
      },
    };
    source.onended = () => {
      voices.remove(voice);
      gain.disconnect();
      idleLater();
    };
    voices.add(voice);
    source.start(when, offset, duration);
    return 'играет';
  }

  // The element gets the downloaded bytes: an element's own request would carry no session.
  async function playElement(frame: SoundFrame, volume: number, isLate: () => boolean): Promise<PlayResult> {
    const element = frame.f === undefined ? null : env.createElement();
    if (!element || frame.f === undefined) return 'не вышло';
    const bytes = await env.download(frame.f);
    if (isLate()) return 'поздно';
    if (!bytes) return 'не вышло';
    const source = URL.createObjectURL(new Blob([bytes]));
    element.src = source;
    element.volume = Math.min(1, volume * 0.5);
    element.onloadedmetadata = () => {
      element.currentTime = (frame.o ?? 0) / 1000;
    };
    void routeOutput(element as unknown as Parameters<typeof routeOutput>[0], storedOutput());
    fallbacks.add(element);
    setTimeout(() => {
      element.pause();
      fallbacks.delete(element);
      URL.revokeObjectURL(source);
    }, (frame.l ?? ELEMENT_LONGEST_MS) + ELEMENT_TAIL_MS);
    void element.play().catch(() => fallbacks.delete(element));
    return 'играет';
  }

  const late = (receivedAt: number, valid: () => boolean) => !valid() || env.now() - receivedAt >= LATE_MS;

  return {
    async playRoomSound(frame: SoundFrame, volume: number, receivedAt: number, valid: () => boolean): Promise<PlayResult> {
      const level = Math.min(2, Math.max(0, frame.v * volume));
      if (!(level > 0)) return 'тишина';
      const at = generation;
      if (late(receivedAt, valid)) return 'поздно';
      const isLate = () => at !== generation || late(receivedAt, valid);
      const current = context();
      if (!current) return playElement(frame, level, isLate);
      const sound = await prepare(frame);
      if (isLate()) return 'поздно';
      if (!isSound(sound)) return 'не вышло';
      return startVoice(current, sound, frame.f === undefined ? 0 : (frame.o ?? 0), frame.l, level, valid);
    },
    /** Plays a sound for this page alone (auditioning). */
    async previewSound(frame: SoundFrame, volume: number): Promise<PreviewResult> {
      const level = Math.min(2, Math.max(0, frame.v * volume));
      if (!(level > 0)) return 'тишина';
      const current = context();
      const sound = current && (await prepare(frame));
      if (sound === NOT_DOWNLOADED) return sound;
      if (!current || !isSound(sound)) return 'не вышло';
      return startVoice(current, sound, frame.f === undefined ? 0 : (frame.o ?? 0), frame.l, level, () => true);
    },
    previewBuffer(buffer: AudioBuffer, startMs: number, lengthMs: number, volume: number): PlayResult {
      const current = context();
      if (!current || !(volume > 0)) return current ? 'тишина' : 'не вышло';
      return startVoice(current, measured(buffer, startMs, lengthMs, UPLOAD_BOOST_DB), startMs, lengthMs, Math.min(2, volume), () => true);
    },
    warmSound(frame: SoundFrame): void {
      if (context()) void prepare(frame);
    },
    decodeSound,
    stopAllSounds(): void {
      generation++;
      voices.stopWhere(() => true);
      for (const element of fallbacks) element.pause();
      fallbacks = new Set();
    },
    pruneSounds(): void {
      voices.stopWhere((voice) => !voice.valid());
    },
    resetSoundCache(): void {
      cache.clear();
    },
    playing: () => voices.count(),
  };
}

export type SoundPlayer = ReturnType<typeof createSoundPlayer>;

function browserEnvironment(): PlayerEnvironment {
  return {
    createContext: () => {
      if (typeof AudioContext === 'undefined') return null;
      try {
        return new AudioContext({ latencyHint: 'interactive' });
      } catch {
        return null;
      }
    },
    download: (path) => downloadSound(path),
    render: (id) => renderBuiltin(id).catch(() => null),
    createElement: () => (typeof Audio === 'undefined' ? null : new Audio()),
    now: () => Date.now(),
    slots: createPreparationSlots(),
  };
}

let shared: SoundPlayer | null = null;
/** The page's one player, made on first use. */
export const soundPlayer = (): SoundPlayer => (shared ??= createSoundPlayer(browserEnvironment()));
