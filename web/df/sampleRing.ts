// A float ring addressed by absolute stream position: the echo stage keeps each of its streams in
// one, so that positions of different streams can be compared directly.

export const RING_SIZE = 2 ** 17;

export class SampleRing {
  private readonly data: Float32Array;
  private readonly mask: number;
  /** Samples written so far. */
  end = 0;

  constructor(size = RING_SIZE) {
    this.data = new Float32Array(size);
    this.mask = size - 1;
  }

  get size(): number {
    return this.data.length;
  }

  write(samples: ArrayLike<number>, count = samples.length): void {
    for (let i = 0; i < count; i += 1) {
      const v = samples[i];
      this.data[(this.end + i) & this.mask] = Number.isFinite(v) ? v : 0;
    }
    this.end += count;
  }

  zeros(count: number): void {
    const n = Math.min(count, this.data.length);
    for (let i = 0; i < n; i += 1) this.data[(this.end + count - n + i) & this.mask] = 0;
    this.end += count;
  }

  /** The span lies within the last ring's worth of samples written. */
  has(position: number, count: number): boolean {
    return position >= 0 && position + count <= this.end && position >= this.end - this.data.length;
  }

  read(position: number, count: number, out: Float32Array | Float64Array, offset = 0): void {
    for (let i = 0; i < count; i += 1) out[offset + i] = this.data[(position + i) & this.mask];
  }

  reset(): void {
    this.data.fill(0);
    this.end = 0;
  }
}
