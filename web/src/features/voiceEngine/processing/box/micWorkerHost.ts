// The microphone worker's sessions: one at a time, each piping the capture's frames through the
// box chain into the generated track, reporting meters, silence edges and statistics. Messages are
// checked by shape and session number; a stale or malformed one is dropped and counted.

import { MicChain, CHAIN_RATE, boostFactor } from './boxChain';
import { InputJitterJudge } from './inputJitterJudge';
import { createDeepFilterEngine } from './deepFilterEngine';
import { MonoMixer } from './monoFrame';
import { OriginMapper } from './originMapper';
import { SessionEcho } from './sessionEcho';
import { EchoStage } from '../../../../../df/echoStage';
import { converterTo48k, type RateConverter } from './rateSlot';
import { createRnnoiseEngine } from './rnnoiseEngine';
import type { WorkerEngine } from './workerEngine';
import { pageMessage, type GateMessage, type StartMessage } from './workerMessages';
import type { YieldMode } from './yieldSlot';

export const STATS_MS = 500;
const METER_FRAMES = 10;
const SLOW_BLOCK_MS = 5;

export type Post = (message: Record<string, unknown>, transfer?: Transferable[]) => void;

export interface HostClock {
  now(): number;
  timeOrigin: number;
}

interface Settings {
  gate: GateMessage;
  boost: number;
  pttOpen: boolean;
  far: boolean;
  allowYield: boolean;
  browserNoisePass: boolean | null;
}

class Session {
  readonly abort = new AbortController();
  chain: MicChain | null = null;
  building: Promise<MicChain> | null = null;
  rate = 0;
  converter: RateConverter | null = null;
  converted = new Float32Array(0);
  readonly mono = new MonoMixer();
  ended = false;
  statsTimer: ReturnType<typeof setInterval> | null = null;
  framesIn = 0;
  framesOut = 0;
  receivedSamples = 0;
  segmentIn = 0;
  segmentOut = 0;
  breaks = 0;
  firstFrameMs: number | null = null;
  lastFrameMs = 0;
  lastArrival: number | null = null;
  meterFrames = 0;
  meterLevel = 0;
  meterOut = 0;
  meterFloor = 0;
  meterSlow = 0;
  running = false;
  lastDoneMs: number | null = null;
  readonly judge = new InputJitterJudge();
  readonly mapper: OriginMapper;
  echo: SessionEcho | null = null;

  constructor(
    readonly start: StartMessage,
    readonly mode: YieldMode,
    clock: HostClock,
  ) {
    const gapUs = start.pageTimeOrigin === undefined ? 0 : (clock.timeOrigin - start.pageTimeOrigin) * 1000;
    this.mapper = new OriginMapper(gapUs, () => clock.now() * 1000);
    this.gapUs = gapUs;
  }

  readonly gapUs: number;

  get number(): number | undefined {
    return this.start.сеанс;
  }
}

const reasonOf = (error: unknown) => (error instanceof Error ? error.message : String(error ?? 'ended'));

export class MicWorkerHost {
  private session: Session | null = null;
  private settings: Settings = { gate: {}, boost: 1, pttOpen: true, far: false, allowYield: true, browserNoisePass: null };
  private dfEngine: WorkerEngine | null = null;
  private dfPending: Promise<WorkerEngine> | null = null;
  private dfServed = false;
  private closing = false;
  /** Messages dropped for their shape or for naming another session. */
  dropped = 0;

  constructor(
    private readonly post: Post,
    private readonly closeWorker: () => void,
    private readonly clock: HostClock = { now: () => performance.now(), timeOrigin: performance.timeOrigin },
  ) {}

  onMessage(data: unknown): void {
    if (this.closing) return;
    const parsed = pageMessage.safeParse(data);
    if (!parsed.success) {
      this.dropped += 1;
      return;
    }
    const m = parsed.data;
    switch (m.type) {
      case 'start':
        this.startSession(m);
        return;
      case 'prepare':
        void this.prepare(m.deepFilter);
        return;
      case 'end':
        if (!this.session || (m.сеанс !== undefined && m.сеанс !== this.session.number)) this.dropped += 1;
        else this.endSession('end');
        return;
      case 'gate': {
        const gate = { openThreshold: m.openThreshold, closeThreshold: m.closeThreshold };
        this.settings.gate = { ...this.settings.gate, ...gate };
        if (typeof m.browserNoisePass === 'boolean') this.settings.browserNoisePass = m.browserNoisePass;
        this.applySettings();
        return;
      }
      case 'browser-noise-pass':
        this.settings.browserNoisePass = m.on;
        this.applySettings();
        return;
      case 'ptt':
        this.settings.pttOpen = m.open;
        this.session?.chain?.setPtt(m.open);
        return;
      case 'boost':
        this.settings.boost = boostFactor(m.factor);
        this.session?.chain?.setBoost(this.settings.boost);
        return;
      case 'far':
        if (!this.ownSession(m.сеанс)) return;
        this.settings.far = m.on;
        this.settings.allowYield = m.allowYield ?? true;
        this.session?.chain?.setFarTalking(m.on, this.settings.allowYield);
        return;
      case 'aec-raw': {
        const echo = this.ownSession(m.сеанс) ? this.session?.echo : null;
        if (echo) void echo.readRaw(m.readable as ReadableStream<AudioData>);
        else void m.readable.cancel('no echo stage').catch(() => undefined);
        return;
      }
      case 'aec-far': {
        const echo = this.ownSession(m.сеанс) ? this.session?.echo : null;
        if (echo) echo.takeFar(m.port);
        else m.port.close();
        return;
      }
      case 'stop':
        this.stopAll();
        return;
    }
  }

  private ownSession(number: number | undefined): boolean {
    if (number === undefined || number === this.session?.number) return true;
    this.dropped += 1;
    return false;
  }

  private send(type: string, fields: Record<string, unknown> = {}, session = this.session): void {
    if (this.closing) return;
    const number = session?.number;
    this.post(number === undefined ? { type, ...fields } : { type, ...fields, сеанс: number });
  }

  private startSession(start: StartMessage): void {
    this.endSession('replaced');
    const mode: YieldMode = start.уступ === 'вето' && !start.aec ? 'нет' : (start.уступ ?? 'дальний');
    this.settings = {
      gate: start.gate ?? {},
      boost: boostFactor(start.boost),
      pttOpen: start.pttOpen ?? true,
      far: false,
      allowYield: true,
      browserNoisePass: typeof start.gate?.browserNoisePass === 'boolean' ? start.gate.browserNoisePass : null,
    };
    const session = new Session(start, mode, this.clock);
    this.session = session;
    if (start.aec) session.echo = new SessionEcho(start.aec.holdMax, { now: () => this.clock.now(), gapUs: session.gapUs }, (reason) => this.send('aec-error', { reason }, session));
    session.statsTimer = setInterval(() => this.postStats(session), STATS_MS);
    const transformer = new TransformStream<AudioData, AudioData>({
      transform: (frame, controller) => this.onFrame(session, frame, controller),
    });
    start.readable
      .pipeThrough(transformer, { signal: session.abort.signal })
      .pipeTo(start.writable, { signal: session.abort.signal })
      .then(
        () => 'done',
        (error: unknown) => reasonOf(error),
      )
      .then((reason) => {
        this.send('ended', { reason }, session);
        this.teardown(session);
      });
  }

  private async onFrame(session: Session, frame: AudioData, controller: TransformStreamDefaultController<AudioData>): Promise<void> {
    try {
      const arrival = this.clock.now();
      session.framesIn += 1;
      if (session.framesIn === 1) this.postStats(session);
      const durationUs = (frame.numberOfFrames / frame.sampleRate) * 1e6;
      const timestamp = session.mapper.map(frame.timestamp, durationUs);
      const chain = session.chain && session.rate === frame.sampleRate ? session.chain : await this.chainFor(session, frame.sampleRate, controller);
      if (!chain) return;
      if (chain.учестьКадр(arrival)) {
        session.breaks += 1;
        session.segmentIn = 0;
        session.segmentOut = 0;
        session.converter?.reset();
      }
      const idleUs = session.lastDoneMs === null ? 0 : Math.max(0, arrival - session.lastDoneMs) * 1000;
      session.judge.frame(timestamp, durationUs, arrival * 1000, idleUs);
      session.firstFrameMs ??= timestamp / 1000;
      session.lastFrameMs = timestamp / 1000;
      let block = session.mono.mix(frame);
      if (session.converter) {
        const need = session.converter.maxOut(block.length);
        if (session.converted.length < need) session.converted = new Float32Array(need);
        block = session.converted.subarray(0, session.converter.push(block, session.converted));
      }
      session.segmentIn += block.length;
      session.receivedSamples += block.length;
      let flags: Uint8Array | null = null;
      if (session.echo) ({ audio: block, flags } = await session.echo.process(block, timestamp));
      if (session.ended) return;
      const result = chain.process(block, flags);
      if (result.silenceEdge !== null) this.send('silence', { silent: result.silenceEdge }, session);
      this.meter(session, result);
      if (result.audio.length === 0) return;
      session.segmentOut += result.audio.length;
      const backlog = session.segmentIn - session.segmentOut + (session.echo ? EchoStage.LATENCY : 0);
      const frame48 = Math.round((frame.numberOfFrames * CHAIN_RATE) / frame.sampleRate);
      const outStamp = Math.round(timestamp + ((frame48 - backlog - result.audio.length) / CHAIN_RATE) * 1e6);
      controller.enqueue(
        new AudioData({ format: 'f32-planar', sampleRate: CHAIN_RATE, numberOfFrames: result.audio.length, numberOfChannels: 1, timestamp: outStamp, data: result.audio as Float32Array<ArrayBuffer> }),
      );
      session.framesOut += 1;
      if (!session.running) {
        session.running = true;
        this.send('running', {}, session);
      }
    } finally {
      session.lastDoneMs = this.clock.now();
      frame.close();
    }
  }

  private async chainFor(session: Session, rate: number, controller: TransformStreamDefaultController<AudioData>): Promise<MicChain | null> {
    const refuse = () => {
      const reason = `sampleRate ${rate}`;
      this.send('unsupported', { reason }, session);
      controller.error(new Error(reason));
      return null;
    };
    if (rate !== CHAIN_RATE) {
      // With the echo stage asked for, the processed stream must already be at 48 kHz.
      if (session.start.aec) return refuse();
      const converter = converterTo48k(rate);
      if (!converter) return refuse();
      session.converter = converter;
    } else {
      session.converter = null;
    }
    if (session.chain) return refuse();
    session.building ??= this.buildChain(session);
    const chain = await session.building;
    session.rate = rate;
    return chain;
  }

  private async buildChain(session: Session): Promise<MicChain> {
    const start = session.start;
    let engine: WorkerEngine | null = null;
    let borrowed = false;
    if (start.engine === 'deepfilter') {
      if (!start.deepFilter && !this.dfEngine && !this.dfPending) throw new Error('deepfilter: движок не подготовлен, активов нет');
      engine = await this.cachedDeepFilter(start.deepFilter);
      if (this.dfServed) engine.reset();
      this.dfServed = true;
      borrowed = true;
    } else if (start.engine === 'rnnoise') {
      if (!start.wasm) throw new Error('rnnoise: модель не передана');
      engine = await createRnnoiseEngine(start.wasm);
    }
    if (session.ended) {
      if (!borrowed) engine?.destroy();
      throw new Error('сеанс закончен до первого кадра');
    }
    const chain = MicChain.create({
      engine,
      engineBorrowed: borrowed,
      gate: this.settings.gate,
      boost: this.settings.boost,
      pttOpen: this.settings.pttOpen,
      уступ: session.mode,
      agc: start.agc ?? null,
    });
    session.chain = chain;
    // Settings that arrived while the chain was built apply at once.
    this.applySettings();
    chain.setPtt(this.settings.pttOpen);
    chain.setBoost(this.settings.boost);
    chain.setFarTalking(this.settings.far, this.settings.allowYield);
    return chain;
  }

  private cachedDeepFilter(assets: StartMessage['deepFilter']): Promise<WorkerEngine> {
    if (this.dfEngine) return Promise.resolve(this.dfEngine);
    if (this.dfPending) return this.dfPending;
    if (!assets) return Promise.reject(new Error('deepfilter: движок не подготовлен, активов нет'));
    const pending = createDeepFilterEngine(assets).then((engine) => {
      if (this.closing) {
        engine.destroy();
        throw new Error('deepfilter: воркер закрыт');
      }
      engine.reset();
      this.dfEngine = engine;
      return engine;
    });
    this.dfPending = pending;
    pending.catch(() => undefined).finally(() => {
      if (this.dfPending === pending) this.dfPending = null;
    });
    return pending;
  }

  private async prepare(assets: NonNullable<StartMessage['deepFilter']>): Promise<void> {
    try {
      await this.cachedDeepFilter(assets);
      this.send('prepared', {}, null);
    } catch (error) {
      this.send('prepare-failed', { reason: reasonOf(error) }, null);
    }
  }

  private applySettings(): void {
    const chain = this.session?.chain;
    if (!chain) return;
    const { openThreshold, closeThreshold } = this.settings.gate;
    if (typeof openThreshold === 'number') chain.setGateThreshold(openThreshold, closeThreshold);
    if (this.settings.browserNoisePass !== null) chain.setBrowserNoisePass(this.settings.browserNoisePass);
  }

  private meter(session: Session, result: { level: number; outLevel: number; floor: number; audio: Float32Array; costMs: number }): void {
    session.meterFrames += 1;
    session.meterLevel = Math.max(session.meterLevel, result.level);
    session.meterOut = Math.max(session.meterOut, result.outLevel);
    if (result.audio.length > 0) session.meterFloor = result.floor;
    if (result.costMs > SLOW_BLOCK_MS) session.meterSlow += 1;
    if (session.meterFrames < METER_FRAMES) return;
    this.send('meter', { level: session.meterLevel, outLevel: session.meterOut, floor: session.meterFloor, slowBlocks: session.meterSlow }, session);
    session.meterFrames = session.meterSlow = 0;
    session.meterLevel = session.meterOut = 0;
  }

  private postStats(session: Session): void {
    if (session.ended) return;
    const chain = session.chain;
    const { сдвигов, ...jitter } = session.judge.counts;
    this.send(
      'stats',
      {
        framesIn: session.framesIn,
        framesOut: session.framesOut,
        receivedSamples: session.receivedSamples,
        разрывов: session.breaks,
        ...jitter,
        сдвиговОбычного: сдвигов,
        уступОкон: chain?.уступ?.окнаУступа ?? 0,
        уступВетоОкон: chain?.уступ?.окнаВето ?? 0,
        agcMemoryDb: chain?.agcMemoryDb() ?? null,
        spanMs: session.firstFrameMs === null ? 0 : session.lastFrameMs - session.firstFrameMs,
        aec: session.echo?.report() ?? null,
        droppedMessages: this.dropped + (session.echo?.dropped ?? 0),
      },
      session,
    );
  }

  private endSession(reason: string): void {
    const session = this.session;
    if (!session) return;
    session.abort.abort(new Error(reason));
    this.teardown(session);
  }

  private teardown(session: Session): void {
    if (session.ended) return;
    session.ended = true;
    if (session.statsTimer) clearInterval(session.statsTimer);
    session.echo?.close();
    session.chain?.destroy();
    session.chain = null;
    if (this.session === session) this.session = null;
  }

  private stopAll(): void {
    this.endSession('stop');
    this.closing = true;
    this.dfEngine?.destroy();
    this.dfEngine = null;
    this.closeWorker();
  }
}
