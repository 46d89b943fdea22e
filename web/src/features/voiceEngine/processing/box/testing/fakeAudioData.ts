// A planar float AudioData for Node, where WebCodecs is missing: enough for the worker's frames.

export class FakeAudioData {
  readonly format = 'f32-planar';
  readonly sampleRate: number;
  readonly numberOfFrames: number;
  readonly numberOfChannels: number;
  readonly timestamp: number;
  readonly duration: number;
  readonly data: Float32Array;
  closed = false;

  constructor(init: { sampleRate: number; numberOfFrames: number; numberOfChannels: number; timestamp: number; data: Float32Array }) {
    this.sampleRate = init.sampleRate;
    this.numberOfFrames = init.numberOfFrames;
    this.numberOfChannels = init.numberOfChannels;
    this.timestamp = init.timestamp;
    this.duration = (init.numberOfFrames / init.sampleRate) * 1e6;
    this.data = Float32Array.from(init.data);
  }

  copyTo(dest: Float32Array, options: { planeIndex: number }): void {
    const n = this.numberOfFrames;
    dest.set(this.data.subarray(options.planeIndex * n, (options.planeIndex + 1) * n));
  }

  close(): void {
    this.closed = true;
  }
}

export function installFakeAudioData(): void {
  (globalThis as { AudioData?: unknown }).AudioData ??= FakeAudioData;
}
