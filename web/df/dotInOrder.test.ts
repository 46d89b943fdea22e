import { describe, expect, it } from 'vitest';
import { dotInOrder } from './dotInOrder';
import { noise } from './testing/signals';

describe('the in-order dot product', () => {
  const a = Float64Array.from(noise(64, 0.3, 1));
  const b = noise(64, 0.5, 2);
  // Every remainder of four, at offsets into both arrays: the same bits as the plain loop.
  it.each([0, 1, 2, 3, 4, 5, 7, 8, 34, 41])('over %i products', (n) => {
    let plain = 0;
    for (let i = 0; i < n; i += 1) plain += a[3 + i] * b[11 + i];
    expect(Object.is(dotInOrder(a, 3, b, 11, n), plain)).toBe(true);
  });
});
