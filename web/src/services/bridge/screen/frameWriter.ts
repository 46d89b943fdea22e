// The frame worker's work, apart from the worker's globals so that it can be driven in tests:
// checks each buffer, builds a VideoFrame over it, writes with at most one frame waiting, repeats
// the last frame of a still screen and keeps the counters.
import { readFrame, type FrameHeader } from './frameFormat';

export interface FrameCounters {
  принято: number;
  отдано: number;
  сброшено: number;
  битых: number;
  ошибок: number;
  ширина: number;
  высота: number;
  пропущено: number;
  повторено: number;
  возрастМс: number | null;
  возрастХудший: number | null;
  возрастЛучший: number | null;
  возрастКогда: number | null;
}

export type WorkerReport =
  | { тип: 'готов' }
  | { тип: 'разобрано'; parsed: number }
  | ({ тип: 'приборы' } & FrameCounters)
  | { тип: 'обрыв'; почему: string };

type FrameMaker = (data: Uint8Array | VideoFrame, init: VideoFrameBufferInit | VideoFrameInit) => VideoFrame;

export interface FrameWriterDeps {
  makeFrame: FrameMaker;
  post: (report: WorkerReport) => void;
  /** Wall clock in milliseconds since the epoch. */
  now: () => number;
}

const REPEAT_AFTER_MS = 1000;

const NV12_SPACE: VideoColorSpaceInit = { primaries: 'bt709', transfer: 'bt709', matrix: 'bt709', fullRange: false };
const BGRA_SPACE: VideoColorSpaceInit = { primaries: 'bt709', transfer: 'iec61966-2-1', matrix: 'rgb', fullRange: true };

const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export class FrameWriter {
  readonly counters: FrameCounters = { принято: 0, отдано: 0, сброшено: 0, битых: 0, ошибок: 0, ширина: 0, высота: 0, пропущено: 0, повторено: 0, возрастМс: null, возрастХудший: null, возрастЛучший: null, возрастКогда: null };
  private writer: WritableStreamDefaultWriter<VideoFrame> | null = null;
  private ceiling = 0;
  private lastSequence: number | null = null;
  private lastCaptureUs: number | null = null;
  private timestamp = 0;
  private kept: VideoFrame | null = null;
  private waiting: VideoFrame | null = null;
  private busy = false;
  private lastWriteAt = -Infinity;

  constructor(private readonly deps: FrameWriterDeps) {}

  open(writable: WritableStream<VideoFrame>, ceiling: unknown): void {
    this.writer = writable.getWriter();
    this.ceiling = typeof ceiling === 'number' && Number.isFinite(ceiling) && ceiling > 0 ? ceiling : 0;
    this.deps.post({ тип: 'готов' });
  }

  frame(buffer: ArrayBuffer): void {
    if (!this.writer) return;
    const counters = this.counters;
    counters.принято += 1;
    const header = readFrame(buffer);
    if (!header) counters.битых += 1;
    else this.accept(header);
    this.deps.post({ тип: 'разобрано', parsed: counters.принято });
  }

  /** Every 250 ms: a still screen gets its last frame again once a second. */
  repeatTick(): void {
    if (!this.kept || this.busy || this.waiting || this.deps.now() - this.lastWriteAt < REPEAT_AFTER_MS) return;
    try {
      const frame = this.deps.makeFrame(this.kept, { timestamp: this.nextTimestamp(this.deps.now() * 1000) });
      this.counters.повторено += 1;
      void this.write(frame);
    } catch {
      this.counters.ошибок += 1;
      this.dropKept();
    }
  }

  report(): void {
    this.deps.post({ тип: 'приборы', ...this.counters });
  }

  stop(): void {
    this.waiting?.close();
    this.waiting = null;
    this.dropKept();
    this.writer?.close().catch(() => undefined);
    this.writer = null;
  }

  private accept(header: FrameHeader): void {
    const counters = this.counters;
    if (this.lastSequence !== null) {
      const step = (header.sequence - this.lastSequence) >>> 0;
      if (step > 1) counters.пропущено += step - 1;
    }
    this.lastSequence = header.sequence;
    counters.ширина = header.width;
    counters.высота = header.height;
    let frame: VideoFrame;
    try {
      // The browser builds no NV12 frame of odd size; native frames are always even.
      if (header.format === 'NV12' && (header.width % 2 !== 0 || header.height % 2 !== 0)) throw new Error('NV12 нечётного размера');
      frame = this.deps.makeFrame(header.payload, this.frameInit(header));
    } catch {
      counters.ошибок += 1;
      return;
    }
    this.noteAge(header.captureUs);
    this.dropKept();
    try {
      this.kept = frame.clone();
    } catch {
      this.kept = null;
    }
    if (!this.busy) {
      void this.write(frame);
      return;
    }
    if (this.waiting) {
      this.waiting.close();
      counters.сброшено += 1;
    }
    this.waiting = frame;
  }

  private frameInit(header: FrameHeader): VideoFrameBufferInit {
    const { width, height } = header;
    const scale = this.ceiling > 0 ? Math.min(1, this.ceiling / Math.max(width, height)) : 1;
    const nv12 = header.format === 'NV12';
    return {
      format: header.format,
      codedWidth: width,
      codedHeight: height,
      displayWidth: Math.max(1, Math.round(width * scale)),
      displayHeight: Math.max(1, Math.round(height * scale)),
      timestamp: this.nextTimestamp(header.captureUs),
      layout: nv12 ? [{ offset: 0, stride: width }, { offset: width * height, stride: width }] : [{ offset: 0, stride: width * 4 }],
      colorSpace: nv12 ? NV12_SPACE : BGRA_SPACE,
    };
  }

  /** Strictly increasing: the capture-time step when positive, else 1 µs. */
  private nextTimestamp(captureUs: number): number {
    if (this.lastCaptureUs !== null) {
      const step = Math.round(captureUs - this.lastCaptureUs);
      this.timestamp += step > 0 ? step : 1;
    }
    this.lastCaptureUs = captureUs;
    return this.timestamp;
  }

  private noteAge(captureUs: number): void {
    const counters = this.counters;
    const now = this.deps.now();
    const age = Math.round(now - captureUs / 1000);
    counters.возрастМс = age;
    counters.возрастХудший = counters.возрастХудший === null ? age : Math.max(counters.возрастХудший, age);
    counters.возрастЛучший = counters.возрастЛучший === null ? age : Math.min(counters.возрастЛучший, age);
    counters.возрастКогда = now;
  }

  private async write(frame: VideoFrame): Promise<void> {
    const writer = this.writer;
    this.busy = true;
    this.lastWriteAt = this.deps.now();
    try {
      if (!writer) throw new Error('писатель закрыт');
      await writer.write(frame);
      this.counters.отдано += 1;
    } catch (error) {
      this.counters.ошибок += 1;
      this.dropKept();
      this.deps.post({ тип: 'обрыв', почему: errorText(error) });
    } finally {
      frame.close();
      this.busy = false;
    }
    const next = this.waiting;
    this.waiting = null;
    if (next) await this.write(next);
  }

  private dropKept(): void {
    this.kept?.close();
    this.kept = null;
  }
}
