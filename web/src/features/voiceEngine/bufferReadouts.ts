// The call's jitter buffer over the polls: its floor (the least of the last 64 values) and whether
// it has swollen above that floor without the network asking for it (no concealment) three polls
// in a row.

export const BUFFER_FLOOR_WINDOW = 64;
export const BUFFER_FLOOR_MIN_SAMPLES = 8;
export const BUFFER_SWOLLEN_POLLS = 3;
const SWOLLEN_ABOVE_FLOOR_MS = 20;
const SWOLLEN_CONCEALMENT_MAX = 0.005;

export interface BufferReadout {
  bufferMs: number | null;
  bufferNeedMs: number | null;
  bufferFloorMs: number | null;
  bufferSwollen: boolean;
}

export const noBufferReadout = (): BufferReadout => ({ bufferMs: null, bufferNeedMs: null, bufferFloorMs: null, bufferSwollen: false });

export class BufferReadouts {
  private values: number[] = [];
  private swollenPolls = 0;

  /** One poll's largest buffer, the need of that receive and the call's concealment (0..1). */
  observe(bufferMs: number | null, needMs: number | null, concealment: number | null): BufferReadout {
    if (bufferMs === null) {
      this.swollenPolls = 0;
      return { ...noBufferReadout(), bufferFloorMs: this.floor() };
    }
    this.values = [...this.values, bufferMs].slice(-BUFFER_FLOOR_WINDOW);
    const floor = this.floor();
    const above = floor !== null && bufferMs - floor >= SWOLLEN_ABOVE_FLOOR_MS && (concealment ?? 0) <= SWOLLEN_CONCEALMENT_MAX;
    this.swollenPolls = above ? this.swollenPolls + 1 : 0;
    return {
      bufferMs: Math.round(bufferMs),
      bufferNeedMs: needMs === null ? null : Math.round(needMs),
      bufferFloorMs: floor === null ? null : Math.round(floor),
      bufferSwollen: this.swollenPolls >= BUFFER_SWOLLEN_POLLS,
    };
  }

  reset(): void {
    this.values = [];
    this.swollenPolls = 0;
  }

  private floor(): number | null {
    return this.values.length >= BUFFER_FLOOR_MIN_SAMPLES ? Math.min(...this.values) : null;
  }
}
