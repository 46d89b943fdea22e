import { describe, expect, it } from 'vitest';
import { readWorkerMessage, workerMessage } from './workerMessages';

const meter = { type: 'meter', сеанс: 3, level: 0.2, outLevel: 0.1, floor: 0.001, slowBlocks: 0 };

describe('reading the worker messages', () => {
  // The meter record is read by hand: it must answer exactly what the schema does.
  it.each([
    ['a whole meter record', meter],
    ['one without a session', { ...meter, сеанс: undefined }],
    ['session 0', { ...meter, сеанс: 0 }],
    ['a negative session', { ...meter, сеанс: -1 }],
    ['a fractional session', { ...meter, сеанс: 1.5 }],
    ['an unsafe session', { ...meter, сеанс: 2 ** 53 }],
    ['an infinite session', { ...meter, сеанс: Number.POSITIVE_INFINITY }],
    ['a session as text', { ...meter, сеанс: '3' }],
    ['broken counts', { ...meter, level: Number.NaN, outLevel: Number.NEGATIVE_INFINITY, floor: '0.1', slowBlocks: null }],
    ['missing counts', { type: 'meter', сеанс: 3 }],
    ['negative counts', { ...meter, level: -0.5, slowBlocks: -2 }],
    ['keys of its own', { ...meter, extra: true }],
    ['an array', Object.assign([], meter)],
    ['stats', { type: 'stats', сеанс: 3, framesIn: 4, receivedSamples: 480 }],
    ['silence', { type: 'silence', сеанс: 3, silent: 'yes' }],
    ['an unknown type', { type: 'meters', сеанс: 3 }],
    ['null', null],
    ['text', 'meter'],
  ])('%s', (_name, data) => {
    const schema = workerMessage.safeParse(data);
    expect(readWorkerMessage(data)).toEqual(schema.success ? schema.data : null);
  });
});
