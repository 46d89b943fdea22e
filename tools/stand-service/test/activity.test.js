import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, roundTrip, signIn, signedInSocket, startTestStand } from './client.js';

describe('activity reports', () => {
  let stand;
  let alice;
  before(async () => {
    stand = await startTestStand();
    alice = await signedInSocket(stand.origin, await signIn(stand.origin, ALICE));
  });
  after(() => stand.close());

  test('presence:game keeps the sender’s sound games, three at most, and an empty list clears them', async () => {
    alice.send({ t: 'presence:game', d: { games: [{ exe: 'cs2.exe', name: 'Counter-Strike 2', appId: '730' }, { exe: '', name: 'x' }, { exe: 'a.exe', name: 'A', appId: 'abc' }, { exe: 'b.exe', name: 'B' }, { exe: 'c.exe', name: 'C' }, { exe: 'd.exe', name: 'D' }] } });
    await roundTrip(alice);
    assert.deepEqual(stand.state.playing.get(ALICE.steamId64), [
      { exe: 'cs2.exe', name: 'Counter-Strike 2', appId: '730' },
      { exe: 'b.exe', name: 'B' },
      { exe: 'c.exe', name: 'C' },
    ]);
    alice.send({ t: 'presence:game', d: { games: [] } });
    await roundTrip(alice);
    assert.deepEqual(stand.state.playing.get(ALICE.steamId64), []);
  });
});
