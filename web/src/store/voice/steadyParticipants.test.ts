import { describe, expect, it } from 'vitest';
import type { Participant } from './state';
import { steadyParticipants } from './steadyParticipants';

const person = (identity: string, fields: Partial<Participant> = {}): Participant => ({
  identity,
  speaking: false,
  muted: false,
  sharingScreen: false,
  camOn: false,
  volume: 1,
  volumeBlocked: null,
  isLocal: false,
  ...fields,
});

const stream = {} as MediaStream;

describe('the participants kept between updates', () => {
  const shown = [person('me', { isLocal: true, screen: stream }), person('anna')];

  it.each<[string, Participant[], boolean]>([
    ['the same records afresh keep the shown list', [person('me', { isLocal: true, screen: stream }), person('anna')], true],
    ['someone starts speaking', [person('me', { isLocal: true, screen: stream }), person('anna', { speaking: true })], false],
    ['another screen stream', [person('me', { isLocal: true, screen: {} as MediaStream }), person('anna')], false],
    ['a field that appears', [person('me', { isLocal: true, screen: stream }), person('anna', { name: 'Анна' })], false],
    ['a field that goes', [person('me', { isLocal: true }), person('anna')], false],
    ['someone leaves', [person('me', { isLocal: true, screen: stream })], false],
    ['the same people in another order', [person('anna'), person('me', { isLocal: true, screen: stream })], false],
  ])('%s', (_name, next, kept) => {
    const result = steadyParticipants(shown, next);
    expect(result).toBe(kept ? shown : next);
  });
});
