// Camera frames through the mask, one at a time: in the mask worker, else on the page. Frames are
// paced at 30 per second and dropped while another is in flight or the options change; a frame
// that does not come back within 3 s fails the mask, and late answers of older options are dropped.
import type { MaskOptions } from '../backgroundProcessor';
import { MASK_STALLED } from '../backgroundTexts';
import { namedError } from '../cameraErrors';
import { withinLimit } from '../cameraLimit';
import { PIPELINE_CLOSED, pageEngine, startMaskWorker, type MaskEngine } from './maskEngine';
import type { FrameStats } from './maskPipeline';
import type { MaskReply } from './maskProtocol';
import { modelGeometry } from './maskSettings';
import type { SegmenterKind } from './personSegmenter';

export const INIT_LIMIT_MS = 30_000;
export const UPDATE_LIMIT_MS = 10_000;
export const FRAME_LIMIT_MS = 3000;
const INTERVAL_US = 33_333;

export interface TransformerObserver {
  onReset?(): void;
  onFrameProcessed?(stats: FrameStats): void;
  onError?(error: Error): void;
}

export const maskStalled = (): Error => namedError(MASK_STALLED, 'Camera mask stalled');

const answered = (reply: MaskReply): MaskReply => {
  if (reply.error) throw new Error(reply.error);
  return reply;
};

export class PreciseBackgroundTransformer {
  private engine: MaskEngine | null = null;
  private epoch = 0;
  private flight: Promise<unknown> | null = null;
  private updating = false;
  private closed = false;
  private nextDue: number | null = null;
  private lastTimestamp: number | null = null;
  private lastWall = 0;
  private options: MaskOptions | null = null;
  private size: [number, number] = [0, 0];

  constructor(
    private readonly observer: TransformerObserver,
    private readonly segmenter: SegmenterKind,
    private readonly engines: { worker(): MaskEngine | null; page(): MaskEngine } = { worker: startMaskWorker, page: pageEngine },
  ) {}

  /** Sets the mask up for a frame size: in the worker, or on the page where the worker cannot. */
  async init(width: number, height: number, options: MaskOptions): Promise<void> {
    const request = { type: 'init' as const, width, height, options, modelPath: modelGeometry(width, height).modelPath, segmenter: this.segmenter };
    this.size = [width, height];
    this.options = options;
    const worker = this.engines.worker();
    if (worker) {
      this.engine = worker;
      const reply = answered(await withinLimit(worker.ask(request), INIT_LIMIT_MS, () => new Error('Mask worker init timed out')));
      if (!reply.unsupported) return;
      worker.close();
    }
    const page = this.engines.page();
    this.engine = page;
    const reply = answered(await withinLimit(page.ask(request), INIT_LIMIT_MS, () => new Error('Mask init timed out')));
    if (reply.unsupported) throw new Error('Background transformer is not supported in this browser');
  }

  currentOptions(): MaskOptions | null {
    return this.options;
  }

  /** One camera frame: enqueued masked, or dropped (and closed) when it cannot be taken now. */
  async transform(frame: VideoFrame, controller: TransformStreamDefaultController<VideoFrame>): Promise<void> {
    if (this.closed || this.updating || this.flight || !this.engine || !this.paced(frame.timestamp)) {
      frame.close();
      return;
    }
    if (frame.displayWidth !== this.size[0] || frame.displayHeight !== this.size[1]) {
      frame.close();
      await this.restart(frame.displayWidth, frame.displayHeight);
      return;
    }
    const epoch = this.epoch;
    const timestamp = frame.timestamp;
    const flight = withinLimit(this.engine.ask({ type: 'frame', frame }), FRAME_LIMIT_MS, maskStalled);
    this.flight = flight;
    try {
      const reply = answered(await flight);
      if (epoch !== this.epoch || this.closed) {
        reply.frame?.close();
        return;
      }
      if (!reply.frame || reply.frame.timestamp !== timestamp) {
        reply.frame?.close();
        throw new Error('Frame has no fresh mask');
      }
      controller.enqueue(reply.frame);
      if (reply.stats) this.observer.onFrameProcessed?.(reply.stats);
    } catch (error) {
      if (epoch === this.epoch && !this.closed) this.fail(error instanceof Error ? error : new Error(String(error)));
    } finally {
      if (this.flight === flight) this.flight = null;
    }
  }

  /** 30 frames a second; a clock going back or leaping clears the history. */
  private paced(timestamp: number): boolean {
    const wall = performance.now() * 1000;
    if (this.lastTimestamp !== null) {
      const gap = timestamp - this.lastTimestamp;
      const wallGap = wall - this.lastWall;
      if (gap < 0 || (gap > 1_000_000 && gap > wallGap + 3 * INTERVAL_US)) {
        this.engine?.tell({ type: 'reset-history' });
        this.nextDue = null;
      }
    }
    this.lastTimestamp = timestamp;
    this.lastWall = wall;
    if (this.nextDue !== null && timestamp < this.nextDue - 1000) return false;
    this.nextDue = Math.max((this.nextDue ?? timestamp) + INTERVAL_US, timestamp);
    return true;
  }

  /** New options: older frames in flight are let go, the history starts over. */
  async update(options: MaskOptions): Promise<void> {
    if (this.closed || !this.engine) throw new Error(PIPELINE_CLOSED);
    this.epoch += 1;
    const qualityChanged = this.options?.quality !== options.quality;
    this.updating = true;
    try {
      await this.flight?.catch(() => undefined);
      const engine = this.engine;
      answered(await withinLimit(engine.ask({ type: 'update', options }), UPDATE_LIMIT_MS, () => new Error('Mask update timed out'), () => engine.tell({ type: 'cancel-update' })));
      this.options = options;
      if (qualityChanged) this.observer.onReset?.();
    } catch (error) {
      this.fail(error instanceof Error ? error : new Error(String(error)));
      throw error;
    } finally {
      this.updating = false;
    }
  }

  simplify(): Promise<void> {
    if (!this.options || this.options.quality === 'light') return Promise.resolve();
    return this.update({ ...this.options, quality: 'light' });
  }

  private async restart(width: number, height: number): Promise<void> {
    if (!this.options) return;
    const options = this.options;
    this.engine?.close();
    this.engine = null;
    this.epoch += 1;
    try {
      await this.init(width, height, options);
    } catch (error) {
      this.fail(error instanceof Error ? error : new Error(String(error)));
    }
  }

  private fail(error: Error): void {
    if (this.closed) return;
    this.destroy();
    this.observer.onError?.(error);
  }

  destroy(): void {
    this.closed = true;
    this.epoch += 1;
    this.engine?.close();
    this.engine = null;
  }
}
