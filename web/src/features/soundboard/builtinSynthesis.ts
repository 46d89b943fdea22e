// Renders a built-in sound into a mono 48 kHz offline context from its recipe or its melody pulses.
import { builtinSound } from '../../shared/vocabularies';
import { MELODIES, type Pulse } from './melodies';

export const SYNTH_RATE = 48_000;
const MASTER_GAIN = 0.5;
const FLOOR = 0.0001;

type Ctx = BaseAudioContext;
type Filter = { type: BiquadFilterType; hz: number; q: number };

export function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function envelope(gain: GainNode, start: number, end: number, attack: number, peak: number): void {
  const decayEnd = Math.max(start + attack + 0.005, end);
  gain.gain.setValueAtTime(0, start);
  gain.gain.linearRampToValueAtTime(peak, start + attack);
  gain.gain.exponentialRampToValueAtTime(FLOOR, decayEnd);
  gain.gain.setValueAtTime(0, decayEnd);
}

function filterNode(ctx: Ctx, { type, hz, q }: Filter): BiquadFilterNode {
  const node = ctx.createBiquadFilter();
  node.type = type;
  node.frequency.value = hz;
  node.Q.value = q;
  return node;
}

interface ToneSpec {
  type: OscillatorType;
  start: number;
  end: number;
  f0: number;
  f1: number;
  peak: number;
  attack: number;
}

function tone(ctx: Ctx, out: AudioNode, spec: ToneSpec): OscillatorNode {
  const osc = ctx.createOscillator();
  osc.type = spec.type;
  osc.frequency.setValueAtTime(Math.max(1, spec.f0), spec.start);
  osc.frequency.exponentialRampToValueAtTime(Math.max(1, spec.f1), spec.end);
  const gain = ctx.createGain();
  envelope(gain, spec.start, spec.end, spec.attack, spec.peak);
  osc.connect(gain).connect(out);
  osc.start(spec.start);
  osc.stop(spec.end + 0.01);
  return osc;
}

function noise(ctx: Ctx, out: AudioNode, start: number, duration: number, seed: number, filter: Filter, peak: number): void {
  const random = mulberry32(seed);
  const buffer = ctx.createBuffer(1, Math.ceil((duration + 0.02) * ctx.sampleRate), ctx.sampleRate);
  const data = buffer.getChannelData(0);
  for (let i = 0; i < data.length; i++) data[i] = random() * 2 - 1;
  const source = ctx.createBufferSource();
  source.buffer = buffer;
  const gain = ctx.createGain();
  envelope(gain, start, start + duration, 0.002, peak);
  source.connect(filterNode(ctx, filter)).connect(gain).connect(out);
  source.start(start);
}

function pulse(ctx: Ctx, out: AudioNode, { atMs, durationMs, fromHz, toHz, gain: peak, envelope: shape }: Pulse): void {
  const start = atMs / 1000;
  const end = start + durationMs / 1000;
  const gain = ctx.createGain();
  if (shape === 'plucked') envelope(gain, start, end, 0.006, peak);
  else {
    const third = (end - start) / 3;
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(peak, start + third);
    gain.gain.setValueAtTime(peak, end - third);
    gain.gain.linearRampToValueAtTime(0, end);
  }
  gain.connect(out);
  for (const [multiple, level] of [[1, 1], [2, 0.35], [3, 0.12]] as const) {
    const osc = ctx.createOscillator();
    osc.frequency.setValueAtTime(fromHz * multiple, start);
    osc.frequency.exponentialRampToValueAtTime(toHz * multiple, end);
    const partial = ctx.createGain();
    partial.gain.value = level;
    osc.connect(partial).connect(gain);
    osc.start(start);
    osc.stop(end + 0.01);
  }
}

function vibrato(ctx: Ctx, hz: number, depth: number, start: number, end: number): GainNode {
  const lfo = ctx.createOscillator();
  lfo.frequency.value = hz;
  const amount = ctx.createGain();
  amount.gain.value = depth;
  lfo.connect(amount);
  lfo.start(start);
  lfo.stop(end + 0.01);
  return amount;
}

const RECIPES: Record<string, (ctx: Ctx, out: AudioNode) => void> = {
  'b:quack': (ctx, out) => {
    for (const [start, length] of [[0, 0.26], [0.34, 0.32]]) {
      const low = filterNode(ctx, { type: 'bandpass', hz: 1050, q: 4 });
      const high = filterNode(ctx, { type: 'bandpass', hz: 2500, q: 6 });
      low.connect(out);
      high.connect(out);
      const split = ctx.createGain();
      split.connect(low);
      split.connect(high);
      tone(ctx, split, { type: 'sawtooth', start, end: start + length, f0: 330, f1: 240, peak: 0.9, attack: 0.015 });
    }
  },
  'b:horn': (ctx, out) => {
    const lowPass = filterNode(ctx, { type: 'lowpass', hz: 3800, q: 0.7 });
    lowPass.connect(out);
    const wobble = vibrato(ctx, 6.5, 5, 0, 1.8);
    for (const [start, end] of [[0, 0.2], [0.27, 0.47], [0.56, 1.75]]) {
      for (const hz of [440, 523, 659]) wobble.connect(tone(ctx, lowPass, { type: 'sawtooth', start, end, f0: hz, f1: hz * 0.985, peak: 0.12, attack: 0.02 }).frequency);
    }
  },
  'b:cricket': (ctx, out) => {
    for (let group = 0; group < 4; group++) {
      for (let chirp = 0; chirp < 4; chirp++) {
        const start = 0.1 + 0.52 * group + 0.034 * chirp;
        tone(ctx, out, { type: 'sine', start, end: start + 0.022, f0: 4600, f1: 4500, peak: 0.6, attack: 0.003 });
      }
    }
  },
  'b:clap': (ctx, out) => {
    const random = mulberry32(7);
    let at = 0.05;
    for (let clap = 0; clap < 7; clap++) {
      const hz = 1300 + 500 * random();
      for (let burst = 0; burst < 3; burst++) noise(ctx, out, at + 0.009 * burst, 0.07, 100 + 3 * clap + burst, { type: 'bandpass', hz, q: 1.2 }, 0.9);
      at += 0.28 + 0.07 * random();
    }
  },
  'b:sad-horn': (ctx, out) => {
    const notes: [number, number, number][] = [[233, 0, 0.42], [220, 0.48, 0.9], [208, 0.96, 1.38], [196, 1.44, 2.75]];
    notes.forEach(([hz, start, end], index) => {
      const lowPass = filterNode(ctx, { type: 'lowpass', hz: 380, q: 6 });
      lowPass.frequency.setValueAtTime(380, start);
      lowPass.frequency.linearRampToValueAtTime(1500, start + 0.12);
      lowPass.frequency.linearRampToValueAtTime(420, end);
      lowPass.connect(out);
      const osc = tone(ctx, lowPass, { type: 'sawtooth', start, end, f0: hz, f1: hz, peak: 0.5, attack: 0.03 });
      if (index === notes.length - 1) {
        const wobble = vibrato(ctx, 5, 0, start, end);
        wobble.gain.setValueAtTime(0, start);
        wobble.gain.linearRampToValueAtTime(7, end);
        wobble.connect(osc.frequency);
      }
    });
  },
  'b:rimshot': (ctx, out) => {
    noise(ctx, out, 0, 0.14, 11, { type: 'bandpass', hz: 1900, q: 0.9 }, 0.8);
    tone(ctx, out, { type: 'triangle', start: 0, end: 0.1, f0: 210, f1: 160, peak: 0.5, attack: 0.002 });
    tone(ctx, out, { type: 'sine', start: 0.2, end: 0.42, f0: 150, f1: 48, peak: 1, attack: 0.003 });
    noise(ctx, out, 0.42, 1.25, 23, { type: 'highpass', hz: 6500, q: 0.7 }, 0.55);
    noise(ctx, out, 0.42, 0.9, 29, { type: 'bandpass', hz: 9000, q: 3 }, 0.25);
  },
};

export type OfflineContextMaker = (channels: number, length: number, sampleRate: number) => OfflineAudioContext;
const defaultMaker: OfflineContextMaker = (channels, length, sampleRate) => new OfflineAudioContext(channels, length, sampleRate);

/** The rendered sound, or null for an id that is not a built-in. */
export async function renderBuiltin(id: string, make: OfflineContextMaker = defaultMaker): Promise<AudioBuffer | null> {
  const sound = builtinSound(id);
  const recipe = RECIPES[id];
  const melody = MELODIES[id];
  if (!sound || (!recipe && !melody)) return null;
  const ctx = make(1, Math.round((sound.durationMs / 1000) * SYNTH_RATE), SYNTH_RATE);
  const master = ctx.createGain();
  master.gain.value = MASTER_GAIN;
  master.connect(ctx.destination);
  if (recipe) recipe(ctx, master);
  else for (const item of melody) pulse(ctx, master, item);
  return ctx.startRendering();
}
