// The mask as the camera track's processor: the track's frames run through the transformer into a
// generated track, which is what the room receives. The pipe ending fails the mask as a stall.
import type { Track, TrackProcessor, VideoProcessorOptions } from 'livekit-client';
import type { MaskOptions } from '../backgroundProcessor';
import { maskSettings } from './maskSettings';
import { PreciseBackgroundTransformer, maskStalled, type TransformerObserver } from './maskTransformer';
import type { SegmenterKind } from './personSegmenter';

export const PROCESSOR_NAME = 'precise-background-processor';
const SIZE_WAIT_MS = 500;
const SIZE_STEP_MS = 10;
const FALLBACK_SIDE = 300;

interface TrackProcessorClass {
  new (init: { track: MediaStreamTrack }): { readable: ReadableStream<VideoFrame> };
}
interface TrackGeneratorClass {
  new (init: { kind: 'video' }): MediaStreamTrack & { writable: WritableStream<VideoFrame> };
}
const media = globalThis as unknown as { MediaStreamTrackProcessor?: TrackProcessorClass; MediaStreamTrackGenerator?: TrackGeneratorClass };

export const trackProcessingSupported = (): boolean => typeof media.MediaStreamTrackProcessor === 'function' && typeof media.MediaStreamTrackGenerator === 'function';

/** The track's size once it reports one, at most 500 ms on; 300×300 otherwise. */
async function sizeOf(track: MediaStreamTrack): Promise<[number, number]> {
  for (let waited = 0; ; waited += SIZE_STEP_MS) {
    const { width, height } = track.getSettings();
    if (width && height) return [width, height];
    if (waited >= SIZE_WAIT_MS) return [FALLBACK_SIDE, FALLBACK_SIDE];
    await new Promise((done) => setTimeout(done, SIZE_STEP_MS));
  }
}

export class PreciseProcessorWrapper implements TrackProcessor<Track.Kind.Video, VideoProcessorOptions> {
  readonly name = PROCESSOR_NAME;
  processedTrack?: MediaStreamTrack;
  /** The camera track the mask reads. */
  source: MediaStreamTrack | null = null;
  private transformer: PreciseBackgroundTransformer | null = null;
  private pipe: AbortController | null = null;
  private generation = 0;
  private changes: Promise<unknown> = Promise.resolve();

  constructor(
    private options: MaskOptions,
    private readonly observer: TransformerObserver,
    private readonly segmenter: SegmenterKind,
  ) {}

  async init({ track }: VideoProcessorOptions): Promise<void> {
    if (!trackProcessingSupported()) throw new Error('Background transformer is not supported in this browser');
    const generation = ++this.generation;
    const [width, height] = await sizeOf(track);
    const transformer = new PreciseBackgroundTransformer(this.observer, this.segmenter);
    const options = maskSettings.select(this.options, width, height);
    await transformer.init(width, height, options);
    if (generation !== this.generation) {
      transformer.destroy();
      throw new Error('Processor initialization cancelled');
    }
    const reader = new media.MediaStreamTrackProcessor!({ track });
    const generator = new media.MediaStreamTrackGenerator!({ kind: 'video' });
    const pipe = new AbortController();
    void reader.readable
      .pipeThrough(new TransformStream<VideoFrame, VideoFrame>({ transform: (frame, controller) => transformer.transform(frame, controller) }))
      .pipeTo(generator.writable, { signal: pipe.signal })
      .catch(() => {
        if (pipe.signal.aborted) return;
        transformer.destroy();
        this.observer.onError?.(maskStalled());
      });
    this.transformer = transformer;
    this.pipe = pipe;
    this.source = track;
    this.options = options;
    this.processedTrack = generator;
  }

  async restart(options: VideoProcessorOptions): Promise<void> {
    await this.destroy();
    await this.init(options);
  }

  /** New options, one change at a time; once light the mask stays light. */
  switchTo(options: MaskOptions): Promise<void> {
    const next = { ...options, quality: this.options.quality === 'light' ? ('light' as const) : options.quality };
    const change = this.changes.then(async () => {
      await this.transformer?.update(next);
      this.options = next;
    });
    this.changes = change.catch(() => undefined);
    return change;
  }

  simplify(): Promise<void> {
    return this.switchTo({ ...this.options, quality: 'light' });
  }

  async destroy(): Promise<void> {
    this.generation += 1;
    this.pipe?.abort();
    this.pipe = null;
    this.transformer?.destroy();
    this.transformer = null;
    this.processedTrack?.stop();
    this.processedTrack = undefined;
  }
}
