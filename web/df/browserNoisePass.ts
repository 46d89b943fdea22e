// Blends the gate away when the browser's own noise suppression already leaves a loud residual:
// 10 ms windows estimate the background floor (with a quick path for a steady fan), and the blend
// follows the floor between -78 dBFS (gate untouched) and -68 dBFS (signal passes ungated).

const HISTORY = 310;
const FLOORS = 80;
const FLAGS = 380;
const FAN = 60;
const SPEECH_POWER = 10 ** (-46 / 10);
const FAN_POWER = 10 ** (-68 / 10);
const LOW_POWER = 10 ** (-78 / 10);
const STEADY_RATIO = 10 ** (0.75 / 10);
const QUARTILE_DROP = 10 ** (1.5 / 10);
const MIN_HISTORY = 18;

export class BrowserNoisePass {
  enabled = false;
  private readonly windowLength: number;
  private readonly rampLength: number;
  private readonly history = new Float64Array(HISTORY);
  private readonly sorted = new Float64Array(HISTORY);
  private historyCount = 0;
  private historyAt = 0;
  private readonly floors = new Float64Array(FLOORS);
  private floorCount = 0;
  private floorAt = 0;
  private readonly flags = new Uint8Array(FLAGS);
  private flagAt = 0;
  private flagCount = 0;
  private readonly fanPower = new Float64Array(FAN);
  private readonly fanShape = new Float64Array(FAN);
  private fanAt = 0;
  private fanRun = 0;
  private seen = 0;
  private sinceSpeech = Number.MAX_SAFE_INTEGER;
  private energy = 0;
  private diffEnergy = 0;
  private secondEnergy = 0;
  private lastX = 0;
  private lastDiff = 0;
  private filled = 0;
  private target = 0;
  private mixSamples: number;
  private startLeft: number;

  constructor(rate: number, cold: boolean) {
    this.windowLength = Math.max(1, Math.round(rate * 0.01));
    this.rampLength = Math.max(1, Math.round(rate * 0.1));
    this.startLeft = cold ? Math.round(rate * 0.4) : 0;
    this.mixSamples = cold ? this.rampLength : 0;
  }

  /** One sample on the raw scale; returns the blend 0..1 toward the ungated signal. */
  step(x: number): number {
    if (this.enabled) this.analyse(x);
    if (this.startLeft > 0) {
      this.startLeft -= 1;
      return 1;
    }
    const goal = this.target * this.rampLength;
    if (this.mixSamples < goal) this.mixSamples = Math.min(goal, this.mixSamples + 1);
    else if (this.mixSamples > goal) this.mixSamples = Math.max(goal, this.mixSamples - 1);
    return this.mixSamples / this.rampLength;
  }

  clearFloor(): void {
    this.floorCount = 0;
    this.floorAt = 0;
    this.target = 0;
  }

  private analyse(x: number): void {
    const diff = x - this.lastX;
    const second = diff - this.lastDiff;
    this.lastX = x;
    this.lastDiff = diff;
    this.energy += x * x;
    this.diffEnergy += diff * diff;
    this.secondEnergy += second * second;
    this.filled += 1;
    if (this.filled < this.windowLength) return;
    const tonal = this.diffEnergy > 0 && this.energy * this.secondEnergy < 1.12 * this.diffEnergy * this.diffEnergy;
    const shape = this.energy > 0 ? this.diffEnergy / this.energy : 0;
    this.observe(this.energy / this.windowLength, tonal, shape);
    this.energy = 0;
    this.diffEnergy = 0;
    this.secondEnergy = 0;
    this.filled = 0;
  }

  private observe(power: number, tonal: boolean, shape: number): void {
    this.seen += 1;
    this.sinceSpeech = power > SPEECH_POWER ? 0 : this.sinceSpeech + 1;
    const background = this.sinceSpeech > 2;
    this.flagCount += (background ? 1 : 0) - this.flags[this.flagAt];
    this.flags[this.flagAt] = background ? 1 : 0;
    this.flagAt = (this.flagAt + 1) % FLAGS;
    if (!background) {
      this.fanRun = 0;
      return;
    }
    this.fanPower[this.fanAt] = power;
    this.fanShape[this.fanAt] = shape;
    this.fanAt = (this.fanAt + 1) % FAN;
    this.fanRun = !tonal && power >= FAN_POWER ? Math.min(FAN, this.fanRun + 1) : 0;
    const required = this.seen === 5 ? 5 : this.sinceSpeech === 18 ? 16 : FAN;
    let estimate: number;
    if (this.fanRun >= required && this.steadyFan(required)) {
      estimate = FAN_POWER;
    } else {
      const context = Math.min(this.seen, FLAGS);
      if (this.flagCount < 0.4 * context) return;
      this.history[this.historyAt] = power;
      this.historyAt = (this.historyAt + 1) % HISTORY;
      this.historyCount = Math.min(HISTORY, this.historyCount + 1);
      if (this.historyCount < MIN_HISTORY) return;
      const sorted = this.sorted.subarray(0, this.historyCount);
      sorted.set(this.history.subarray(0, this.historyCount));
      sorted.sort();
      estimate = sorted[Math.floor(this.historyCount / 20)];
      if (estimate > LOW_POWER) {
        estimate = Math.max(estimate, sorted[Math.floor((3 * this.historyCount) / 4)] / QUARTILE_DROP);
      }
    }
    this.floors[this.floorAt] = estimate;
    this.floorAt = (this.floorAt + 1) % FLOORS;
    this.floorCount = Math.min(FLOORS, this.floorCount + 1);
    let floor = Infinity;
    for (let i = 0; i < this.floorCount; i += 1) floor = Math.min(floor, this.floors[i]);
    const t = Math.min(1, Math.max(0, (10 * Math.log10(floor) + 78) / 10));
    this.target = t * t * (3 - 2 * t);
  }

  // The last n fan windows within 0.75 dB in power and in shape: their powers become the history.
  private steadyFan(n: number): boolean {
    let minP = Infinity;
    let maxP = 0;
    let minS = Infinity;
    let maxS = 0;
    for (let k = 1; k <= n; k += 1) {
      const i = (this.fanAt - k + FAN) % FAN;
      minP = Math.min(minP, this.fanPower[i]);
      maxP = Math.max(maxP, this.fanPower[i]);
      minS = Math.min(minS, this.fanShape[i]);
      maxS = Math.max(maxS, this.fanShape[i]);
      if (maxP > minP * STEADY_RATIO || maxS > minS * STEADY_RATIO) return false;
    }
    for (let k = 0; k < n; k += 1) this.history[k] = this.fanPower[(this.fanAt - n + k + FAN) % FAN];
    this.historyCount = n;
    this.historyAt = n % HISTORY;
    this.floorCount = 0;
    this.floorAt = 0;
    return true;
  }
}
