// What the three graph processors share: the output half of the graph (transmit gate, boost,
// limiter, destination), the meters, the gate's retuning and its Auto tick, liveness and teardown.

import { GateTracker, gateCloseDb } from '../../../../df/gateThreshold';
import { PTT_OPEN_GAIN, micOutputCurve } from './boostCurve';
import { TRANSMIT_CLOSE_S, TRANSMIT_OPEN_TIME_S } from './transmitFade';
import { createGateNode, type GateNodeOptions } from './gateNode';
import { gateCalibrationKey, readGateSetting, type GateSetting } from './gateSetting';
import { OwnAgcNode } from './ownAgcNode';
import { restartProcessor, type RestartTarget } from './restart';
import { createSilenceWatcher } from './sideNodes';
import { MIC_STAGE_ORDER, type MicStage } from './stageOrder';
import { отпуститьВорклет } from './worklets';

export const GATE_TICK_MS = 250;

export type ProcessorName = 'mic-boost' | 'rnnoise' | 'deepfilter';

export interface ProcessorInput {
  track: MediaStreamTrack;
  audioContext?: AudioContext;
}

export interface GateReadout {
  floorDb: number | null;
  thresholdDb: number;
  adaptive: boolean;
}

export const abortError = (message: string) => new DOMException(message, 'AbortError');

function byteRms(analyser: AnalyserNode | null): number {
  if (!analyser) return 0;
  const data = new Uint8Array(analyser.fftSize);
  analyser.getByteTimeDomainData(data);
  let sum = 0;
  for (const v of data) sum += ((v - 128) / 128) ** 2;
  return Math.sqrt(sum / data.length);
}

function floatRms(analyser: AnalyserNode): number {
  const data = new Float32Array(analyser.fftSize);
  analyser.getFloatTimeDomainData(data);
  let sum = 0;
  for (const v of data) sum += v * v;
  return Math.sqrt(sum / data.length);
}

/** The processing stages a graph path puts between its own gain and the transmit gate. */
export interface GraphStages extends Record<MicStage, AudioNode | null> {
  highPass: AudioNode;
  /** The noise model, on the model paths. */
  model: AudioNode | null;
  gate: AudioNode | null;
}

export abstract class GraphProcessor implements RestartTarget {
  abstract readonly name: ProcessorName;
  protected ctx: AudioContext | undefined;
  rawTrack: MediaStreamTrack | null = null;
  processedTrack: MediaStreamTrack | null = null;
  protected source: MediaStreamAudioSourceNode | null = null;
  protected ownAgc: OwnAgcNode | null = null;
  protected highPass: BiquadFilterNode | null = null;
  protected gate: AudioWorkletNode | null = null;
  protected transmit: GainNode | null = null;
  protected shaper: WaveShaperNode | null = null;
  protected limiter: AudioWorkletNode | null = null;
  protected destination: MediaStreamAudioDestinationNode | null = null;
  protected inputAnalyser: AnalyserNode | null = null;
  protected outputAnalyser: AnalyserNode | null = null;
  protected floorAnalyser: AnalyserNode | null = null;
  protected sink: GainNode | null = null;
  protected watcher: AudioWorkletNode | null = null;
  protected extraNodes: AudioNode[] = [];
  protected readonly tracker = new GateTracker(-45);
  protected adaptiveGate = true;
  protected pttOpen = true;
  protected boost = 1;
  protected generation = 0;
  protected узелУпал = false;
  protected farTalking = false;
  private tick: ReturnType<typeof setInterval> | null = null;

  onSilence?: (silent: boolean) => void;
  onBeforeRestart?: (track: MediaStreamTrack) => void;
  onRestartFailed?: (track: MediaStreamTrack) => void;

  init({ track, audioContext }: ProcessorInput): Promise<MediaStreamTrack> {
    return this.build(track, audioContext);
  }

  restart({ track, audioContext }: ProcessorInput): Promise<MediaStreamTrack> {
    return restartProcessor(this, track, audioContext);
  }

  abstract build(track: MediaStreamTrack, audioContext: AudioContext | undefined): Promise<MediaStreamTrack>;

  holdSilent(raw: MediaStreamTrack, processed: MediaStreamTrack): void {
    this.rawTrack = raw;
    this.processedTrack = processed;
  }

  setGateOpen(open: boolean): void {
    // The gate is reasserted often; only a change moves the gain, or each call would restart the fade.
    const changed = open !== this.pttOpen;
    this.pttOpen = open;
    if (!changed || !this.transmit || !this.ctx) return;
    const gain = this.transmit.gain;
    const now = this.ctx.currentTime;
    gain.cancelScheduledValues(now);
    gain.setValueAtTime(gain.value, now);
    if (open) gain.setTargetAtTime(PTT_OPEN_GAIN, now, TRANSMIT_OPEN_TIME_S);
    else gain.linearRampToValueAtTime(0, now + TRANSMIT_CLOSE_S);
  }

  setGateThreshold(db: number): boolean {
    if (!this.gate) return false;
    this.adaptiveGate = false;
    this.stopTick();
    this.tracker.setThreshold(db);
    this.gate.port.postMessage({ openThreshold: db, closeThreshold: gateCloseDb(db) });
    this.manualThresholdSet();
    return true;
  }

  setGateAuto(on: boolean): void {
    this.adaptiveGate = on;
    if (on) this.startTick();
    else this.stopTick();
    this.autoChanged(on);
  }

  gateReadout(): GateReadout {
    const r = this.tracker.readout();
    return { floorDb: r.floorDb, thresholdDb: r.thresholdDb, adaptive: this.adaptiveGate };
  }

  setBoost(boost: number): void {
    this.boost = boost;
    if (this.shaper) this.shaper.curve = micOutputCurve(boost);
  }

  getVolume(): number {
    return this.pttOpen ? byteRms(this.inputAnalyser) : 0;
  }

  getOutputVolume(): number {
    return byteRms(this.outputAnalyser);
  }

  getGateInputVolume(): number {
    if (!this.pttOpen) return 0;
    return this.floorAnalyser ? floatRms(this.floorAnalyser) : this.getVolume();
  }

  gateLive(): boolean {
    return this.gate !== null && !this.узелУпал;
  }

  noiseFloorDb(): number | null {
    return this.isAlive() ? this.tracker.measuredFloorDb() : null;
  }

  isAlive(): boolean {
    return !this.узелУпал && !!this.ctx && this.ctx.state !== 'closed' && !!this.processedTrack && !!this.transmit;
  }

  setFarTalking(on: boolean): void {
    this.farTalking = on;
    this.ownAgc?.setFarTalk(on);
  }

  ownAgcActive(): boolean {
    return this.ownAgc !== null;
  }

  destroy(): void {
    this.generation += 1;
    this.cancelPending();
    this.processedTrack?.stop();
    this.stopTick();
    for (const node of [this.source, this.highPass, this.transmit, this.shaper, this.destination, this.inputAnalyser, this.outputAnalyser, this.floorAnalyser, this.sink, ...this.extraNodes]) {
      try {
        node?.disconnect();
      } catch {
        // Never connected.
      }
    }
    this.ownAgc?.destroy();
    отпуститьВорклет(this.gate);
    отпуститьВорклет(this.limiter);
    if (this.watcher) {
      отпуститьВорклет(this.watcher);
      this.onSilence?.(false);
    }
    this.releaseSideNodes();
    this.source = this.highPass = this.transmit = this.shaper = this.destination = null;
    this.inputAnalyser = this.outputAnalyser = this.floorAnalyser = this.sink = null;
    this.ownAgc = null;
    this.gate = this.limiter = this.watcher = null;
    this.extraNodes = [];
    this.rawTrack = null;
    this.processedTrack = null;
  }

  /** Called after a manual threshold; the boost graph also turns the browser-noise pass off. */
  protected manualThresholdSet(): void {}
  protected autoChanged(on: boolean): void {
    void on;
  }
  protected cancelPending(): void {}
  protected releaseSideNodes(): void {}

  protected markDead(label: string): void {
    this.узелУпал = true;
    console.warn(label);
  }

  /** The gate for a capture: the tracker rebuilt for its calibration key, then the node. */
  protected async makeGate(
    ctx: AudioContext,
    track: MediaStreamTrack,
    ownAgc: OwnAgcNode | null,
    startDb: (setting: GateSetting) => number,
    extra: Partial<GateNodeOptions>,
  ): Promise<AudioWorkletNode | null> {
    const setting = readGateSetting();
    this.adaptiveGate = setting.auto;
    const label = `${this.name}:${ctx.sampleRate}${ownAgc ? ':agc' : ''}`;
    const key = gateCalibrationKey(track, label);
    this.tracker.rebuildForCapture(key, setting.auto, startDb(setting));
    const readout = this.tracker.readout();
    const options: GateNodeOptions = {
      openThreshold: readout.thresholdDb,
      closeThreshold: gateCloseDb(readout.thresholdDb, this.tracker.measuredFloorDb()),
      ...extra,
      ...(ownAgc ? { agc: ownAgc.gateOptions() } : {}),
    };
    try {
      return await createGateNode(ctx, options);
    } catch {
      return null;
    }
  }

  /**
   * Source (through the own gain) to the processing stages, then transmit gate, boost, limiter, out.
   * The stages' order is the one list both paths keep (`MIC_STAGE_ORDER`); the gate's floor is read
   * after the model, or after the high-pass without one.
   */
  protected wire(ctx: AudioContext, track: MediaStreamTrack, stages: GraphStages): MediaStreamTrack {
    const chain = MIC_STAGE_ORDER.map((stage) => stages[stage]).filter((node): node is AudioNode => node !== null);
    const floorAfter = stages.model ?? stages.highPass;
    const source = ctx.createMediaStreamSource(new MediaStream([track]));
    const front: AudioNode = this.ownAgc ? this.ownAgc.node : source;
    if (this.ownAgc) source.connect(this.ownAgc.node);
    const input = ctx.createAnalyser();
    input.fftSize = 256;
    input.smoothingTimeConstant = 0.1;
    front.connect(input);
    const transmit = ctx.createGain();
    transmit.gain.value = this.pttOpen ? PTT_OPEN_GAIN : 0;
    const shaper = ctx.createWaveShaper();
    shaper.curve = micOutputCurve(this.boost);
    shaper.oversample = 'none';
    const destination = ctx.createMediaStreamDestination();
    destination.channelCount = 1;
    destination.channelCountMode = 'explicit';
    destination.channelInterpretation = 'speakers';
    const sink = ctx.createGain();
    sink.gain.value = 0;
    input.connect(sink);
    sink.connect(destination);
    let last: AudioNode = front;
    for (const node of chain) {
      last.connect(node);
      last = node;
    }
    last.connect(transmit);
    transmit.connect(shaper);
    const out: AudioNode = this.limiter ?? shaper;
    if (this.limiter) shaper.connect(this.limiter);
    out.connect(destination);
    const output = ctx.createAnalyser();
    output.fftSize = 256;
    output.smoothingTimeConstant = 0.1;
    out.connect(output);
    if (this.gate) {
      const floor = ctx.createAnalyser();
      floor.fftSize = 2048;
      floor.smoothingTimeConstant = 0;
      floorAfter.connect(floor);
      this.floorAnalyser = floor;
    }
    this.source = source;
    this.inputAnalyser = input;
    this.transmit = transmit;
    this.shaper = shaper;
    this.destination = destination;
    this.outputAnalyser = output;
    this.sink = sink;
    this.rawTrack = track;
    this.processedTrack = destination.stream.getAudioTracks()[0] ?? null;
    if (this.gate && this.adaptiveGate) this.startTick();
    void this.attachWatcher(ctx, out);
    return this.processedTrack as MediaStreamTrack;
  }

  protected highPassNode(ctx: AudioContext): BiquadFilterNode {
    const filter = ctx.createBiquadFilter();
    filter.type = 'highpass';
    filter.frequency.value = 100;
    // Web Audio gives Q in dB: a second-order Butterworth high-pass.
    filter.Q.value = 20 * Math.log10(1 / Math.SQRT2);
    this.highPass = filter;
    return filter;
  }

  private async attachWatcher(ctx: AudioContext, from: AudioNode): Promise<void> {
    const generation = this.generation;
    try {
      const watcher = await createSilenceWatcher(ctx, (silent) => {
        if (generation === this.generation) this.onSilence?.(silent);
      });
      if (generation !== this.generation || !this.sink) {
        отпуститьВорклет(watcher);
        return;
      }
      отпуститьВорклет(this.watcher);
      from.connect(watcher);
      watcher.connect(this.sink);
      this.watcher = watcher;
    } catch {
      // A graph runs without its watcher: the sender keeps transmitting.
    }
  }

  private startTick(): void {
    this.stopTick();
    if (!this.gate) return;
    this.tick = setInterval(() => {
      const floor = this.floorAnalyser;
      if (!floor || !this.gate) return;
      const change = this.tracker.observe(floatRms(floor), Date.now());
      this.tracker.запомнить(this.tracker.captureKey);
      if (change) this.gate.port.postMessage({ openThreshold: change.openDb, closeThreshold: change.closeDb });
    }, GATE_TICK_MS);
  }

  private stopTick(): void {
    if (this.tick !== null) clearInterval(this.tick);
    this.tick = null;
  }
}
