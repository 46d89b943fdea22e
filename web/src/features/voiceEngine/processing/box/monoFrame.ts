// An audio frame mixed to one 32-bit float channel: the mean of its planes. One mixer per stream
// reuses its buffers, so a frame costs no allocation; its answer holds until the next frame.

export class MonoMixer {
  private out = new Float32Array(0);
  private plane = new Float32Array(0);

  mix(frame: AudioData): Float32Array {
    const n = frame.numberOfFrames;
    if (this.out.length < n) {
      this.out = new Float32Array(n);
      this.plane = new Float32Array(n);
    }
    const out = this.out.length === n ? this.out : this.out.subarray(0, n);
    const channels = Math.max(1, frame.numberOfChannels);
    // The first plane lands in place; only further planes need adding.
    frame.copyTo(out, { planeIndex: 0, format: 'f32-planar' });
    if (channels === 1) return out;
    const plane = this.plane.length === n ? this.plane : this.plane.subarray(0, n);
    for (let c = 1; c < channels; c += 1) {
      frame.copyTo(plane, { planeIndex: c, format: 'f32-planar' });
      for (let i = 0; i < n; i += 1) out[i] += plane[i];
    }
    for (let i = 0; i < n; i += 1) out[i] /= channels;
    return out;
  }
}
