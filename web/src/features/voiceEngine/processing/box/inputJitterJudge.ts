// How the capture's frames reach the worker: each frame's lateness against the usual delivery
// latency, counted in steps, and gaps split into input the browser dropped and holes in the input.
// A run of late frames is a new usual latency when the timestamps stepped back or the frames found
// the worker idle; late frames the worker itself caused stay late.

const SEGMENT = 500;
const WARM_UP = 20;
const LIMIT_MIN_US = 40_000;
const SERIES_DECIDE_US = 199_999;
const IDLE_US = 500;
const IDLE_SHARE = 0.4;
const STEPS_US = [5_000, 10_000, 20_000, 40_000] as const;

interface Late {
  latency: number;
  gap: number;
  length: number;
  idle: boolean;
}

export interface JitterCounts {
  судимыхКадров: number;
  опоздали5мс: number;
  опоздали10мс: number;
  опоздали20мс: number;
  опоздали40мс: number;
  выброшеноМкс: number;
  дырВходаМкс: number;
  сдвигов: number;
  сдвигОбычногоМкс: number;
  кадрПервогоСдвига: number;
  отвергнутоСерий: number;
}

export class InputJitterJudge {
  readonly counts: JitterCounts = { судимыхКадров: 0, опоздали5мс: 0, опоздали10мс: 0, опоздали20мс: 0, опоздали40мс: 0, выброшеноМкс: 0, дырВходаМкс: 0, сдвигов: 0, сдвигОбычногоМкс: 0, кадрПервогоСдвига: 0, отвергнутоСерий: 0 };
  private currentMin = Infinity;
  private previousMin = Infinity;
  private inSegment = 0;
  private expectedEnd: number | null = null;
  private seen = 0;
  private series: Late[] = [];
  private seriesLength = 0;
  private backStep: number | null = null;

  private baseline(): number {
    return Math.min(this.currentMin, this.previousMin);
  }

  /** All times in microseconds; `idleUs`: how long the worker was idle before this frame arrived. */
  frame(stampUs: number, durationUs: number, arrivalUs: number, idleUs: number): void {
    const latency = arrivalUs - stampUs;
    const previousEnd = this.expectedEnd;
    this.expectedEnd = stampUs + durationUs;
    this.seen += 1;
    this.noteLatency(latency);
    if (this.seen <= WARM_UP || previousEnd === null) return;
    const excess = latency - this.baseline();
    const gap = stampUs - previousEnd;
    const limit = Math.max(LIMIT_MIN_US, 4 * durationUs);
    if (excess >= limit) {
      if (gap <= -limit && this.backStep === null) this.backStep = this.series.length;
      this.series.push({ latency, gap, length: durationUs, idle: idleUs >= IDLE_US });
      this.seriesLength += durationUs;
      if (this.seriesLength >= SERIES_DECIDE_US) this.decide();
      return;
    }
    if (this.series.length > 0) this.decide();
    this.judge(latency - this.baseline(), gap, durationUs);
  }

  private noteLatency(latency: number): void {
    if (latency < this.currentMin) this.currentMin = latency;
    this.inSegment += 1;
    if (this.inSegment >= SEGMENT) {
      this.previousMin = this.currentMin;
      this.currentMin = Infinity;
      this.inSegment = 0;
    }
  }

  private decide(): void {
    const series = this.series;
    const from = this.backStep ?? 0;
    const idleShare = series.filter((f) => f.idle).length / series.length;
    const old = this.baseline();
    if (this.backStep !== null || idleShare >= IDLE_SHARE) {
      const fresh = Math.min(...series.slice(from).map((f) => f.latency));
      this.currentMin = this.previousMin = fresh;
      if (this.counts.сдвигов === 0) this.counts.кадрПервогоСдвига = this.seen;
      this.counts.сдвигов += 1;
      this.counts.сдвигОбычногоМкс += fresh - old;
      series.forEach((f, i) => this.judge(f.latency - (i < from ? old : fresh), f.gap, f.length));
    } else {
      if (Number.isFinite(old)) this.counts.отвергнутоСерий += 1;
      for (const f of series) this.judge(f.latency - old, f.gap, f.length);
    }
    this.series = [];
    this.seriesLength = 0;
    this.backStep = null;
  }

  private judge(excess: number, gap: number, length: number): void {
    const c = this.counts;
    c.судимыхКадров += 1;
    if (excess >= STEPS_US[0]) c.опоздали5мс += 1;
    if (excess >= STEPS_US[1]) c.опоздали10мс += 1;
    if (excess >= STEPS_US[2]) c.опоздали20мс += 1;
    if (excess >= STEPS_US[3]) c.опоздали40мс += 1;
    if (gap >= 0.75 * length) {
      if (excess >= length / 2) c.выброшеноМкс += gap;
      else c.дырВходаМкс += gap;
    }
  }
}
