// The call's level meters: an analyser on every played microphone and on our own, read every 32 ms
// while the page is visible. Our own needs no analyser while a processing chain of ours measures it.
// The levels mark who speaks; a change of any speaking flag is told once, on the next animation
// frame. Reads ask for no frame: a frame is asked for only when a flag changed and the page has
// something to draw. A hidden page keeps its analysers disconnected and nobody speaking by meter.
import type { MicLevelKind } from '../../store/voice';
import type { MicMeters } from './micProcessor';
import { rmsOfBytes, SpeakingFlags } from './speakingFlags';

export const TICK_MS = 32;
const FFT_SIZE = 256;
const SMOOTHING = 0.1;

export interface LevelMetersDeps {
  /** The playback context, made on first need; null where the browser has none. */
  context(): AudioContext | null;
  onSpeakingChange(): void;
  now?: () => number;
  frame?: (callback: () => void) => number;
  cancelFrame?: (handle: number) => void;
}

type Timer = ReturnType<typeof setTimeout>;

interface Meter {
  track: MediaStreamTrack;
  /** The chain's own level readers, read instead of an analyser. */
  chain: MicMeters | null;
  ctx: AudioContext | null;
  source: MediaStreamAudioSourceNode | null;
  analyser: AnalyserNode | null;
  bytes: Uint8Array<ArrayBuffer>;
}

export class LevelMeters {
  private readonly meters = new Map<string, Meter>();
  private readonly flags = new SpeakingFlags();
  private readonly levels = new Map<string, number>();
  private hidden = typeof document !== 'undefined' && document.hidden;
  /** The frame asked for to tell a speaking change. */
  private raf: number | null = null;
  private wait: Timer | null = null;
  private lastTickAt = -Infinity;
  private localIdentity: string | null = null;
  private readonly now: () => number;
  private readonly frame: (callback: () => void) => number;
  private readonly cancelFrame: (handle: number) => void;

  constructor(private readonly deps: LevelMetersDeps) {
    this.now = deps.now ?? (() => performance.now());
    this.frame = deps.frame ?? ((callback) => requestAnimationFrame(callback));
    this.cancelFrame = deps.cancelFrame ?? ((handle) => cancelAnimationFrame(handle));
  }

  attach(identity: string, track: MediaStreamTrack, chain: MicMeters | null = null): void {
    const before = this.meters.get(identity);
    if (before?.track === track && before.chain === chain) return;
    this.detach(identity);
    const meter: Meter = { track, chain, ctx: null, source: null, analyser: null, bytes: new Uint8Array(FFT_SIZE) };
    this.meters.set(identity, meter);
    this.build(meter);
    this.ensureLoop();
  }

  detach(identity: string): void {
    const meter = this.meters.get(identity);
    if (!meter) return;
    this.meters.delete(identity);
    this.levels.delete(identity);
    this.unhook(meter);
    const untold = !this.meterWanted() && this.stopLoop();
    if (this.flags.forget(identity) || untold) this.deps.onSpeakingChange();
  }

  /** Our own microphone: measured by the chain when one of ours runs, else by an analyser. */
  attachLocal(identity: string, track: MediaStreamTrack, chain: MicMeters | null = null): void {
    if (this.localIdentity !== null && this.localIdentity !== identity) this.detach(this.localIdentity);
    this.localIdentity = identity;
    this.attach(identity, track, chain);
  }

  detachLocal(): void {
    if (this.localIdentity !== null) this.detach(this.localIdentity);
  }

  isSpeaking(identity: string): boolean {
    return this.flags.isSpeaking(identity);
  }

  /** Our own level of `kind` while the meters run, from the chain or else the analyser's one level; else 0. */
  localLevel(kind: MicLevelKind = 'output'): number {
    const meter = this.localIdentity === null ? undefined : this.meters.get(this.localIdentity);
    if (this.wait === null || !meter) return 0;
    if (meter.chain) return meter.chain[kind]();
    return this.levels.get(this.localIdentity as string) ?? 0;
  }

  meterWanted(): boolean {
    return !this.hidden && this.meters.size > 0;
  }

  setHidden(hidden: boolean): void {
    if (hidden === this.hidden) return;
    this.hidden = hidden;
    if (hidden) {
      const untold = this.stopLoop();
      for (const meter of this.meters.values()) this.unhook(meter);
      this.levels.clear();
      if (this.flags.clear() || untold) this.deps.onSpeakingChange();
      return;
    }
    for (const meter of this.meters.values()) this.build(meter);
    this.ensureLoop();
  }

  /** A new playback context: every analyser is built again on it. */
  rebuild(): void {
    for (const meter of this.meters.values()) {
      this.unhook(meter);
      this.build(meter);
    }
  }

  ensureLoop(): void {
    if (this.wait !== null || !this.meterWanted()) return;
    this.wait = setTimeout(this.step, Math.max(0, this.lastTickAt + TICK_MS - this.now()));
  }

  private readonly step = () => {
    this.wait = null;
    if (!this.meterWanted()) return;
    this.tick();
    this.ensureLoop();
  };

  private readonly tell = () => {
    this.raf = null;
    this.deps.onSpeakingChange();
  };

  tick(): void {
    const now = this.now();
    if (now - this.lastTickAt < TICK_MS) return;
    this.lastTickAt = now;
    let changed = false;
    for (const [identity, meter] of this.meters) {
      const level = this.read(meter);
      if (level === null) continue;
      this.levels.set(identity, level);
      if (this.flags.observe(identity, level, now)) changed = true;
    }
    if (changed && this.raf === null) this.raf = this.frame(this.tell);
  }

  close(): void {
    this.stopLoop();
    for (const identity of [...this.meters.keys()]) this.detach(identity);
    this.localIdentity = null;
  }

  private read(meter: Meter): number | null {
    if (meter.chain) return meter.track.readyState === 'live' ? meter.chain.output() : 0;
    if (meter.ctx !== null && meter.ctx.state === 'closed') this.build(meter);
    if (!meter.source || !meter.analyser) return null;
    meter.analyser.getByteTimeDomainData(meter.bytes);
    return meter.track.readyState === 'live' ? rmsOfBytes(meter.bytes) : 0;
  }

  /** Stops reading; answers whether a speaking change was still to be told. */
  private stopLoop(): boolean {
    const untold = this.raf !== null;
    if (this.raf !== null) this.cancelFrame(this.raf);
    if (this.wait !== null) clearTimeout(this.wait);
    this.raf = null;
    this.wait = null;
    return untold;
  }

  private build(meter: Meter): void {
    this.unhook(meter);
    if (meter.chain || this.hidden || meter.track.readyState === 'ended') return;
    const ctx = this.deps.context();
    if (!ctx) return;
    try {
      const analyser = meter.analyser && meter.ctx === ctx ? meter.analyser : ctx.createAnalyser();
      analyser.fftSize = FFT_SIZE;
      analyser.smoothingTimeConstant = SMOOTHING;
      const source = ctx.createMediaStreamSource(new MediaStream([meter.track]));
      source.connect(analyser);
      Object.assign(meter, { ctx, source, analyser });
    } catch (error) {
      console.warn('[голос] измеритель уровня не собрался:', error);
    }
  }

  private unhook(meter: Meter): void {
    try {
      meter.source?.disconnect();
    } catch {
      // Already disconnected.
    }
    meter.source = null;
  }
}
