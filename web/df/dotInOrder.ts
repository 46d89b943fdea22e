// A dot product summed strictly in index order, four products a step: the plain loop's very bits at
// less loop cost, for the microphone cores whose outputs must not move.

type Samples = Float32Array | Float64Array;

/** Σ a[aFrom + i] · b[bFrom + i] for i from 0 to n − 1, added in that order. */
export function dotInOrder(a: Samples, aFrom: number, b: Samples, bFrom: number, n: number): number {
  const quads = n - (n % 4);
  let sum = 0;
  let i = 0;
  for (; i < quads; i += 4) {
    const p = aFrom + i;
    const q = bFrom + i;
    sum += a[p] * b[q];
    sum += a[p + 1] * b[q + 1];
    sum += a[p + 2] * b[q + 2];
    sum += a[p + 3] * b[q + 3];
  }
  for (; i < n; i += 1) sum += a[aFrom + i] * b[bFrom + i];
  return sum;
}
