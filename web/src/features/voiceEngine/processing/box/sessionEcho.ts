// The echo stage of one worker session: the raw capture's frames read from their own stream, the
// far reference from the far-talk port (its buffers handed back in eights), one lag or drift
// search every 250 ms, and the cost figures the session's statistics carry.

import { EchoStage } from '../../../../../df/echoStage';
import { echoKernels } from './echoKernels';
import { MonoMixer } from './monoFrame';
import { OriginMapper } from './originMapper';

export const SEARCH_MS = 250;
const RAW_WAIT_MS = 4;
const BACK_EVERY = 8;
const FAR_BATCH = 512;

export interface EchoClock {
  now(): number;
  gapUs: number;
}

/** A far batch as the far-talk worklet posts it: {f, n, d?}; anything else is refused. */
function farBatch(data: unknown): { f: number; n: number; d: Float32Array | null } | null {
  if (typeof data !== 'object' || data === null) return null;
  const { f, n, d } = data as { f?: unknown; n?: unknown; d?: unknown };
  if (typeof f !== 'number' || !Number.isFinite(f) || typeof n !== 'number' || !Number.isInteger(n) || n <= 0 || n > FAR_BATCH * 4) return null;
  if (d === undefined || d === null) return { f, n, d: null };
  return d instanceof Float32Array ? { f, n, d } : null;
}

export class SessionEcho {
  readonly stage: EchoStage;
  private readonly mapper: OriginMapper;
  private reader: ReadableStreamDefaultReader<AudioData> | null = null;
  private port: MessagePort | null = null;
  private back: ArrayBuffer[] = [];
  private timer: ReturnType<typeof setInterval> | null = null;
  private errorSent = false;
  private closed = false;
  private lastEndUs: number | null = null;
  private readonly out = new Float32Array(EchoStage.maxOut(4096));
  private readonly flags = new Uint8Array(16);
  private perSample = new Uint8Array(0);
  private readonly rawMono = new MonoMixer();
  /** Far messages refused for their shape. */
  dropped = 0;
  private cost = { sumUs: 0, calls: 0, maxUs: 0, searchMaxUs: 0, waits: 0, waitMaxUs: 0 };

  constructor(
    holdMax: number | undefined,
    private readonly clock: EchoClock,
    private readonly onError: (reason: string) => void,
  ) {
    this.stage = new EchoStage({ holdMax, kernels: echoKernels() });
    this.mapper = new OriginMapper(clock.gapUs, () => clock.now() * 1000);
    this.timer = setInterval(() => this.search(), SEARCH_MS);
  }

  /** Reads the raw capture until its stream ends or the session closes. */
  async readRaw(readable: ReadableStream<AudioData>): Promise<void> {
    if (this.reader) void this.reader.cancel('replaced').catch(() => undefined);
    const reader = readable.getReader();
    this.reader = reader;
    try {
      for (;;) {
        const { value, done } = await reader.read();
        if (done || this.closed || this.reader !== reader) {
          value?.close();
          return;
        }
        try {
          const durationUs = (value.numberOfFrames / value.sampleRate) * 1e6;
          this.stage.pushRaw(this.rawMono.mix(value), value.sampleRate, this.mapper.map(value.timestamp, durationUs), this.clock.now());
        } finally {
          value.close();
        }
      }
    } catch {
      // A raw stream that fails leaves the stage passing the processed capture through.
    }
  }

  takeFar(port: MessagePort): void {
    this.port?.close();
    this.port = port;
    port.onmessage = (event: MessageEvent) => this.onFar(event.data);
    port.start?.();
  }

  private onFar(data: unknown): void {
    if (this.closed) return;
    const batch = farBatch(data);
    if (!batch) {
      this.dropped += 1;
      return;
    }
    this.stage.pushFar(batch.f, batch.n, batch.d, this.clock.now());
    if (batch.d) this.back.push(batch.d.buffer as ArrayBuffer);
    if (this.back.length >= BACK_EVERY && this.port) {
      const buffers = this.back;
      this.back = [];
      this.port.postMessage({ back: buffers }, buffers);
    }
  }

  private search(): void {
    if (this.closed || this.errorSent) return;
    const started = this.clock.now();
    try {
      if (!this.stage.lagStep()) this.stage.driftStep();
    } catch (error) {
      this.errorSent = true;
      this.onError(error instanceof Error ? error.message : String(error));
      return;
    }
    this.cost.searchMaxUs = Math.max(this.cost.searchMaxUs, (this.clock.now() - started) * 1000);
  }

  /**
   * One processed block through the stage: waits at most 4 ms for raw audio it lacks, then
   * answers the stage's output and a near/far flag per sample for the yield stage. Both are the
   * session's own buffers and hold until the next block.
   */
  async process(block: Float32Array, timestampUs: number): Promise<{ audio: Float32Array; flags: Uint8Array }> {
    if (EchoStage.maxOut(block.length) > this.out.length) return { audio: block, flags: new Uint8Array(block.length) };
    const gap = this.lastEndUs === null ? 0 : Math.round(((timestampUs - this.lastEndUs) * 48_000) / 1e6);
    this.lastEndUs = timestampUs + (block.length / 48_000) * 1e6;
    const now = this.clock.now();
    let started = now;
    if (this.stage.rawShortfall(gap) > 0 && this.stage.rawAlive(now)) {
      this.cost.waits += 1;
      let timer: ReturnType<typeof setTimeout> | undefined;
      await Promise.race([this.stage.waitRaw(gap), new Promise((resolve) => (timer = setTimeout(resolve, RAW_WAIT_MS)))]);
      clearTimeout(timer);
      this.stage.releaseWaiter();
      started = this.clock.now();
      this.cost.waitMaxUs = Math.max(this.cost.waitMaxUs, (started - now) * 1000);
    }
    const n = this.stage.process(block, gap, started, this.out, this.flags);
    const spent = (this.clock.now() - started) * 1000;
    this.cost.sumUs += spent;
    this.cost.calls += 1;
    this.cost.maxUs = Math.max(this.cost.maxUs, spent);
    if (this.perSample.length < n) this.perSample = new Uint8Array(n);
    const perSample = this.perSample.subarray(0, n);
    // One flag per 480-sample output block, spread over its samples.
    for (let b = 0; b * 480 < n; b += 1) perSample.fill(this.flags[b] ?? 0, b * 480, Math.min(n, (b + 1) * 480));
    return { audio: this.out.subarray(0, n), flags: perSample };
  }

  /** The stage's report with the cost figures since the last one, which then start again. */
  report(): Record<string, unknown> {
    const c = this.cost;
    const figures = {
      ценаМкс: c.calls > 0 ? Math.round(c.sumUs / c.calls) : 0,
      ценаМаксМкс: Math.round(c.maxUs),
      поискМаксМкс: Math.round(c.searchMaxUs),
      ждалРаз: c.waits,
      ждалМаксМкс: Math.round(c.waitMaxUs),
    };
    this.cost = { sumUs: 0, calls: 0, maxUs: 0, searchMaxUs: 0, waits: 0, waitMaxUs: 0 };
    return { ...this.stage.report(), ...figures };
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
    this.stage.releaseWaiter();
    this.port?.close();
    this.port = null;
    void this.reader?.cancel('session ended').catch(() => undefined);
    this.reader = null;
  }
}
