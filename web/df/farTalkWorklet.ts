// Tells the page whether the far end is audible (state changes and a tick every 2 s, which keep
// coming in a hidden tab) and, given a port, streams what is played to the microphone worker as
// the echo stage's reference. Buffers circulate with the worker; the queue toward it is bounded.

import { ProcessorBase, registerProcessor, scopeCurrentFrame, scopeSampleRate, type Block } from './workletScope.js';

export const FAR_BATCH = 512;
export const FAR_TRANSFERS = 64;
export const FAR_IN_FLIGHT = 128;
const LOUD = 10 ** (-50 / 10);
const HANG_WINDOWS = 30;
const TICK_WINDOWS = 200;

interface Port {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  onmessage: ((event: { data: unknown }) => void) | null;
  close(): void;
}

const isPort = (value: unknown): value is Port =>
  typeof value === 'object' && value !== null && typeof (value as Port).postMessage === 'function' && typeof (value as Port).close === 'function';

export class FarTalkProcessor extends ProcessorBase {
  private readonly window = Math.max(1, Math.round(scopeSampleRate() * 0.01));
  private sum = 0;
  private count = 0;
  private sinceTick = 0;
  private quiet = 0;
  private звучит = false;
  private done = false;
  private feed: Port | null = null;
  private readonly круг: Float32Array[] = [];
  private вПути = 0;
  private сброшено = 0;
  private пачка: Float32Array | null = null;
  private fill = 0;
  private first = 0;
  private loud = false;

  constructor() {
    super();
    this.port.onmessage = (event) => {
      const data = event.data as { feed?: unknown } | null;
      if (data && typeof data === 'object' && 'feed' in data && isPort(data.feed)) this.setFeed(data.feed);
      else this.done = true;
    };
  }

  get dropped(): number {
    return this.сброшено;
  }

  process(inputs: Block): boolean {
    if (this.done) return false;
    const input = inputs[0]?.[0];
    const length = input?.length || 128;
    if (this.feed) this.append(input, length);
    for (let i = 0; i < length; i += 1) {
      const v = input ? input[i] : 0;
      this.sum += Number.isFinite(v) ? v * v : 0;
      this.count += 1;
      if (this.count === this.window) this.judgeWindow();
    }
    return true;
  }

  private judgeWindow(): void {
    const loud = this.sum / this.count > LOUD;
    this.sum = 0;
    this.count = 0;
    this.sinceTick += 1;
    if (this.sinceTick >= TICK_WINDOWS) {
      this.sinceTick = 0;
      this.port.postMessage({ тик: true });
    }
    if (loud) {
      this.quiet = 0;
      if (!this.звучит) {
        this.звучит = true;
        this.port.postMessage({ звучит: true });
      }
    } else if (this.звучит) {
      this.quiet += 1;
      if (this.quiet > HANG_WINDOWS) {
        this.звучит = false;
        this.quiet = 0;
        this.port.postMessage({ звучит: false });
      }
    }
  }

  private setFeed(port: Port): void {
    try {
      this.feed?.close();
    } catch {
      // Already closed by the worker.
    }
    this.feed = port;
    this.вПути = 0;
    this.пачка = null;
    this.fill = 0;
    port.onmessage = (event) => this.takeBack(event.data);
  }

  private takeBack(data: unknown): void {
    const back = (data as { back?: unknown } | null)?.back;
    if (!Array.isArray(back)) return;
    for (const buffer of back) {
      if (!(buffer instanceof Float32Array) || buffer.length !== FAR_BATCH) continue;
      if (this.круг.length < FAR_TRANSFERS) this.круг.push(buffer);
      this.вПути = Math.max(0, this.вПути - 1);
    }
  }

  private append(input: Float32Array | undefined, length: number): void {
    const frame = scopeCurrentFrame();
    for (let i = 0; i < length; i += 1) {
      if (!this.пачка) {
        this.пачка = this.круг.pop() ?? new Float32Array(FAR_BATCH);
        this.fill = 0;
        this.first = frame + i;
        this.loud = false;
      }
      const raw = input ? input[i] : 0;
      const v = Number.isFinite(raw) ? raw : 0;
      this.пачка[this.fill] = v;
      if (v !== 0) this.loud = true;
      this.fill += 1;
      if (this.fill === FAR_BATCH) this.send();
    }
  }

  private send(): void {
    const batch = this.пачка as Float32Array;
    const feed = this.feed as Port;
    this.пачка = null;
    if (!this.loud) {
      feed.postMessage({ f: this.first, n: FAR_BATCH });
      this.круг.push(batch);
      return;
    }
    if (this.вПути >= FAR_IN_FLIGHT) {
      this.сброшено += 1;
      this.круг.push(batch);
      return;
    }
    this.вПути += 1;
    if (this.вПути <= FAR_TRANSFERS) feed.postMessage({ f: this.first, n: FAR_BATCH, d: batch }, [batch.buffer]);
    else {
      feed.postMessage({ f: this.first, n: FAR_BATCH, d: batch.slice() });
      this.круг.push(batch);
    }
  }
}

registerProcessor('quoval-far-talk', FarTalkProcessor);
