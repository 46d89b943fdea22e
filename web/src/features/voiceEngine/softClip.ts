// The wave-shaper curve that plays boosted sound without flat-topped peaks: linear up to the
// knee, then saturating smoothly toward the ceiling.
export function makeSoftClipCurve(drive = 1, knee = 0.5, points = 4096, ceiling = 0.95): Float32Array<ArrayBuffer> {
  const curve = new Float32Array(points);
  for (let i = 0; i < points; i += 1) {
    const x = (i / (points - 1)) * 2 - 1;
    const s = Math.abs(x) * drive;
    const y = s <= knee ? s : knee + (ceiling - knee) * Math.tanh((s - knee) / (ceiling - knee));
    curve[i] = Math.sign(x) * y;
  }
  return curve;
}
