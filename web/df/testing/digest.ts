// A short fingerprint of a sample array's exact bits, so a test can pin a core's output on a long
// signal: any change of any bit of any sample changes it.

export function digest(samples: Float32Array | Float64Array | Uint8Array): string {
  const bytes = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
  let hash = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i += 1) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
  return `${samples.length}:${hash.toString(16).padStart(8, '0')}`;
}
