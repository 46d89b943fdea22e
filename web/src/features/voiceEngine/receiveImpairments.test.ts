import { describe, expect, it } from 'vitest';
import { ReceiveImpairments } from './receiveImpairments';

type Poll = [at: number, concealment: number | null, loss: number | null, audible: boolean];

describe('the receive impairment reason', () => {
  it.each([
    ['12 % speech concealment for 1.5 s on an audible person', [[0, 0.12, 0, true], [1500, 0.12, 0, true]], 1500, 'достраивание 12 %'],
    ['concealment lasting under a second', [[0, 0.2, 0, true], [900, 0.2, 0, true]], 900, null],
    ['loss of 30 % for a second', [[0, 0.01, 0.3, true], [1000, 0.01, 0.3, true]], 1000, 'потери приёма 30 %'],
    ['concealment wins over loss', [[0, 0.15, 0.5, true], [1000, 0.15, 0.5, true]], 1000, 'достраивание 15 %'],
    ['a person no longer audible is forgotten', [[0, 0.2, 0, true], [1500, 0.2, 0, false]], 1500, null],
    ['a record older than 8 s is dropped', [[0, 0.2, 0, true], [1500, 0.2, 0, true]], 9600, null],
    ['a gap over 8 s starts the hold again', [[0, 0.2, 0, true], [1500, 0.2, 0, true], [9600, 0.2, 0, true]], 9600, null],
    ['below both thresholds', [[0, 0.09, 0.24, true], [2000, 0.09, 0.24, true]], 2000, null],
  ] as [string, Poll[], number, string | null][])('%s', (_name, polls, now, reason) => {
    const impairments = new ReceiveImpairments();
    for (const [at, concealment, loss, audible] of polls) impairments.observe('anna', concealment, loss, audible, at);
    expect(impairments.reason(now)).toBe(reason);
  });

  it('names the worst of several people, in whole percent at most 100', () => {
    const impairments = new ReceiveImpairments();
    for (const at of [0, 1000]) {
      impairments.observe('anna', 0.11, 0, true, at);
      impairments.observe('boris', 1.4, 0, true, at);
    }
    expect(impairments.reason(1000)).toBe('достраивание 100 %');
  });
});
