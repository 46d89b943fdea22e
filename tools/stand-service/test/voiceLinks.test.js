// Who sits in a server's rooms as its read tells it, and a call that ends with the link it was
// joined on once the grace for a reconnect has run out, on a virtual clock.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { ALICE, BORIS, callAs, roundTrip, signIn, signedInSocket, startTestStand } from './client.js';
import { VOICE_LINK_GRACE_MS } from '../src/voiceSignals.js';

const HALL = '913000000000000001';
const CLOSED = '913000000000000002';
let stand;
let cookies;
let alice;
// The timers the gateway set, run by hand.
const timers = [];

before(async () => {
  stand = await startTestStand({ timers: { setTimeout: (run, ms) => timers.push({ run, ms }) } });
  stand.state.guilds.set('g1', {
    id: 'g1',
    name: 'Курилка',
    ownerId: ALICE.steamId64,
    members: new Set([ALICE.steamId64, BORIS.steamId64]),
    channels: [
      { id: HALL, guildId: 'g1', name: 'Гостиная', type: 'voice', position: 0, topic: null },
      { id: CLOSED, guildId: 'g1', name: 'Штаб', type: 'voice', position: 1, topic: null, private: true },
    ],
  });
  cookies = { alice: await signIn(stand.origin, ALICE), boris: await signIn(stand.origin, BORIS) };
  alice = await signedInSocket(stand.origin, cookies.alice);
});
after(() => stand.close());

const voiceStatesOf = async (who) => (await (await callAs(stand, cookies[who], 'GET', '/api/guilds/g1')).json()).voiceStates;
const rosterOf = (channelId) => (stand.state.voiceRooms.get(channelId) ?? []).map((user) => user.id);

/** Cuts the link as a dying client does, and waits until the gateway has set the call's deadline. */
async function dies(link) {
  const before = timers.length;
  link.end();
  // A guard against a hang, not a speed goal.
  for (let waited = 0; timers.length === before; waited += 10) {
    if (waited > 30_000) throw new Error('the gateway set no deadline for the dead link');
    await new Promise((done) => setTimeout(done, 10));
  }
}

async function borisJoins() {
  const link = await signedInSocket(stand.origin, cookies.boris);
  link.send({ t: 'voice:join', d: { channelId: HALL } });
  await alice.next((frame) => frame.t === 'voice:state' && frame.d.channelId === HALL && frame.d.users.some((user) => user.id === BORIS.steamId64));
  return link;
}

test('a server read names who sits in each room the reader sees', async () => {
  const link = await borisJoins();
  alice.send({ t: 'voice:join', d: { channelId: CLOSED } });
  await roundTrip(alice);
  const states = await voiceStatesOf('alice');
  assert.deepEqual(Object.fromEntries(Object.entries(states).map(([id, users]) => [id, users.map((user) => user.id)])), { [HALL]: [BORIS.steamId64], [CLOSED]: [ALICE.steamId64] });
  assert.deepEqual(Object.keys(await voiceStatesOf('boris')), [HALL]);
  alice.send({ t: 'voice:leave', d: { channelId: CLOSED } });
  link.send({ t: 'voice:leave', d: { channelId: HALL } });
  await roundTrip(link);
  assert.deepEqual(await voiceStatesOf('alice'), {});
});

test('a call whose link died ends after the grace; one joined again on a new link stays', async () => {
  timers.length = 0;
  const dead = await borisJoins();
  await dies(dead);
  await roundTrip(alice);
  assert.deepEqual(rosterOf(HALL), [BORIS.steamId64], 'still seated within the grace');
  assert.deepEqual(timers.map((timer) => timer.ms), [VOICE_LINK_GRACE_MS]);
  timers.shift().run();
  await alice.next((frame) => frame.t === 'voice:state' && frame.d.channelId === HALL && frame.d.users.length === 0);
  assert.deepEqual(await voiceStatesOf('alice'), {});

  const first = await borisJoins();
  await dies(first);
  const again = await borisJoins();
  timers.shift().run();
  await roundTrip(again);
  assert.deepEqual(rosterOf(HALL), [BORIS.steamId64], 'the new link holds the call');
});
