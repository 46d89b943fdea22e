// The box path's processing inside the microphone worker: high-pass, own gain before the model,
// the model, the yield stage, the noise gate, the transmit gate, the boost curve and the limiter;
// the stages run in the order of `MIC_STAGE_ORDER`, as the graph paths wire them, so both paths
// sound alike (its test holds it to that list).

import { NoiseGateCore, type GateOptions } from '../../../../../df/noiseGateCore';
import { LIMITER_CEILING, OutputLimiterCore } from '../../../../../df/limiterCore';
import { TRANSMIT_CLOSE_S, TRANSMIT_OPEN_TIME_S } from '../transmitFade';
import { HighPass } from './highPass';
import type { WorkerEngine } from './workerEngine';
import { createYieldStage, type YieldMode, type YieldStage } from './yieldSlot';

export const CHAIN_RATE = 48_000;
export const SILENCE_LEVEL = 1e-5;
export const INPUT_GAP_MS = 200;
const HIGH_PASS_HZ = 100;
const BOOST_KNEE = 0.5;
const BOOST_SPAN = LIMITER_CEILING - BOOST_KNEE;

export interface ChainGateOptions extends GateOptions {
  browserNoisePass?: boolean;
}

export interface MicChainOptions {
  engine: WorkerEngine | null;
  engineBorrowed: boolean;
  gate?: ChainGateOptions;
  boost?: number;
  pttOpen?: boolean;
  уступ?: YieldMode;
  agc?: { initialGainDb?: number | null } | null;
}

export interface ChainResult {
  audio: Float32Array;
  level: number;
  outLevel: number;
  floor: number;
  /** The new silence state when it changed with this block, else null. */
  silenceEdge: boolean | null;
  costMs: number;
}

function rms(samples: ArrayLike<number>, scale = 1): number {
  if (samples.length === 0) return 0;
  let sum = 0;
  for (let i = 0; i < samples.length; i += 1) {
    const x = samples[i] * scale;
    if (Number.isFinite(x)) sum += x * x;
  }
  return Math.sqrt(sum / samples.length);
}

export const boostFactor = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 1);

export class MicChain {
  readonly sampleRate = CHAIN_RATE;
  readonly engine: WorkerEngine | null;
  private readonly engineBorrowed: boolean;
  private readonly highPass = new HighPass(CHAIN_RATE, HIGH_PASS_HZ);
  private readonly gate: NoiseGateCore;
  readonly уступ: YieldStage | null;
  private readonly ограничитель = new OutputLimiterCore();
  private boost: number;
  private pttOpen: boolean;
  private pttGain: number;
  private readonly pttCoef = 1 - Math.exp(-1 / (CHAIN_RATE * TRANSMIT_OPEN_TIME_S));
  private readonly pttCloseStep = 1 / (CHAIN_RATE * TRANSMIT_CLOSE_S);
  private silent = false;
  private readonly agcOn: boolean;
  private preGainLin: number;
  private прошлыйКадрМс: number | null = null;
  private scratch = new Float32Array(480);

  private constructor(options: MicChainOptions) {
    this.engine = options.engine;
    this.engineBorrowed = options.engineBorrowed;
    const { browserNoisePass, ...gate } = options.gate ?? {};
    this.gate = new NoiseGateCore(CHAIN_RATE, {
      ...gate,
      expandRatio: gate.expandRatio ?? (this.engine ? 1 : 1.5),
      agc: options.agc ?? null,
    });
    if (typeof browserNoisePass === 'boolean' && !this.engine) this.gate.setBrowserNoisePass(browserNoisePass, true);
    this.agcOn = this.gate.agc !== null;
    this.preGainLin = this.agcOn ? this.gate.agcWantLin() : 1;
    this.boost = boostFactor(options.boost);
    this.pttOpen = options.pttOpen ?? true;
    this.pttGain = this.pttOpen ? 1 : 0;
    const mode = options.уступ ?? 'нет';
    this.уступ = this.engine?.kind === 'rnnoise' && !this.engineBorrowed && mode !== 'нет' ? createYieldStage(mode) : null;
  }

  static create(options: MicChainOptions): MicChain {
    return new MicChain(options);
  }

  process(input: Float32Array, flags: Uint8Array | null = null): ChainResult {
    const started = performance.now();
    const level = rms(input, this.preGainLin);
    if (this.scratch.length < input.length) this.scratch = new Float32Array(input.length);
    const block = this.scratch.subarray(0, input.length);
    this.highPass.process(input, block);
    if (this.agcOn) this.applyOwnGain(block);
    this.уступ?.push(block, flags);
    const modelOut = this.engine ? this.engine.process(block) : Float32Array.from(block);
    if (modelOut.length === 0) {
      return { audio: modelOut, level, outLevel: 0, floor: 0, silenceEdge: null, costMs: performance.now() - started };
    }
    const floor = rms(modelOut);
    // The model's answer is a fresh array of the chain's own: the later stages work on it in place.
    const audio = modelOut;
    this.уступ?.mix(audio);
    this.gate.process(audio, audio);
    this.applyTransmitGate(audio);
    if (this.boost > 1.0001) this.applyBoost(audio);
    this.ограничитель.process(audio);
    let silent = true;
    for (let i = 0; i < audio.length; i += 1) {
      if (Math.abs(audio[i]) > SILENCE_LEVEL) {
        silent = false;
        break;
      }
    }
    const silenceEdge = silent !== this.silent ? silent : null;
    this.silent = silent;
    return { audio, level, outLevel: rms(audio), floor, silenceEdge, costMs: performance.now() - started };
  }

  private applyOwnGain(block: Float32Array): void {
    const from = this.preGainLin;
    const to = this.gate.agcWantLin();
    const n = block.length;
    // A steady gain ramps by nothing: the same products without the ramp's division per sample.
    if (from === to) for (let i = 0; i < n; i += 1) block[i] *= from;
    else for (let i = 0; i < n; i += 1) block[i] *= from + ((to - from) * (i + 1)) / n;
    this.preGainLin = to;
    this.gate.setAgcApplied(to);
  }

  private applyTransmitGate(audio: Float32Array): void {
    const target = this.pttOpen ? 1 : 0;
    if (this.pttGain === target) {
      if (target === 0) audio.fill(0);
      return;
    }
    let g = this.pttGain;
    for (let i = 0; i < audio.length; i += 1) {
      if (target === 1) {
        g += (1 - g) * this.pttCoef;
        if (1 - g < 1e-7) g = 1;
      } else g = Math.max(0, g - this.pttCloseStep);
      audio[i] *= g;
    }
    this.pttGain = g;
  }

  private applyBoost(audio: Float32Array): void {
    for (let i = 0; i < audio.length; i += 1) {
      const x = audio[i];
      const m = Math.abs(x) * this.boost;
      const y = m <= BOOST_KNEE ? m : BOOST_KNEE + BOOST_SPAN * Math.tanh((m - BOOST_KNEE) / BOOST_SPAN);
      audio[i] = x < 0 ? -y : y;
    }
  }

  setGateThreshold(openDb: number, closeDb?: number): void {
    this.gate.setThreshold(openDb, closeDb);
  }

  setBrowserNoisePass(on: boolean): void {
    if (!this.engine) this.gate.setBrowserNoisePass(on);
  }

  setPtt(open: boolean): void {
    this.pttOpen = open;
  }

  setBoost(factor: unknown): void {
    this.boost = boostFactor(factor);
  }

  setFarTalking(on: boolean, allowYield = true): void {
    this.уступ?.setFarTalking(on && allowYield);
    this.gate.setAgcFarTalk(on);
  }

  agcGainDb(): number | null {
    return this.gate.agcGainDb();
  }

  agcMemoryDb(): number | null {
    return this.gate.agcMemoryDb();
  }

  /** The break rule: a frame 200 ms or more after the previous one resets the chain. */
  учестьКадр(now: number): boolean {
    const previous = this.прошлыйКадрМс;
    this.прошлыйКадрМс = now;
    if (previous === null || now - previous < INPUT_GAP_MS) return false;
    this.reset();
    return true;
  }

  reset(): void {
    this.engine?.reset();
    this.gate.reset();
    this.highPass.reset();
    this.уступ?.reset();
    this.ограничитель.reset();
  }

  destroy(): void {
    if (!this.engineBorrowed) this.engine?.destroy();
  }
}
