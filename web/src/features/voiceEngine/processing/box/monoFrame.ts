// An audio frame mixed to one 32-bit float channel: the mean of its planes.

export function mono(frame: AudioData): Float32Array {
  const n = frame.numberOfFrames;
  const out = new Float32Array(n);
  const plane = new Float32Array(n);
  const channels = Math.max(1, frame.numberOfChannels);
  for (let c = 0; c < channels; c += 1) {
    frame.copyTo(plane, { planeIndex: c, format: 'f32-planar' });
    for (let i = 0; i < n; i += 1) out[i] += plane[i];
  }
  if (channels > 1) for (let i = 0; i < n; i += 1) out[i] /= channels;
  return out;
}
