// A second-order high-pass in the audio-equaliser cookbook form, as the graph's biquad node runs it.

export class HighPass {
  private readonly b0: number;
  private readonly b1: number;
  private readonly b2: number;
  private readonly a1: number;
  private readonly a2: number;
  private x1 = 0;
  private x2 = 0;
  private y1 = 0;
  private y2 = 0;

  constructor(rate: number, hz: number, q = Math.SQRT1_2) {
    const w0 = (2 * Math.PI * hz) / rate;
    const cos = Math.cos(w0);
    const alpha = Math.sin(w0) / (2 * q);
    const a0 = 1 + alpha;
    this.b0 = (1 + cos) / 2 / a0;
    this.b1 = -(1 + cos) / a0;
    this.b2 = this.b0;
    this.a1 = (-2 * cos) / a0;
    this.a2 = (1 - alpha) / a0;
  }

  process(input: ArrayLike<number>, output: Float32Array): void {
    for (let i = 0; i < input.length; i += 1) {
      const raw = input[i];
      // A non-finite sample counts as silence and never poisons the filter's memory.
      const x = Number.isFinite(raw) ? raw : 0;
      const y = this.b0 * x + this.b1 * this.x1 + this.b2 * this.x2 - this.a1 * this.y1 - this.a2 * this.y2;
      this.x2 = this.x1;
      this.x1 = x;
      this.y2 = this.y1;
      this.y1 = y;
      output[i] = y;
    }
  }

  reset(): void {
    this.x1 = this.x2 = this.y1 = this.y2 = 0;
  }
}
