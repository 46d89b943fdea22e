import { describe, expect, it } from 'vitest';
import { RealFft } from './realFft';
import { noise } from './testing/signals';

function naive(x: Float32Array): [Float64Array, Float64Array] {
  const n = x.length;
  const re = new Float64Array(n / 2 + 1);
  const im = new Float64Array(n / 2 + 1);
  for (let k = 0; k <= n / 2; k += 1) {
    for (let t = 0; t < n; t += 1) {
      re[k] += x[t] * Math.cos((2 * Math.PI * k * t) / n);
      im[k] -= x[t] * Math.sin((2 * Math.PI * k * t) / n);
    }
  }
  return [re, im];
}

describe('RealFft', () => {
  it.each([4, 6, 10, 16, 30, 48, 480, 960])('matches the plain transform and inverts exactly at %i points', (n) => {
    const x = noise(n, 0.3, n);
    const fft = new RealFft(n);
    const re = new Float64Array(n / 2 + 1);
    const im = new Float64Array(n / 2 + 1);
    fft.forward(x, re, im);
    const [wr, wi] = naive(x);
    for (let k = 0; k <= n / 2; k += 1) {
      expect(re[k]).toBeCloseTo(wr[k], 9);
      expect(im[k]).toBeCloseTo(wi[k], 9);
    }
    const back = new Float64Array(n);
    fft.inverse(re, im, back);
    for (let t = 0; t < n; t += 1) expect(back[t]).toBeCloseTo(x[t], 12);
  });

  it.each([
    [3, 'RealFft: длина 3 должна быть чётной и не меньше 4'],
    [2, 'RealFft: длина 2 должна быть чётной и не меньше 4'],
    [14, 'RealFft: длина 14 не раскладывается на 2, 3, 5'],
  ])('refuses length %i', (n, text) => {
    expect(() => new RealFft(n)).toThrow(text);
  });
});
