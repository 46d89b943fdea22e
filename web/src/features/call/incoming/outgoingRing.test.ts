import { describe, expect, it } from 'vitest';
import { outgoingRingWanted, type OutgoingRingFacts } from './outgoingRing';

const ME = 'me';
const alone: OutgoingRingFacts = { connected: true, kind: 'dm', channelId: 'dm1', userId: ME, people: [{ id: ME }], rings: { bob: {} } };

describe('the outgoing ringtone', () => {
  it.each<[string, Partial<OutgoingRingFacts>, boolean]>([
    ['alone in a call ringing someone', {}, true],
    ['before the roster lists the user', { people: [] }, true],
    ['someone else is in the call', { people: [{ id: ME }, { id: 'bob' }] }, false],
    ['only repeated rings', { rings: { bob: { повтор: true } } }, false],
    ['one first ring among repeated ones', { rings: { bob: { повтор: true }, eve: {} } }, true],
    ['nobody rung', { rings: {} }, false],
    ['a guild channel', { kind: 'channel' }, false],
    ['not connected yet', { connected: false }, false],
    ['signed out', { userId: null }, false],
  ])('%s → %s', (_, change, wanted) => {
    expect(outgoingRingWanted({ ...alone, ...change })).toBe(wanted);
  });
});
