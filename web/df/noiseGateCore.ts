// The microphone's one noise gate, shared by the audio worklet (128-sample quanta) and the
// microphone worker (480-sample frames). Detection runs on the signal as it arrives while the audio
// passes a 6 ms delay line, so the gate is already open when the first consonant reaches the output.

import { AgcCore } from './agcCore.js';
import { BrowserNoisePass } from './browserNoisePass.js';

export const LOOKAHEAD_MS = 6;
export const ATTACK_MS = 1;
export const RELEASE_MS = 12;
export const MIN_HOLD_MS = 20;
export const RAMP_MS = 4;
export const LOUD_MEM_MS = 3;
export const EXPAND_THRESHOLD_DB = -34;
export const EXPAND_RATIO = 1.5;
export const HOLD_MS = 180;
export const QUIET_GAIN = 0.1;
export const QUIET_CEILING = 0.0001;
export const QUIET_ATTACK_MS = 160;
export const QUIET_REFERENCE_MS = 20;
export const ZERO_AFTER_MS = 1200;

const DEFAULT_OPEN_DB = -45;

export interface GateOptions {
  openThreshold?: number | null;
  closeThreshold?: number | null;
  holdMs?: number | null;
  releaseMs?: number | null;
  minHoldMs?: number | null;
  quietGain?: number | null;
  loudMemMs?: number | null;
  bandResetsHold?: boolean | null;
  zeroAfterMs?: number | null;
  expandThresholdDb?: unknown;
  expandRatio?: unknown;
  agc?: { initialGainDb?: number | null; targetDb?: number | null } | null;
}

const orDefault = (value: number | null | undefined, fallback: number) => (value ?? fallback);
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const coefficient = (rate: number, ms: number) => Math.exp(-1 / ((rate * ms) / 1000));

export class NoiseGateCore {
  private readonly rate: number;
  private openDb: number;
  private closeDb: number;
  private readonly holdMs: number;
  private readonly minHoldMs: number;
  private readonly quietGain: number;
  private readonly loudMemMs: number;
  private readonly bandResetsHold: boolean;
  private readonly zeroAfterMs: number;
  expandThresholdDb: unknown;
  expandRatio: unknown;
  private expandLin = 1;
  private expandExponent = 0;
  private expanding = false;

  private readonly delay: Float32Array;
  private writeAt = 0;
  private readonly attack: number;
  private readonly release: number;
  private readonly referenceCoefficient: number;
  private readonly rampStep: number;
  private env = 0;
  private open = false;
  private heldFor = 0;
  private loudFor = 0;
  private loudGapFor = 0;
  private closedFor = 0;
  private gain = 0;
  private quietReference = 0;
  private quietAttackLeft = 0;

  readonly agc: AgcCore | null;
  private agcAppliedInv: number;
  private browserNoisePass: BrowserNoisePass | null = null;
  private browserCapture = false;

  constructor(rate: number, options: GateOptions = {}) {
    this.rate = rate;
    this.openDb = orDefault(options.openThreshold, DEFAULT_OPEN_DB);
    this.closeDb = orDefault(options.closeThreshold, this.openDb - 10);
    this.holdMs = orDefault(options.holdMs, HOLD_MS);
    this.minHoldMs = orDefault(options.minHoldMs, MIN_HOLD_MS);
    this.quietGain = orDefault(options.quietGain, QUIET_GAIN);
    this.loudMemMs = orDefault(options.loudMemMs, LOUD_MEM_MS);
    this.bandResetsHold = options.bandResetsHold ?? false;
    this.zeroAfterMs = orDefault(options.zeroAfterMs, ZERO_AFTER_MS);
    this.expandThresholdDb = options.expandThresholdDb;
    this.expandRatio = options.expandRatio;
    this.настроитьРасширитель();

    this.delay = new Float32Array(Math.max(1, Math.round((rate * LOOKAHEAD_MS) / 1000)));
    this.attack = coefficient(rate, ATTACK_MS);
    this.release = coefficient(rate, orDefault(options.releaseMs, RELEASE_MS));
    this.referenceCoefficient = coefficient(rate, QUIET_REFERENCE_MS);
    this.rampStep = 1 / Math.max(1, Math.round((rate * RAMP_MS) / 1000));

    this.agc = options.agc ? new AgcCore(rate, options.agc) : null;
    this.agcAppliedInv = this.agc ? 1 / this.agc.gainLin : 1;
  }

  /** Gates input into output sample for sample; the two may be the same array. */
  process(input: ArrayLike<number>, output: Float32Array): void {
    const rate = this.rate;
    const openLin = 10 ** (this.openDb / 20);
    const closeLin = 10 ** (this.closeDb / 20);
    const hold = Math.round((rate * this.holdMs) / 1000);
    const minHold = Math.round((rate * this.minHoldMs) / 1000);
    const zeroAfter = Math.round((rate * this.zeroAfterMs) / 1000);
    const loudMem = Math.max(1, Math.round((rate * this.loudMemMs) / 1000));
    const quietAttack = Math.round((rate * QUIET_ATTACK_MS) / 1000);
    const pass = this.browserNoisePass;
    const agc = this.agc;

    for (let i = 0; i < input.length; i += 1) {
      let x = input[i];
      // Only a finite number minus itself gives zero.
      if (x - x !== 0) x = 0;
      const mag = x < 0 ? -x : x;

      const c = mag > this.env ? this.attack : this.release;
      this.env = mag + c * (this.env - mag);

      this.quietReference = this.env + this.referenceCoefficient * (this.quietReference - this.env);
      if (this.env > 1.2 * this.quietReference && this.env * this.quietGain > QUIET_CEILING) {
        this.quietAttackLeft = quietAttack;
      } else if (this.quietAttackLeft > 0) {
        this.quietAttackLeft -= 1;
      }

      if (mag >= openLin) this.loudGapFor = 0;
      else if (this.loudGapFor < loudMem) this.loudGapFor += 1;
      const loud = this.loudGapFor < loudMem;

      if (this.env >= openLin) {
        this.open = true;
        if (loud) {
          this.heldFor = 0;
          if (this.loudFor < hold) this.loudFor += 1;
        } else if (this.loudFor <= minHold) {
          this.heldFor += 1;
          if (this.heldFor >= Math.max(minHold, this.loudFor)) this.shut();
        } else {
          this.heldFor = 0;
        }
      } else if (this.env < closeLin || !this.bandResetsHold) {
        this.heldFor += 1;
        if (this.heldFor >= Math.min(hold, Math.max(minHold, this.loudFor))) this.shut();
      } else {
        this.heldFor = 0;
      }

      if (this.open) this.closedFor = 0;
      else if (this.closedFor < zeroAfter) this.closedFor += 1;

      let target: number;
      if (this.open) target = this.цельРасширителя();
      else if (this.closedFor >= zeroAfter && this.quietAttackLeft === 0) target = 0;
      else if (this.quietAttackLeft === 0 && this.env * this.quietGain > QUIET_CEILING) target = QUIET_CEILING / this.env;
      else target = this.quietGain;

      if (this.gain < target) this.gain = Math.min(target, this.gain + this.rampStep);
      else if (this.gain > target) this.gain = Math.max(target, this.gain - this.rampStep);

      const delayed = this.delay[this.writeAt];
      this.delay[this.writeAt] = x;
      this.writeAt = this.writeAt + 1 === this.delay.length ? 0 : this.writeAt + 1;

      const raw = x * this.agcAppliedInv;
      const mix = pass ? pass.step(raw) : 0;
      output[i] =
        mix === 0 ? delayed * this.gain : mix === 1 ? delayed : delayed * (this.gain + mix * (1 - this.gain));
      if (agc) agc.sample(raw);
    }
  }

  setThreshold(openDb: number, closeDb?: number): void {
    this.openDb = openDb;
    this.closeDb = typeof closeDb === 'number' && !Number.isNaN(closeDb) ? closeDb : openDb - 10;
  }

  /** Switching on needs the expander off; `captureStart` marks a gate made for a new capture. */
  setBrowserNoisePass(on: boolean, captureStart = false): void {
    if (on) {
      if (this.expanding) return;
      this.browserCapture = captureStart;
      this.browserNoisePass ??= new BrowserNoisePass(this.rate, captureStart);
      this.browserNoisePass.enabled = true;
    } else if (this.browserNoisePass) {
      this.browserNoisePass.enabled = false;
      this.browserNoisePass.clearFloor();
    }
  }

  /** Forgets the sound before an input break; the closure count goes on, since a gap is silence too. */
  reset(): void {
    this.delay.fill(0);
    this.writeAt = 0;
    this.env = 0;
    this.open = false;
    this.heldFor = 0;
    this.loudFor = 0;
    this.loudGapFor = 0;
    this.gain = 0;
    this.quietAttackLeft = 0;
    this.quietReference = 0;
    this.agc?.reset();
    const pass = this.browserNoisePass;
    if (pass) {
      const fresh = new BrowserNoisePass(this.rate, this.browserCapture && pass.enabled);
      fresh.enabled = pass.enabled;
      this.browserNoisePass = fresh;
    }
  }

  /** Validates the expander fields and computes its constants; the only place that does. */
  настроитьРасширитель(): void {
    const threshold = isNumber(this.expandThresholdDb)
      ? Math.min(-10, Math.max(-80, this.expandThresholdDb))
      : EXPAND_THRESHOLD_DB;
    const ratio = isNumber(this.expandRatio) && this.expandRatio >= 1 ? this.expandRatio : 1;
    this.expandThresholdDb = threshold;
    this.expandRatio = ratio;
    this.expanding = ratio > 1;
    this.expandLin = 10 ** (threshold / 20);
    this.expandExponent = 1 - ratio;
  }

  /** The expander's gain for the current envelope, never below the closed floor. */
  цельРасширителя(): number {
    if (!this.expanding || this.env >= this.expandLin) return 1;
    const g = (this.expandLin / Math.max(this.env, 0.000001)) ** this.expandExponent;
    return g < this.quietGain ? this.quietGain : g;
  }

  setAgcApplied(lin: number): void {
    if (this.agc && typeof lin === 'number' && Number.isFinite(lin) && lin > 0) this.agcAppliedInv = 1 / lin;
  }

  agcWantLin(): number {
    return this.agc ? this.agc.gainLin : 1;
  }

  setAgcFarTalk(on: boolean): void {
    this.agc?.setFarTalk(on);
  }

  agcGainDb(): number | null {
    return this.agc && this.agc.learned() ? this.agc.gainDb() : null;
  }

  agcMemoryDb(): number | null {
    return this.agc && this.agc.heardSpeech() ? this.agc.gainDb() : null;
  }

  private shut(): void {
    this.open = false;
    this.loudFor = 0;
  }
}
