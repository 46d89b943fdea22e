// The connection's side of the microphone processing: which processor the settings want, building
// it on the live capture with the room hearing silence meanwhile, repairing after the SDK restarts
// the capture, and falling back to the browser's suppression and then to listening only.
import type { LocalAudioTrack } from 'livekit-client';
import { BoxMicProcessor, type BoxStallReason } from './processing/boxMicProcessor';
import { BoxReturnManager, type ProbeResult, type ReturnAnswer } from './processing/boxReturn';
import { rateConvertible } from './processing/boxRate';
import { boxAvailable, browserBoxEnv } from './processing/box/boxEnv';
import type { YieldMode } from './processing/box/yieldSlot';
import { clearSpareOwner, discardSpareWorker, prepareSpareWorker, setSpareOwner, spareReadyNow } from './processing/box/spareWorker';
import { browserCpuPressure } from './processing/cpuPressure';
import {
  DF_CACHE_CHECK_MS,
  DF_CACHE_WAIT_MS,
  готовыйDeepFilter,
  естьВКэшеDeepFilter,
  загрузитьDeepFilter,
  отметитьОтказDeepFilter,
  подписатьсяDeepFilter,
  состояниеDeepFilter,
  type DeepFilterState,
} from './processing/deepFilterAssets';
import { MicRefusalMark, micKey } from './processing/deepFilterMicRefusal';
import { отказМикрофонаDeepFilter, причинаОтказаDeepFilter } from './processing/deepFilterReasons';
import { RefusalTeller, assetRefusalText, refusalText } from './processing/deepFilterRefusals';
import { DeepFilterSwitch } from './processing/deepFilterSwitch';
import { fallBack, wantProc, собратьТракт, type ChainProcessor, type ProcKind, type ProcPath } from './processing/micAssembly';
import { MicSlot } from './processing/micSlot';
import { trackSettings } from './processing/trackSettings';
import type { MicChain } from './micChain';
import { captureChangeSettled, rawCapture } from './sdkHooks';
import { within } from './stageLimit';

const ASSEMBLY_MS = 20_000;
const MUTE_MS = 15_000;
const STEP_MS = 3_000;

/** What the chain drives on each processor, whichever path it runs on. */
export interface InstalledProcessor extends ChainProcessor {
  processedTrack: MediaStreamTrack | null;
  setGateOpen(open: boolean): void;
  setBoost(boost: number): void;
  setFarTalking(on: boolean, allowYield?: boolean): void;
  gateLive(): boolean;
  noiseFloorDb(): number | null;
  /** Levels of what the chain hears, sends and gates on. */
  getVolume(): number;
  getOutputVolume(): number;
  getGateInputVolume(): number;
  onOverload?: () => void;
}

export interface ProcessingWish {
  denoiseOn: boolean;
  engine: 'rnnoise' | 'deepfilter';
  gateEnabled: boolean;
  boost: number;
  boxAllowed: boolean;
  browserNsWanted: boolean;
  echoAllowed: boolean;
  yieldMode: YieldMode;
}

export interface MicProcessingHost {
  chain: MicChain;
  track(): LocalAudioTrack | null;
  closed(): boolean;
  userMuted(): boolean;
  gateOpen(): boolean;
  wish(): ProcessingWish;
  /** The microphone's 48 kHz context for the graph processors. */
  micContext(): AudioContext | null;
  tell(text: string): void;
  /** The suppressor lacks processor time; told once per call. */
  overloaded(): void;
  listenOnly(code: string): Promise<void>;
  /** How long the sent microphone has been quiet, in ms. */
  quietMs(): number;
  /** The processor's own gain control will not work this call. */
  ownGainLost(reason: string): void;
  /** The processor changed: gate, meters and read-outs follow. */
  changed(): void;
  /** A processor of the caller's choosing (tests); the real ones otherwise. */
  make?(kind: ProcKind, path: ProcPath, wish: ProcessingWish): InstalledProcessor;
  now?(): number;
}

type GraphMaker = typeof import('./graphProcessors').graphProcessor;
let graphMaker: Promise<GraphMaker> | null = null;
const loadGraphMaker = (): Promise<GraphMaker> => (graphMaker ??= import('./graphProcessors').then((m) => m.graphProcessor));

function realProcessor(kind: ProcKind, path: ProcPath, wish: ProcessingWish, owner: object, graph: GraphMaker | null): InstalledProcessor {
  if (path === 'box') {
    return new BoxMicProcessor({
      denoise: kind !== 'boost',
      engine: kind === 'deepfilter' ? 'deepfilter' : 'rnnoise',
      boost: wish.boost,
      gatePass: kind === 'boost' ? true : undefined,
      эхо: wish.echoAllowed,
      уступ: kind === 'rnnoise' ? wish.yieldMode : undefined,
      хозяин: owner,
    }) as unknown as InstalledProcessor;
  }
  if (!graph) throw new Error('обработка графа не загружена');
  return graph(kind, wish.boost) as unknown as InstalledProcessor;
}

export class MicProcessing {
  micProc: InstalledProcessor | null = null;
  procType: ProcKind | null = null;
  boxLive = false;
  micChainSettled = true;
  boxStalled = false;
  /** The suppressor failed this session; the browser's suppression stands in. */
  private suppressorRefused = false;
  private slot: MicSlot | null = null;
  private generation = 0;
  private returns: BoxReturnManager | null = null;
  private overloadTold = false;
  private graph: GraphMaker | null = null;
  /** The joining capture being prepared before it is published. */
  private preparing: LocalAudioTrack | null = null;
  /** A capture restart came while the joining capture was not yet the connection's microphone. */
  private repairPending = false;
  private readonly dfНеНаМикрофоне = new MicRefusalMark();
  private readonly dfRefusal: RefusalTeller;
  /** The call joins on RNNoise while DeepFilterNet's files come and its worker warms. */
  private входБезDeepFilter = false;
  private dfЗаказан = false;
  /** The joining capture, before it is the connection's microphone: a warm worker may be made for it. */
  private inputCapture: MediaStreamTrack | null = null;
  private readonly hardwareThreads = typeof navigator === 'undefined' ? 1 : (navigator.hardwareConcurrency ?? 1);
  private readonly dfПереход: DeepFilterSwitch;
  private readonly dfОтписка: () => void;

  constructor(private readonly host: MicProcessingHost) {
    this.dfRefusal = new RefusalTeller((text) => host.tell(text));
    setSpareOwner(this, () => this.нуженТёплыйDF());
    this.dfПереход = new DeepFilterSwitch({
      stillWanted: () => this.dfSwitchFits(),
      hasMic: () => host.track() !== null,
      нуженТёплыйDF: () => this.нуженТёплыйDF(),
      hardwareThreads: this.hardwareThreads,
      quietMs: () => host.quietMs(),
      warm: () => prepareSpareWorker(this),
      spareReadyNow,
      refuse: (reason) => this.отказатьсяОтDeepFilter(reason, false, undefined),
      release: () => this.прибратьЗапасDF(),
      rebuild: () => void this.rebuild(),
      now: () => this.now(),
    });
    this.dfОтписка = подписатьсяDeepFilter((state) => this.наСостояниеDeepFilter(state));
  }

  private now(): number {
    return this.host.now?.() ?? Date.now();
  }

  private capture(): MediaStreamTrack | null {
    const track = this.host.track();
    return track ? rawCapture(track) : null;
  }

  wanted(): ProcKind | null {
    return this.wantedFor(this.capture());
  }

  private wantedFor(raw: MediaStreamTrack | null): ProcKind | null {
    const w = this.host.wish();
    return wantProc({
      denoiseOn: w.denoiseOn && !this.suppressorRefused,
      engine: w.engine,
      deepFilterReady: готовыйDeepFilter() !== null,
      joiningWithoutDeepFilter: this.входБезDeepFilter,
      deepFilterRefusedHere: this.dfНеНаМикрофоне.reasonFor(raw) !== null,
      gateEnabled: w.gateEnabled,
      boost: w.boost,
    });
  }

  /** Whether a warm DeepFilterNet worker is worth keeping for the current capture. */
  нуженТёплыйDF(): boolean {
    const raw = this.capture() ?? this.inputCapture;
    if (this.host.closed() || !raw) return false;
    const w = this.host.wish();
    const wanted = w.denoiseOn && !this.suppressorRefused && w.engine === 'deepfilter' && готовыйDeepFilter() !== null;
    return wanted && this.dfНеНаМикрофоне.reasonFor(raw) === null && this.boxUsable(raw);
  }

  /** Why DeepFilterNet refused the current microphone, or null. */
  dfОтказМикрофона(): string | null {
    return this.dfНеНаМикрофоне.reasonFor(this.capture());
  }

  /**
   * The user retries, chooses DeepFilterNet again or changes the input device: the microphone may
   * try it again, and a new refusal is told again. Answers whether a refusal was forgotten.
   */
  forgetMicRefusal(): boolean {
    this.dfRefusal.forget();
    return this.dfНеНаМикрофоне.forget();
  }

  /**
   * DeepFilterNet stood neither way: a microphone's own refusal stays with that microphone, any
   * other with the model. Told before the model is marked, so the state change does not tell it again.
   */
  private отказатьсяОтDeepFilter(reason: string, отМикрофона: boolean, дальше: string | undefined, raw: MediaStreamTrack | null = null): void {
    this.dfRefusal.refused(refusalText({ reason, дальше, отМикрофона, rnnoiseInstalled: this.procType === 'rnnoise' }));
    if (отМикрофона && raw) this.dfНеНаМикрофоне.record(micKey(raw), reason);
    else отметитьОтказDeepFilter(reason);
    discardSpareWorker(this);
  }

  private dfChosen(): boolean {
    const w = this.host.wish();
    return w.denoiseOn && w.engine === 'deepfilter';
  }

  /**
   * Joining with DeepFilterNet chosen: the call starts on RNNoise at once; the files are ordered,
   * taken from the cache when they are there, and a worker is warmed on the capture when it comes.
   */
  async готовитьDeepFilterКВходу(capture: Promise<LocalAudioTrack | null>): Promise<void> {
    const state = состояниеDeepFilter();
    if (!this.dfChosen() || (state.вид === 'отказ' && state.где === 'запуск')) return;
    this.входБезDeepFilter = true;
    if (готовыйDeepFilter() === null) {
      const cached = await within(естьВКэшеDeepFilter(), DF_CACHE_CHECK_MS, 'кэш DeepFilterNet').catch(() => false);
      const loading = this.заказатьDeepFilter();
      if (cached && loading) await within(loading, DF_CACHE_WAIT_MS, 'DeepFilterNet из кэша').catch((error: unknown) => console.warn('[mic] DeepFilterNet из кэша не поднялся:', error));
    }
    const track = await capture;
    if (!track || !this.входБезDeepFilter || this.hardwareThreads <= 2) return;
    this.inputCapture ??= rawCapture(track);
    if (!this.нуженТёплыйDF()) return;
    const answer = await prepareSpareWorker(this);
    if (typeof answer === 'object') this.отказатьсяОтDeepFilter(answer.отказ, false, undefined);
    else this.прибратьЗапасDF();
  }

  /** The call has joined: DeepFilterNet may come in, in a pause of speech. */
  закончитьВходСDeepFilter(): void {
    this.входБезDeepFilter = false;
    this.inputCapture = null;
    this.перейтиНаDeepFilterВПаузе();
  }

  /** The files are downloaded once per call, when DeepFilterNet is chosen and not yet usable. */
  private заказатьDeepFilter(): Promise<unknown> | null {
    const state = состояниеDeepFilter();
    if (this.dfЗаказан || !this.dfChosen() || готовыйDeepFilter() !== null || (state.вид === 'отказ' && state.где === 'запуск')) return null;
    this.dfЗаказан = true;
    // A failed download shows in the files' state, which tells it.
    return загрузитьDeepFilter().catch(() => undefined);
  }

  /** RNNoise runs where DeepFilterNet is wanted and usable now. */
  private dfSwitchFits(): boolean {
    return !this.host.closed() && this.suppressorNow() === 'rnnoise' && this.wanted() === 'deepfilter';
  }

  private перейтиНаDeepFilterВПаузе(): void {
    if (this.dfSwitchFits()) this.dfПереход.arm();
  }

  private прибратьЗапасDF(): void {
    if (!this.нуженТёплыйDF()) discardSpareWorker(this);
  }

  private наСостояниеDeepFilter(state: DeepFilterState): void {
    if (this.host.closed()) return;
    if (state.вид === 'готово') this.перейтиНаDeepFilterВПаузе();
    else if (state.вид === 'грузится') this.dfRefusal.forget();
    else if (state.вид === 'отказ') {
      const tell = state.где === 'загрузка' ? this.dfChosen() && this.micProc?.isAlive() === true : this.suppressorNow() === 'rnnoise';
      if (tell) this.dfRefusal.refusedOnce(assetRefusalText(state));
    }
  }

  rebuild(force = false): Promise<void> {
    return this.host.chain.run(() => this.guarded(() => this.rebuildInner(force)));
  }

  private async guarded(step: () => Promise<void>): Promise<void> {
    this.micChainSettled = false;
    try {
      await step();
    } catch (error) {
      console.warn('[mic] сборка тракта сорвалась', error);
    } finally {
      this.micChainSettled = true;
      this.host.changed();
    }
  }

  private boxUsable(raw: MediaStreamTrack): boolean {
    const rate = (trackSettings(raw) as { sampleRate?: unknown } | null)?.sampleRate ?? 48_000;
    return this.host.wish().boxAllowed && !this.boxStalled && boxAvailable(browserBoxEnv) && rateConvertible(rate);
  }

  private makeProcessor(kind: ProcKind, path: ProcPath): InstalledProcessor {
    const wish = this.host.wish();
    const made = this.host.make?.(kind, path, wish) ?? realProcessor(kind, path, wish, this, this.graph);
    if (kind !== 'boost') made.onOverload = () => this.starved();
    if (made instanceof BoxMicProcessor) made.onStalled = (reason) => this.boxStalledBy(made, reason);
    return made;
  }

  private starved(): void {
    if (this.overloadTold || !this.host.wish().denoiseOn) return;
    this.overloadTold = true;
    this.host.overloaded();
  }

  /** The box reported a stall or loss: leave it for the graph, and on a loss try to come back later. */
  private boxStalledBy(processor: BoxMicProcessor, reason: BoxStallReason): void {
    if (processor !== (this.micProc as unknown)) return;
    if (!this.boxStalled) {
      this.boxStalled = true;
      console.warn(reason === 'потери' ? '[mic] коробка теряет вход — в звуковой поток браузера, пока нагрузка не уйдёт' : '[mic] breakout box stopped producing audio — back to the graph');
      if (reason === 'потери') this.returnManager().ушли();
    }
    void this.rebuild(true);
  }

  private returnManager(): BoxReturnManager {
    this.returns ??= new BoxReturnManager({
      probe: () => this.probe(),
      returnToBox: () => this.returnToBox(),
      pressure: browserCpuPressure(),
      now: () => this.now(),
    });
    return this.returns;
  }

  /** The installed box processor running the worker's own RNNoise: the one the far-talk yield acts on. */
  коробкаRnnoise(): BoxMicProcessor | null {
    const box = this.micProc as unknown;
    return box instanceof BoxMicProcessor && box.name === 'rnnoise-box' && this.procType === 'rnnoise' && box.isAlive() ? box : null;
  }

  /** The installed box processor whose echo stage runs: it takes the far reference. */
  коробкаЭха(): BoxMicProcessor | null {
    const box = this.micProc as unknown;
    return box instanceof BoxMicProcessor && box.isAlive() && box.эхоСтупеньИдёт() ? box : null;
  }

  /** Before any capture restart: the installed box lets go of its own raw capture, so the device takes the new profile. */
  отпуститьСыройЭха(): Promise<void> {
    const box = this.micProc as unknown;
    return box instanceof BoxMicProcessor ? box.отпуститьСыройЭха() : Promise.resolve();
  }

  /** The path the installed processor runs on; 'none' without a live one. */
  path(): ProcPath | 'none' {
    if (!this.micProc?.isAlive()) return 'none';
    return this.boxLive ? 'box' : 'graph';
  }

  /** The suppressor of ours that really runs, which a fallback may have made another than the one chosen. */
  suppressorNow(): 'rnnoise' | 'deepfilter' | null {
    return this.micProc?.isAlive() && this.procType !== 'boost' ? this.procType : null;
  }

  /** The installed processor when its own gain control works. */
  своейАРУ(): InstalledProcessor | null {
    const own = this.micProc as (InstalledProcessor & { ownAgcActive?: () => boolean }) | null;
    return own?.isAlive() && own.ownAgcActive?.() === true ? own : null;
  }

  private async probe(): Promise<ProbeResult | null> {
    const track = this.host.track();
    const kind = this.procType;
    if (this.host.closed() || !track || !kind || !this.micChainSettled || !boxAvailable(browserBoxEnv)) return null;
    const raw = rawCapture(track);
    if (!rateConvertible((trackSettings(raw) as { sampleRate?: unknown } | null)?.sampleRate ?? 48_000)) throw new Error('частоту захвата коробка в 48 кГц не пересчитает');
    const clone = raw.clone();
    const probe = new BoxMicProcessor({ denoise: kind !== 'boost', engine: kind === 'deepfilter' ? 'deepfilter' : 'rnnoise', проба: true });
    const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
    try {
      await probe.init({ track: clone });
      await sleep(2_000);
      const first = probe.счётВхода();
      await sleep(5_000);
      const last = probe.счётВхода();
      const spanS = (last.спанМс - first.спанМс) / 1000;
      return { droppedMs: last.выброшеноМс - first.выброшеноМс, blocksPerSecond: spanS > 0 ? (last.блоков10мс - first.блоков10мс) / spanS : null };
    } finally {
      probe.destroy();
      clone.stop();
    }
  }

  private async returnToBox(): Promise<ReturnAnswer> {
    const track = this.host.track();
    if (this.host.closed() || !this.host.wish().boxAllowed || !boxAvailable(browserBoxEnv)) return 'некуда';
    if (!track) return 'не сейчас';
    if (!rateConvertible((trackSettings(rawCapture(track)) as { sampleRate?: unknown } | null)?.sampleRate ?? 48_000)) return 'некуда';
    this.boxStalled = false;
    await this.rebuild(true);
    if (!this.boxLive) this.boxStalled = true;
    return this.boxLive ? 'вернулись' : 'некуда';
  }

  /**
   * Joining: the wanted processor on the capture before it is published. Answers whether the
   * capture may be published.
   */
  async prepareInitial(track: LocalAudioTrack): Promise<boolean> {
    const kind = this.wantedFor(rawCapture(track));
    if (!kind) return true;
    const generation = ++this.generation;
    this.preparing = track;
    const got = await within(this.assemble(kind, track, null, generation), ASSEMBLY_MS, 'обработка при входе')
      .catch((error: unknown) => {
        console.warn('[mic] сборка тракта сорвалась', error);
        return false;
      })
      .finally(() => {
        if (this.preparing === track) this.preparing = null;
      });
    if (got) return true;
    if (generation !== this.generation || this.host.closed()) return false;
    // The slot's silent clone must not be what gets published.
    await this.removeProcessor(track, 'снятие отказавшей обработки');
    if (kind !== 'boost') {
      this.suppressorRefused = true;
      this.host.ownGainLost('шумодав не встал при входе');
    }
    const sends = await fallBack({
      wanted: kind,
      restoreBrowserSuppression: () => this.restoreBrowserSuppression(track),
      browserSuppressionWanted: this.host.wish().browserNsWanted,
      gateOn: this.host.wish().gateEnabled,
      tell: (text) => this.host.tell(text),
      listenOnly: (code) => this.host.listenOnly(code.replace('live:', 'startup:')),
    });
    return sends;
  }

  /** The capture the SDK restarted is held silent by the slot; the processor is built on it again. */
  private restarted(slot: MicSlot): void {
    const track = this.host.track() ?? this.preparing;
    if (slot !== this.slot || !track) return;
    // The SDK swaps the capture in after this hook, and a restart outside the chain (an unmute that
    // reopens a device chosen while muted) finds the chain idle: the rebuild waits for the swap.
    const repair = async () => {
      await within(captureChangeSettled(track), STEP_MS, 'смена захвата').catch((error: unknown) => console.warn('[mic] смена захвата затянулась:', error));
      await this.rebuildInner(true);
    };
    void this.host.chain.run(() => this.guarded(repair));
  }

  /** The joining capture became the connection's microphone: a repair that waited for it runs. */
  published(): void {
    this.перейтиНаDeepFilterВПаузе();
    if (!this.repairPending) return;
    this.repairPending = false;
    void this.rebuild(true);
  }

  /**
   * The sender carries what the slot puts out now. A full reconnect publishes the microphone on a new
   * sender while the slot still holds the silent clone of the new capture; the chain's output that
   * takes the slot afterwards reaches no sender by itself, and the clone it replaces is stopped.
   */
  async senderFollowsSlot(): Promise<void> {
    const sender = this.host.track()?.sender;
    const output = this.slot?.processedTrack;
    if (!sender || !output || sender.track === output || output.readyState !== 'live') return;
    await within(sender.replaceTrack(output), STEP_MS, 'выход микрофона на новом отправителе').catch((error: unknown) => console.warn('[mic] выход не встал на отправителя:', error));
  }

  private async rebuildInner(force: boolean): Promise<void> {
    const track = this.host.track();
    if (!track && force && this.slot) this.repairPending = true;
    if (!track || this.host.closed()) return;
    const kind = this.wanted();
    const raw = rawCapture(track);
    const installedAlive = this.micProc?.isAlive() === true && this.slot?.processedTrack === this.micProc.processedTrack;
    if (!force && kind === this.procType && (kind === null || installedAlive)) {
      this.micProc?.setBoost(this.host.wish().boost);
      return;
    }
    const generation = ++this.generation;
    const wasUnmuted = !track.isMuted;
    if (wasUnmuted) await within(track.mute(), MUTE_MS, 'заглушение перед обработкой');
    try {
      if (kind === null) {
        await this.removeProcessor(track, 'снятие обработки микрофона');
        await this.restoreBrowserSuppression(track);
        return;
      }
      if (raw.readyState === 'ended') throw new DOMException('Захват микрофона завершён', 'NotReadableError');
      const got = await within(this.assemble(kind, track, track.sender ?? null, generation), ASSEMBLY_MS, 'обработка микрофона').catch((error: unknown) => {
        console.warn('[mic] сборка тракта сорвалась', error);
        return false;
      });
      if (got || generation !== this.generation) return;
      this.host.ownGainLost('обработчик не встал при пересборке');
      await this.removeProcessor(track, 'снятие отказавшей обработки');
      if (kind !== 'boost') this.suppressorRefused = true;
      await fallBack({
        wanted: kind,
        restoreBrowserSuppression: () => this.restoreBrowserSuppression(track),
        browserSuppressionWanted: this.host.wish().browserNsWanted,
        gateOn: this.host.wish().gateEnabled,
        tell: (text) => this.host.tell(text),
        listenOnly: (code) => this.host.listenOnly(code),
      });
    } finally {
      if (wasUnmuted && !this.host.userMuted() && !this.host.closed() && this.host.track() === track) {
        await within(track.unmute(), MUTE_MS, 'включение после обработки').catch((error: unknown) => console.warn('[mic] микрофон не включился после обработки:', error));
      }
    }
  }

  /** Builds `kind` (with its fallbacks) on the track's capture and puts it in the slot. */
  private async assemble(kind: ProcKind, track: LocalAudioTrack, sender: RTCRtpSender | null, generation: number): Promise<boolean> {
    if (!this.host.make) this.graph ??= await loadGraphMaker();
    const raw = rawCapture(track);
    const isCurrent = () => generation === this.generation && !this.host.closed() && (this.host.track() === track || this.preparing === track);
    const previous = this.micProc;
    await this.ensureSlot(track);
    if (!isCurrent()) return false;
    const got = await собратьТракт(kind, {
      track: raw,
      audioContext: this.host.micContext() ?? undefined,
      sender,
      boxUsable: this.boxUsable(raw),
      make: (k, path) => this.makeProcessor(k, path),
      refuseDeepFilter: (next, error) => this.отказатьсяОтDeepFilter(причинаОтказаDeepFilter(error), отказМикрофонаDeepFilter(error), next, raw),
      isCurrent,
    });
    if (!got) return false;
    const processor = got.processor as InstalledProcessor;
    const output = processor.processedTrack;
    if (!output || !isCurrent()) {
      processor.destroy();
      return false;
    }
    this.slot?.take(output, rawCapture(track));
    await this.senderFollowsSlot();
    if (previous && previous !== processor) previous.destroy();
    this.micProc = processor;
    this.procType = got.kind;
    this.boxLive = got.path === 'box';
    processor.setGateOpen(this.host.gateOpen());
    const wish = this.host.wish();
    if (!processor.gateLive() && (wish.gateEnabled || kind !== 'boost')) this.host.tell('Шумовой гейт не запустился — в паузах в эфир идёт звук комнаты');
    return true;
  }

  /** The slot goes on first, holding a disabled clone, so an SDK restart meanwhile is caught too. */
  private async ensureSlot(track: LocalAudioTrack): Promise<void> {
    if (this.slot) return;
    const raw = rawCapture(track);
    const silence = raw.clone();
    silence.enabled = false;
    const slot = new MicSlot(silence, raw, {
      restarted: () => this.restarted(slot),
      released: () => {
        if (this.slot !== slot) return;
        this.slot = null;
        this.forget();
      },
    });
    this.slot = slot;
    try {
      const context = this.host.micContext();
      if (context) await track.setAudioContext(context);
      await within(track.setProcessor(slot as never), STEP_MS, 'тихий выход перед обработкой');
    } catch (error) {
      this.slot = null;
      silence.stop();
      throw error;
    }
  }

  private forget(): void {
    this.micProc?.destroy();
    this.micProc = null;
    this.procType = null;
    this.boxLive = false;
  }

  private async removeProcessor(track: LocalAudioTrack, label: string): Promise<void> {
    const slot = this.slot;
    this.slot = null;
    if (slot) await within(track.stopProcessor(), ASSEMBLY_MS, label).catch((error: unknown) => console.warn(`[mic] ${label} не удалось:`, error));
    this.forget();
  }

  /** The browser's own suppression as the setting wants it, confirmed on the capture. */
  private async restoreBrowserSuppression(track: LocalAudioTrack): Promise<boolean> {
    const raw = rawCapture(track);
    if (raw.readyState === 'ended') return false;
    const wanted = this.host.wish().browserNsWanted;
    try {
      await within(raw.applyConstraints({ ...raw.getConstraints(), noiseSuppression: wanted }), STEP_MS, 'запасное шумоподавление');
    } catch (error) {
      console.warn('[mic] browser NS fallback held silent', 'apply', error);
      return false;
    }
    const applied = (trackSettings(raw) as { noiseSuppression?: unknown } | null)?.noiseSuppression;
    if (applied !== undefined && applied !== wanted) {
      console.warn('[mic] browser NS fallback held silent', 'verify');
      return false;
    }
    return true;
  }

  /** Teardown with the call: timers of the return manager and the processor. */
  close(): void {
    this.inputCapture = null;
    this.dfПереход.stop();
    this.dfОтписка();
    clearSpareOwner(this);
    this.generation += 1;
    this.returns?.close();
    this.returns = null;
    this.slot = null;
    this.forget();
  }
}
