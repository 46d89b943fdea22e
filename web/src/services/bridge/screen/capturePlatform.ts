// The browser pieces a native capture is built from, in one place so tests can stand in for them.
export interface FramePlatform {
  hasGenerator(): boolean;
  /** A video track generator: the track and the writable its frames go into. */
  generator(): { track: MediaStreamTrack; writable: WritableStream<VideoFrame> };
  /** The frame worker, a module worker file of the page's own origin. */
  frameWorker(): Worker;
}

type GeneratorClass = new (init: { kind: 'video' }) => MediaStreamTrack & { writable: WritableStream<VideoFrame> };

const generatorClass = (): GeneratorClass | undefined => (globalThis as { MediaStreamTrackGenerator?: GeneratorClass }).MediaStreamTrackGenerator;

export const framePlatform: FramePlatform = {
  hasGenerator: () => typeof generatorClass() === 'function',
  generator: () => {
    const Generator = generatorClass();
    if (!Generator) throw new Error('нет MediaStreamTrackGenerator');
    const track = new Generator({ kind: 'video' });
    return { track, writable: track.writable };
  },
  frameWorker: () => new Worker(new URL('./screenFrameWorker.ts', import.meta.url), { type: 'module' }),
};
