// The latency probe's arithmetic: bursts paired by time, their summary, the burst itself and the
// boost graph's soft-clip curve.

/**
 * Each measured detection against the latest reference detection at or before it, kept when it
 * lies less than half a period after it; the first kept pair is dropped (the graph spins up). By
 * time, not by index: the measured leg regularly misses the first burst or two.
 */
export function deltas(ref, got, periodS, rate) {
  const kept = [];
  for (const frame of got) {
    let before = null;
    for (const r of ref) if (r <= frame) before = r;
    if (before !== null && frame - before < (periodS * rate) / 2) kept.push(((frame - before) / rate) * 1000);
  }
  return kept.slice(1);
}

/** Count, median, minimum and maximum in ms; null for fewer than three pairs. */
export function summary(values) {
  if (values.length < 3) return null;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  return { n: sorted.length, median, min: sorted[0], max: sorted[sorted.length - 1] };
}

export const ms2 = (x) => x.toFixed(2);

/** One period of a looped buffer: a 3 ms Hann-windowed 1 kHz burst, then silence. */
export function burstSamples(periodS, rate, amp) {
  const x = new Float32Array(Math.round(periodS * rate));
  const length = Math.round(0.003 * rate);
  for (let i = 0; i < length; i++) x[i] = amp * (0.5 - 0.5 * Math.cos((2 * Math.PI * i) / length)) * Math.sin((2 * Math.PI * 1000 * i) / rate);
  return x;
}

/** The boost graph's soft clip: linear to the knee 0.8, then a tanh approach to the ceiling 0.95. */
export function softClipCurve(boost, points = 4096) {
  const curve = new Float32Array(points);
  for (let i = 0; i < points; i++) {
    const x = (i / (points - 1)) * 2 - 1;
    const a = Math.abs(x) * boost;
    curve[i] = Math.sign(x) * (a <= 0.8 ? a : 0.8 + 0.15 * Math.tanh((a - 0.8) / 0.15));
  }
  return curve;
}

/** The copy of every section's output, 0 to 4 in that order, each under its own line. */
export function copyText(outputs) {
  const parts = outputs.map((text, i) => [i, text.trim()]).filter(([, text]) => text !== '');
  return parts.length ? parts.map(([i, text]) => `--- тест ${i} ---\n${text}`).join('\n\n') : '(пусто)';
}
