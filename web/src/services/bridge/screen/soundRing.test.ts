import { describe, expect, it } from 'vitest';
import { SoundRing } from './soundRing';

const stereo = (frames: number, value = (index: number) => index) => {
  const samples = new Float32Array(frames * 2);
  for (let index = 0; index < frames; index += 1) {
    samples[index * 2] = value(index);
    samples[index * 2 + 1] = -value(index);
  }
  return samples;
};
const block = () => [new Float32Array(128), new Float32Array(128)];

describe('native screen sound ring', () => {
  it('holds 12,000 frames at 48 kHz and plays only after 2,880', () => {
    const ring = new SoundRing(48000);
    expect([ring.capacity, ring.prefill]).toEqual([12000, 2880]);
    ring.push(stereo(2879, () => 0.5));
    const out = block();
    ring.render(out);
    expect(ring.isPrimed).toBe(false);
    expect(out[0].every((sample) => sample === 0)).toBe(true);
    ring.push(stereo(1, () => 0.5));
    ring.render(out);
    expect(ring.isPrimed).toBe(true);
    expect(out[0][0]).toBe(0.5);
  });

  it('keeps the newest 12,000 of 13,000 pushed frames and counts 1,000 dropped', () => {
    const ring = new SoundRing(48000);
    ring.push(stereo(13000));
    expect(ring.counters).toMatchObject({ принято: 13000, сброшено: 1000, занято: 12000 });
    const out = block();
    ring.render(out);
    expect(out[0][0]).toBeCloseTo(1000, 0);
  });

  it.each([
    [2880, 1],
    [4000, 1],
    [5760, 1],
  ])('steps exactly 1 with the fill at %d', (fill, step) => {
    const ring = new SoundRing(48000);
    ring.setEstimate(fill);
    expect(ring.step()).toBe(step);
  });

  it('speeds up above twice the prefill and slows below it, within 0.6 %', () => {
    const ring = new SoundRing(48000);
    ring.setEstimate(6260);
    expect(ring.step()).toBeCloseTo(1 + 500 / 144000, 9);
    ring.setEstimate(1e9);
    expect(ring.step()).toBe(1.006);
    ring.setEstimate(0);
    expect(ring.step()).toBe(0.994);
  });

  it('passes matching clocks through frame by frame and re-primes after running dry', () => {
    const ring = new SoundRing(48000);
    ring.push(stereo(2880 + 128));
    const out = block();
    ring.render(out);
    expect(Array.from(out[0].slice(0, 4))).toEqual([0, 1, 2, 3]);
    expect(Array.from(out[1].slice(0, 2))).toEqual([-0, -1]);
    for (let index = 0; index < 30; index += 1) ring.render(block());
    ring.render(block());
    expect(ring.counters.разгонов).toBe(1);
    expect(ring.isPrimed).toBe(false);
  });
});
