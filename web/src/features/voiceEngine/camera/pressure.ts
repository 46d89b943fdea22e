// Whether the background costs the computer more than it has: over the last 3 s of time between
// processed frames, more than 60 % of that time spent on frames, or a median frame above 50 ms.

const WINDOW_MS = 3000;
const SHARE = 0.6;
const MEDIAN_MS = 50;

export class PressureWatch {
  private frames: { cost: number; gap: number }[] = [];
  private last: number | null = null;

  /** One processed frame's cost at `now`; answers whether the computer is under pressure. */
  feed(costMs: number, now: number): boolean {
    const gap = this.last === null ? 0 : Math.max(0, now - this.last);
    this.last = now;
    this.frames.push({ cost: costMs, gap });
    let span = this.frames.reduce((sum, frame) => sum + frame.gap, 0);
    while (this.frames.length > 1 && span - this.frames[0]!.gap >= WINDOW_MS) span -= this.frames.shift()!.gap;
    if (span < WINDOW_MS) return false;
    const costs = this.frames.map((frame) => frame.cost).sort((a, b) => a - b);
    const total = costs.reduce((sum, cost) => sum + cost, 0);
    const median = costs[Math.floor(costs.length / 2)]!;
    const pressed = total > WINDOW_MS * SHARE || median > MEDIAN_MS;
    if (pressed) this.reset();
    return pressed;
  }

  reset(): void {
    this.frames = [];
    this.last = null;
  }
}
