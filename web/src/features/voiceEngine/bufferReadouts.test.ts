import { describe, expect, it } from 'vitest';
import { BUFFER_FLOOR_MIN_SAMPLES, BUFFER_FLOOR_WINDOW, BufferReadouts } from './bufferReadouts';

const steady = (readouts: BufferReadouts, ms: number, polls: number) => {
  for (let i = 0; i < polls; i += 1) readouts.observe(ms, null, 0);
};

describe('the buffer read-outs', () => {
  it('judge no floor before 8 values, then take the least of them', () => {
    const readouts = new BufferReadouts();
    steady(readouts, 50, BUFFER_FLOOR_MIN_SAMPLES - 2);
    expect(readouts.observe(40.4, 30.6, 0)).toEqual({ bufferMs: 40, bufferNeedMs: 31, bufferFloorMs: null, bufferSwollen: false });
    expect(readouts.observe(60, null, 0)).toMatchObject({ bufferMs: 60, bufferNeedMs: null, bufferFloorMs: 40 });
  });

  it.each([
    ['20 ms above the floor for 3 polls in a row', [80, 80, 80], 0, [false, false, true]],
    ['2 polls only', [80, 80, 60], 0, [false, false, false]],
    ['19 ms above', [79, 79, 79], 0, [false, false, false]],
    ['with concealment above 0.5 %', [80, 80, 80], 0.006, [false, false, false]],
    ['with concealment of 0.5 %', [80, 80, 80], 0.005, [false, false, true]],
  ])('swollen: %s', (_name, buffers, concealment, swollen) => {
    const readouts = new BufferReadouts();
    steady(readouts, 60, BUFFER_FLOOR_MIN_SAMPLES);
    expect(buffers.map((ms) => readouts.observe(ms, null, concealment).bufferSwollen)).toEqual(swollen);
  });

  it('a poll without a buffer breaks the run, and the floor forgets values past its window', () => {
    const readouts = new BufferReadouts();
    steady(readouts, 60, BUFFER_FLOOR_MIN_SAMPLES);
    readouts.observe(90, null, 0);
    readouts.observe(90, null, 0);
    expect(readouts.observe(null, null, null)).toEqual({ bufferMs: null, bufferNeedMs: null, bufferFloorMs: 60, bufferSwollen: false });
    expect(readouts.observe(90, null, 0).bufferSwollen).toBe(false);
    steady(readouts, 90, BUFFER_FLOOR_WINDOW);
    expect(readouts.observe(90, null, 0)).toMatchObject({ bufferFloorMs: 90, bufferSwollen: false });
  });
});
