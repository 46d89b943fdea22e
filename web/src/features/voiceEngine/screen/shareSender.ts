// The screen sender while a share is published: each poll takes its figures, steps the send mode
// and the uplink, rewrites the encodings and feeds the clamp; the SDK's layer wishes are
// intercepted so a single-step share keeps its lower step off.
import type { LocalVideoTrack } from 'livekit-client';
import { ClampState, clampReasonOf } from './clamp';
import { basesFor, differ, shareSteps, stepsInWords, type LayerWish } from './encodings';
import type { ScreenPreset } from './presets';
import { KeyFrameWatch } from './keyFrameWatch';
import { modeSample, readSendFigures, softwareEncoder, type SendFigures } from './shareStats';
import { newModeState, modeStep, type ModeState } from './sendMode';
import type { SendMode } from './shareOptions';
import { newUplinkState, topCeiling, sendStep, type UplinkOutcome, type UplinkState } from './uplink';

const STEP_SPACING_MS = 1000;
const SMALL_START_MS = 3750;
const LOW_FPS = 5;
const APP_LIMITED = 0.65;
const OBSERVE_MS = 5750;

type Quality = { quality: number; enabled: boolean };
type Layers = (isSvc: boolean, qualities: Quality[]) => Promise<void>;
type SenderTrack = Pick<LocalVideoTrack, 'sender' | 'mediaStreamTrack'>;

const WISH_OF: Record<number, LayerWish> = { 0: 'low', 1: 'medium', 2: 'high' };
const mbit = (bits: number | null) => (bits === null ? 'нет' : `${(bits / 1e6).toFixed(1)} Мбит/с`);

export interface ShareSenderOptions {
  preset: ScreenPreset;
  remembered: number | null;
  firefox: boolean;
  oneTemporalLayer: boolean;
  now: number;
  /** The wire text of the clamp changed. */
  onClamp(text: string): void;
  onFellBack(previous: string, current: string): void;
}

export class ShareSender {
  readonly mode: ModeState;
  readonly uplink: UplinkState;
  readonly clamp = new ClampState();
  /** The best uplink seen during the share, for the uplink memory. */
  запасЗаПоказ: number | null = null;
  private track: SenderTrack | null = null;
  private publishedAt = 0;
  private bases: RTCRtpEncodingParameters[] | null = null;
  private written: RTCRtpEncodingParameters[] | null = null;
  private wishes: Map<LayerWish, boolean> | null = null;
  private lastStep = -Infinity;
  private reconciling = false;
  private previous: { figures: SendFigures; t: number } | null = null;
  private noSourcePolls = 0;
  private implementation: string | null = null;
  private fellBackTold = false;
  private readonly keyFrames = new KeyFrameWatch();

  constructor(private readonly options: ShareSenderOptions) {
    this.mode = newModeState(options.preset.hint === 'detail');
    this.uplink = newUplinkState(options.remembered, options.now);
  }

  get режим(): SendMode {
    return this.options.firefox ? 'движение' : this.mode.режим;
  }

  /** Text mode, or narrow outside Firefox: the share sends one step. */
  get однойСтупенью(): boolean {
    return this.режим === 'текст' || (!this.options.firefox && this.uplink.узко);
  }

  get профильОтправки(): string {
    return `${this.режим}|${this.однойСтупенью ? 'одна' : 'лестница'}`;
  }

  attach(track: SenderTrack, now: number): void {
    this.track = track;
    this.publishedAt = now;
    if (this.options.firefox) return;
    const target = track as unknown as { setPublishingLayers?: Layers };
    const original = target.setPublishingLayers?.bind(track);
    if (!original) return;
    target.setPublishingLayers = (isSvc, qualities) => {
      this.wishes = new Map(qualities.map((entry) => [WISH_OF[entry.quality] ?? 'high', entry.enabled]));
      if (!this.однойСтупенью) return original(isSvc, qualities);
      const any = qualities.some((entry) => entry.enabled);
      const single = qualities.map((entry) => ({ ...entry, enabled: any && entry.quality === 2 }));
      console.info(`[показ] dynacast: ${wishText(qualities)} → ${wishText(single)}`);
      return original(isSvc, single);
    };
  }

  /** One statistics poll. */
  async poll(now: number, regular: boolean): Promise<void> {
    const sender = this.track?.sender;
    if (!sender) return;
    if (!regular || now - this.lastStep < STEP_SPACING_MS) return this.reconcile(now);
    this.lastStep = now;
    let figures: SendFigures;
    try {
      figures = readSendFigures(await sender.getStats());
    } catch {
      return this.reconcile(now);
    }
    const before = this.режим;
    const sample = modeSample(figures);
    if (sample) {
      this.noSourcePolls = 0;
      modeStep(this.mode, sample, now);
    } else if (figures.layers.length > 0 && this.mode.режим === 'текст' && !this.mode.закреплён && ++this.noSourcePolls >= 2) {
      this.mode.режим = 'движение';
    }
    if (this.режим !== before) console.info(`[показ] режим: ${before} → ${this.режим}`);

    const probing = this.uplink.проверка;
    if (figures.available !== null && now - this.uplink.начало >= OBSERVE_MS && (!this.uplink.узко || probing || (this.options.firefox && this.режим === 'движение'))) {
      this.запасЗаПоказ = Math.max(this.запасЗаПоказ ?? 0, figures.available);
    }
    const outcome = sendStep(this.uplink, { available: figures.available, mode: this.режим, lowFps: (this.mode.кс ?? 0) <= LOW_FPS, firefox: this.options.firefox, stuck: this.stuck(figures, now) }, now);
    this.logOutcome(outcome, figures);
    this.previous = { figures, t: now };
    this.noteEncoder(figures);
    const frames = figures.layers.reduce((sum, layer) => sum + layer.frames, 0);
    const deaf = this.keyFrames.сверитьОпорные(figures.keyRequests, figures.keyFrames, frames, figures.implementation, now);
    if (deaf) console.warn(deaf);
    const text = this.clamp.feed(clampReasonOf(figures.limitation), !softwareEncoder(figures.implementation) && figures.powerEfficient !== false);
    if (text !== null) this.options.onClamp(text);
    await this.reconcile(now);
  }

  private stuck(figures: SendFigures, now: number): boolean {
    const previous = this.previous;
    if (!previous || now <= previous.t) return false;
    const noSource = figures.sourceFrames !== null && figures.sourceFrames === previous.figures.sourceFrames;
    const frames = (list: SendFigures) => list.layers.reduce((sum, layer) => sum + layer.frames, 0);
    if (noSource && frames(figures) === frames(previous.figures)) return true;
    if (figures.pairBytes === null || previous.figures.pairBytes === null || figures.available === null) return false;
    const rate = ((figures.pairBytes - previous.figures.pairBytes) * 8 * 1000) / (now - previous.t);
    return rate < APP_LIMITED * figures.available;
  }

  private noteEncoder(figures: SendFigures): void {
    const now = figures.implementation;
    const before = this.implementation;
    if (now) this.implementation = now;
    if (!now || !before || now === before || this.fellBackTold) return;
    if (!softwareEncoder(before) && softwareEncoder(now)) {
      this.fellBackTold = true;
      this.options.onFellBack(before, now);
    }
  }

  private logOutcome(outcome: UplinkOutcome, figures: SendFigures): void {
    const estimate = mbit(this.uplink.мера ?? figures.available);
    if (outcome === 'открыт') console.info(`[показ] проверка отдачи в «${this.режим}»: потолок открыт, оценка ${estimate}`);
    else if (outcome === 'толчок') console.info(`[показ] проверка отдачи: толчок пробы — потолок ${(topCeiling(this.uplink) / 1e6).toFixed(0)} Мбит/с, оценка ${estimate}`);
    else if (outcome === 'не удалась') console.info(`[показ] проверка отдачи не удалась, оценка ${estimate}; следующая через ${Math.round(this.uplink.срок / 60_000)} мин`);
    else if (outcome === 'отменена') console.info(`[показ] проверка отдачи отменена: ${this.uplink.режим !== this.режим ? 'сменился режим' : 'экран сдвинулся'}; следующая не раньше чем через ${Math.round(10 * 2 ** (this.uplink.отмен - 1))} с`);
    else if (outcome === 'узкая' || outcome === 'широкая') console.info(`[показ] отдача ${outcome}, оценка канала ${mbit(figures.available)}`);
  }

  /** Rewrites the encodings now; a second call while one waits is dropped. */
  async reconcile(now: number): Promise<void> {
    const track = this.track;
    const sender = track?.sender;
    if (!track || !sender || this.reconciling) return;
    this.reconciling = true;
    try {
      const hint = this.режим === 'текст' ? 'detail' : this.options.preset.hint;
      if (track.mediaStreamTrack.contentHint !== hint) track.mediaStreamTrack.contentHint = hint;
      const parameters = sender.getParameters();
      const current = parameters.encodings ?? [];
      this.bases = basesFor(current, this.bases, this.written);
      const measure = this.uplink.мера;
      const next = shareSteps(this.bases, {
        mode: this.режим,
        narrow: !this.options.firefox && this.uplink.узко,
        cap: topCeiling(this.uplink),
        smallStart: now - this.publishedAt < SMALL_START_MS && (measure ?? Infinity) < 1_500_000,
        measure,
        wishes: this.wishes,
        oneTemporalLayer: this.options.oneTemporalLayer,
      });
      const degradation: RTCDegradationPreference = this.режим === 'текст' ? 'maintain-resolution' : this.options.preset.degrade;
      const withDegradation = parameters as RTCRtpSendParameters & { degradationPreference?: RTCDegradationPreference };
      if (!differ(current, next) && withDegradation.degradationPreference === degradation) return;
      console.info(`[показ] ступени: ${stepsInWords(current)} → ${stepsInWords(next)} (${this.режим}, ${this.uplink.узко ? 'узко' : 'широко'})`);
      withDegradation.encodings = next;
      withDegradation.degradationPreference = degradation;
      try {
        await sender.setParameters(withDegradation);
        this.written = next;
      } catch {
        console.warn('[показ] режим не записался — повтор в следующий опрос');
      }
    } catch {
      console.warn('[показ] сверка режима бросила — повтор в следующий опрос');
    } finally {
      this.reconciling = false;
    }
  }
}

const wishText = (qualities: Quality[]) => `{${qualities.map((entry) => `${'qhf'[entry.quality] ?? '?'}:${entry.enabled ? 1 : 0}`).join(' ')}}`;
