// The breakout-box microphone processor: the capture runs through the microphone worker instead of
// the Web Audio graph, behind the same face as the graph processors. It keeps the gate threshold
// adaptive, remembers the own gain, and watches the worker's reports for stalls, losses and overload.

import { callDiag } from '../diagnostics/pageHooks';
import { GateTracker, gateCloseDb, startGateDb } from '../../../../df/gateThreshold';
import { ownAgcForTrack, agcMemoryKey, readAgcMemory, writeAgcMemory } from './agcMemory';
import { captureDenoised, captureMismatches } from './captureChecks';
import { abortError, GATE_TICK_MS } from './graphProcessor';
import { gateCalibrationKey, readGateSetting } from './gateSetting';
import { restartProcessor, type RestartTarget } from './restart';
import { trackSettings } from './trackSettings';
import { startBoxTransport, type BoxMeter, type BoxTransport, type BoxTransportOptions } from './box/boxTransport';
import type { WorkerStats } from './box/workerMessages';
import type { YieldMode } from './box/yieldSlot';

export const WATCHDOG_MS = 1_000;
const WATCHDOG_TICKS = 3;
const STALL_REPORTS = 3;
const SLOW_WINDOW_MS = 250;
const SLOW_RATE = 97;
const SLOW_WINDOWS = 4;
const LOSS_DROP_US = 60_000;
const LOSS_DROP_REPORTS = 3;
const LOSS_DROP_SPREAD_MS = 2_000;
const DROP_WINDOW_MS = 20_000;
const DROPS_QUIET_MS = 120_000;
const OVERLOAD_METERS = 3;
const RATE_MIN_SPAN_MS = 2_000;
const BLOCK = 480;

export type BoxStallReason = 'потери' | 'вход' | 'выход' | 'воркер' | 'обрыв';

export interface BoxMicOptions {
  denoise: boolean;
  engine?: 'rnnoise' | 'deepfilter';
  boost?: number;
  gatePass?: boolean;
  adaptiveGate?: boolean;
  gateDb?: number;
  эхо?: boolean;
  уступ?: YieldMode;
  хозяин?: object;
  проба?: boolean;
  /** The transport starter; the worker transport unless a test hands in its own. */
  startTransport?: (track: MediaStreamTrack, options: BoxTransportOptions) => Promise<BoxTransport>;
}

interface Counters {
  framesIn: number;
  framesOut: number;
  spanMs: number;
  receivedSamples: number;
  reports: number;
  разрывов: number;
  выброшеноМкс: number;
  дырВходаМкс: number;
  медленныхБлоков: number;
  уступОкон: number;
  уступВетоОкон: number;
}

const zero = (): Counters => ({ framesIn: 0, framesOut: 0, spanMs: 0, receivedSamples: 0, reports: 0, разрывов: 0, выброшеноМкс: 0, дырВходаМкс: 0, медленныхБлоков: 0, уступОкон: 0, уступВетоОкон: 0 });

export class BoxMicProcessor implements RestartTarget {
  readonly name: 'deepfilter-box' | 'rnnoise-box';
  private readonly options: BoxMicOptions;
  private generation = 0;
  private transport: BoxTransport | null = null;
  rawTrack: MediaStreamTrack | null = null;
  processedTrack: MediaStreamTrack | null = null;

  private readonly tracker = new GateTracker();
  private adaptive: boolean;
  private defaultGateDb: number;
  private устройство: string | null = null;
  private lastFloor: number | null = null;
  private tick: ReturnType<typeof setInterval> | null = null;
  private browserOnly = false;
  private pttOpen = true;
  private boost: number;
  private дальнийЗвучит = false;
  private дальнийУступРазрешён = false;
  private эхоИдёт = false;
  эхоСводка: Record<string, unknown> | null = null;
  private агу: { key: string | null; db: number | null } | null = null;
  private level = 0;
  private outLevel = 0;

  private counters = zero();
  private previous = zero();
  private rateFrom = zero();
  private stalledBeats = 0;
  private входСтоял = true;
  private stalledSent = false;
  private slowWindows = 0;
  private overWindows = 0;
  private overloadSent = false;
  private silentTicks = 0;
  private watchdog: ReturnType<typeof setInterval> | null = null;
  private окноВыброшенного: { spanMs: number; us: number }[] = [];
  private первыйВыброс = false;
  private последнийВыбросМс: number | null = null;
  private спанПрежнихМс = 0;

  onSilence?: (silent: boolean) => void;
  onStalled?: (reason: BoxStallReason) => void;
  onOverload?: () => void;
  onFirstDrop?: () => void;
  onDropsQuiet?: () => boolean | void;
  onBeforeRestart?: (track: MediaStreamTrack) => void;
  onRestartFailed?: (track: MediaStreamTrack) => void;

  constructor(options: BoxMicOptions) {
    this.options = options;
    this.name = options.denoise && options.engine === 'deepfilter' ? 'deepfilter-box' : 'rnnoise-box';
    this.boost = options.boost ?? 1;
    this.adaptive = options.adaptiveGate ?? true;
    this.defaultGateDb = options.gateDb ?? startGateDb(readGateSetting(), options.denoise);
  }

  init({ track }: { track: MediaStreamTrack }): Promise<MediaStreamTrack> {
    return this.build(track);
  }

  restart({ track }: { track: MediaStreamTrack }): Promise<MediaStreamTrack> {
    return restartProcessor(this, track, undefined);
  }

  async build(track: MediaStreamTrack): Promise<MediaStreamTrack> {
    this.generation += 1;
    const generation = this.generation;
    const o = this.options;
    if (o.denoise && captureMismatches(track, { voiceIsolation: false }).length > 0) {
      track.enabled = false;
      throw new DOMException('Встроенная изоляция голоса не отключилась', 'NotReadableError');
    }
    track.enabled = true;
    const agc = ownAgcForTrack(track);
    this.устройство = gateCalibrationKey(track, `${this.name}:48000:${o.denoise}${agc ? ':agc' : ''}`);
    this.tracker.rebuildForCapture(this.устройство, this.adaptive, this.adaptive ? this.defaultGateDb : this.tracker.threshold());
    const settings = (trackSettings(track) ?? {}) as Record<string, unknown>;
    this.browserOnly = !o.denoise && captureDenoised(track);
    const echo = settings.echoCancellation;
    this.эхоИдёт = o.эхо === true && echo !== undefined && echo !== false;
    const key = agcMemoryKey(settings as { deviceId?: string; groupId?: string });
    this.агу = agc ? { key, db: readAgcMemory(key) } : null;
    const readout = this.tracker.readout();
    const gatePass = o.gatePass ?? true;
    const transport = await (o.startTransport ?? startBoxTransport)(track, {
      denoise: o.denoise,
      engine: o.engine,
      хозяин: o.хозяин,
      aec: this.эхоИдёт ? { deviceId: typeof settings.deviceId === 'string' ? settings.deviceId : undefined } : undefined,
      уступ: o.уступ,
      agc: this.агу ? { initialGainDb: this.агу.db } : undefined,
      boost: this.boost,
      pttOpen: this.pttOpen,
      gate: {
        openThreshold: readout.thresholdDb,
        closeThreshold: gateCloseDb(readout.thresholdDb, this.tracker.measuredFloorDb()),
        ...(this.browserOnly ? { expandRatio: 1 } : {}),
        ...(this.browserOnly && gatePass ? { browserNoisePass: this.adaptive } : {}),
      },
      onSilence: (silent) => generation === this.generation && this.onSilence?.(silent),
      onMeter: (meter) => generation === this.generation && this.onMeter(meter),
      onStats: (stats) => generation === this.generation && this.onStats(stats),
      onDead: (reason) => generation === this.generation && this.onDead(reason),
    });
    if (generation !== this.generation) {
      transport.stop();
      throw abortError('mic box initialization cancelled');
    }
    this.transport = transport;
    this.rawTrack = track;
    this.startWatchdog();
    transport.setPtt(this.pttOpen);
    transport.setBoost(this.boost);
    transport.setFarTalking(this.дальнийЗвучит, this.дальнийУступРазрешён && this.уступСвоемуЗахвату());
    this.processedTrack = transport.processedTrack;
    if (this.adaptive) this.startTick();
    return transport.processedTrack;
  }

  /** The yield may act only for the worker's own RNNoise on a capture with echo cancellation. */
  уступСвоемуЗахвату(): boolean {
    const raw = this.rawTrack;
    if (!raw || raw.readyState !== 'live' || !this.options.denoise || (this.options.engine ?? 'rnnoise') !== 'rnnoise') return false;
    const echo = ((trackSettings(raw) ?? {}) as Record<string, unknown>).echoCancellation;
    return echo === true || echo === 'all' || echo === 'remote-only';
  }

  private report(reason: BoxStallReason): void {
    if (this.stalledSent) return;
    this.stalledSent = true;
    this.onStalled?.(reason);
  }

  private callOwner<K extends 'onFirstDrop' | 'onDropsQuiet'>(name: K): ReturnType<NonNullable<BoxMicProcessor[K]>> | undefined {
    try {
      return this[name]?.() as ReturnType<NonNullable<BoxMicProcessor[K]>> | undefined;
    } catch (error) {
      console.warn(`[mic] ${name} хозяина бросил — сторожа коробки работают дальше:`, error);
      return undefined;
    }
  }

  private onStats(s: WorkerStats): void {
    const probe = this.options.проба === true;
    if (s.aec) this.эхоСводка = s.aec;
    // A probe measures the device, not the call: the call's report hears nothing of it.
    if (!probe) {
      if (s.aec) callDiag.сводкаСтупени(this, s.aec);
      callDiag.дрожьМикрофона(s.судимыхКадров, s.опоздали20мс, s.опоздали40мс);
    }
    if (this.агу && s.agcMemoryDb !== null) {
      this.агу.db = s.agcMemoryDb;
      if (!probe) writeAgcMemory(this.агу.key, s.agcMemoryDb, Date.now());
    }
    this.previous = this.counters;
    this.counters = {
      framesIn: s.framesIn,
      framesOut: s.framesOut,
      spanMs: s.spanMs,
      receivedSamples: s.receivedSamples,
      reports: this.previous.reports + 1,
      разрывов: s.разрывов,
      выброшеноМкс: s.выброшеноМкс,
      дырВходаМкс: s.дырВходаМкс,
      медленныхБлоков: this.previous.медленныхБлоков,
      уступОкон: s.уступОкон,
      уступВетоОкон: s.уступВетоОкон,
    };
    this.silentTicks = 0;
    const c = this.counters;
    const p = this.previous;

    const dropped = c.выброшеноМкс - p.выброшеноМкс;
    if (dropped > 0) {
      if (!this.первыйВыброс) {
        this.первыйВыброс = true;
        this.callOwner('onFirstDrop');
      }
      this.последнийВыбросМс = c.spanMs;
      this.окноВыброшенного.push({ spanMs: c.spanMs, us: dropped });
    } else if (this.первыйВыброс && this.последнийВыбросМс !== null && c.spanMs - this.последнийВыбросМс >= DROPS_QUIET_MS) {
      if (this.callOwner('onDropsQuiet') !== false) {
        this.первыйВыброс = false;
        this.последнийВыбросМс = null;
      }
    }
    this.окноВыброшенного = this.окноВыброшенного.filter((d) => c.spanMs - d.spanMs <= DROP_WINDOW_MS);

    if (c.разрывов > p.разрывов) console.warn(`[mic] вход обрывался ${c.разрывов} раз(а) — у собеседника это скачок буфера приёма`);

    const w = this.окноВыброшенного;
    const windowUs = w.reduce((n, d) => n + d.us, 0);
    if (windowUs >= LOSS_DROP_US && w.length >= LOSS_DROP_REPORTS && w[w.length - 1].spanMs - w[0].spanMs >= LOSS_DROP_SPREAD_MS && !this.stalledSent) {
      console.warn(`[mic] коробка теряет вход: браузер выбросил ${Math.round(windowUs / 1000)} мс за ${Math.round((w[w.length - 1].spanMs - w[0].spanMs) / 1000)} с, воркеру не хватает процессора`);
      this.report('потери');
    }

    const spanDelta = c.spanMs - this.rateFrom.spanMs;
    if (spanDelta >= SLOW_WINDOW_MS) {
      const blocks = c.receivedSamples > 0 ? (c.receivedSamples - this.rateFrom.receivedSamples) / BLOCK : c.framesIn - this.rateFrom.framesIn;
      const rate = blocks / (spanDelta / 1000);
      this.slowWindows = rate < SLOW_RATE ? this.slowWindows + 1 : 0;
      this.rateFrom = c;
      if (this.slowWindows >= SLOW_WINDOWS && !this.stalledSent) {
        console.warn(`[mic] breakout box is losing frames (${rate.toFixed(1)} equivalent 10ms blocks/s of 100) — back to the graph`);
        this.report('потери');
      }
    }

    if (c.framesOut > p.framesOut || c.framesOut === 0) {
      this.stalledBeats = 0;
      this.входСтоял = true;
    } else {
      this.stalledBeats += 1;
      if (c.framesIn > p.framesIn) this.входСтоял = false;
      if (this.stalledBeats >= STALL_REPORTS) {
        if (!this.входСтоял) this.transport?.неИсправен();
        this.report(this.входСтоял ? 'вход' : 'выход');
      }
    }
  }

  private onMeter(m: BoxMeter): void {
    this.level = m.level;
    this.outLevel = m.outLevel;
    this.lastFloor = m.floor;
    this.counters.медленныхБлоков += m.slowBlocks;
    this.overWindows = m.slowBlocks > 0 ? this.overWindows + 1 : 0;
    if (this.overWindows >= OVERLOAD_METERS && !this.overloadSent) {
      this.overloadSent = true;
      this.onOverload?.();
    }
  }

  private onDead(reason: string): void {
    if (this.rawTrack?.readyState === 'ended') return;
    console.warn(`[mic] breakout box died (${reason}) — back to the graph`);
    this.report('обрыв');
  }

  private startWatchdog(): void {
    this.silentTicks = 0;
    this.watchdog = setInterval(() => {
      if (this.rawTrack?.readyState === 'ended') return;
      this.silentTicks += 1;
      if (this.silentTicks < WATCHDOG_TICKS || this.stalledSent) return;
      this.transport?.неИсправен();
      console.warn('[mic] воркер коробки молчит 3 такта подряд — путь мёртв');
      this.report('воркер');
    }, WATCHDOG_MS);
  }

  private startTick(): void {
    this.stopTick();
    this.tick = setInterval(() => {
      if (this.lastFloor === null || !this.transport) return;
      const change = this.tracker.observe(this.lastFloor, Date.now());
      if (!this.options.проба) this.tracker.запомнить(this.устройство);
      if (change) this.transport.setGateThreshold(change.openDb, change.closeDb);
    }, GATE_TICK_MS);
  }

  private stopTick(): void {
    if (this.tick !== null) clearInterval(this.tick);
    this.tick = null;
  }

  private stopTransport(): void {
    this.generation += 1;
    this.processedTrack?.stop();
    this.processedTrack = null;
    this.lastFloor = null;
    this.stopTick();
    if (this.watchdog !== null) clearInterval(this.watchdog);
    this.watchdog = null;
    if (this.агу && this.агу.db !== null && !this.options.проба) writeAgcMemory(this.агу.key, this.агу.db, Date.now(), true);
    this.transport?.stop();
    this.transport = null;
    this.спанПрежнихМс += this.counters.spanMs;
    this.counters = zero();
    this.previous = zero();
    this.rateFrom = zero();
    this.stalledBeats = this.slowWindows = this.overWindows = 0;
    this.stalledSent = this.overloadSent = this.первыйВыброс = false;
    this.входСтоял = true;
    this.окноВыброшенного = [];
    this.последнийВыбросМс = null;
    this.onSilence?.(false);
  }

  holdSilent(raw: MediaStreamTrack, processed: MediaStreamTrack): void {
    this.rawTrack = raw;
    this.processedTrack = processed;
  }

  destroy(): void {
    this.stopTransport();
    this.rawTrack = null;
  }

  setGateOpen(open: boolean): void {
    this.pttOpen = open;
    this.transport?.setPtt(open);
  }

  setGateThreshold(db: number): boolean {
    if (!this.transport) return false;
    this.adaptive = false;
    this.stopTick();
    this.tracker.setThreshold(db);
    this.transport.setGateThreshold(db, gateCloseDb(db), this.browserOnly ? false : undefined);
    return true;
  }

  setGateAuto(on: boolean): void {
    this.adaptive = on;
    if (this.browserOnly && (this.options.gatePass ?? true)) this.transport?.setBrowserNoisePass(on);
    if (on && this.transport) this.startTick();
    else this.stopTick();
  }

  setBoost(boost: number): void {
    this.boost = boost;
    this.transport?.setBoost(boost);
  }

  setFarTalking(on: boolean, allowYield = true): void {
    this.дальнийЗвучит = on;
    this.дальнийУступРазрешён = allowYield;
    this.transport?.setFarTalking(on, allowYield && this.уступСвоемуЗахвату());
  }

  getVolume = () => (this.pttOpen ? this.level : 0);
  getOutputVolume = () => this.outLevel;
  getGateInputVolume = () => (this.pttOpen ? (this.lastFloor ?? this.level) : 0);
  gateLive = () => this.transport !== null;
  noiseFloorDb = () => (this.isAlive() ? this.tracker.measuredFloorDb() : null);
  ownAgcActive = () => this.агу !== null;
  isAlive = () => this.transport !== null && this.processedTrack?.readyState === 'live' && !this.stalledSent;
  stats = () => ({ framesIn: this.counters.framesIn, framesOut: this.counters.framesOut, reports: this.counters.reports });
  эхоСтупеньИдёт = () => this.эхоИдёт && this.transport !== null;
  сеансЭха = () => (this.transport ? this.generation : 0);
  опораЭха = (port: MessagePort) => (this.transport ? this.transport.aecFar(port) : port.close());
  эхоОтчёт = () => this.эхоСводка;
  отпуститьСыройЭха = () => this.transport?.отпуститьСырой() ?? Promise.resolve();
  вернутьСыройЭха = () => this.transport?.вернутьСырой();
  разрывыВхода = () => this.counters.разрывов;

  /** Blocks of 10 ms per second over the span; null under 2 s of span. */
  rateHz(): number | null {
    const c = this.counters;
    if (c.spanMs < RATE_MIN_SPAN_MS) return null;
    const blocks = c.receivedSamples > 0 ? c.receivedSamples / BLOCK : c.framesIn;
    return blocks / (c.spanMs / 1000);
  }

  счётВхода() {
    const c = this.counters;
    return {
      блоков10мс: c.receivedSamples > 0 ? c.receivedSamples / BLOCK : c.framesIn,
      спанМс: c.spanMs + this.спанПрежнихМс,
      медленныхБлоков: c.медленныхБлоков,
      выброшеноМс: c.выброшеноМкс / 1000,
      дырВходаМс: c.дырВходаМкс / 1000,
      уступОкон: c.уступОкон,
      уступВетоОкон: c.уступВетоОкон,
    };
  }
}
