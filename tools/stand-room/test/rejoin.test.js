import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import WebSocket from 'ws';
import * as lk from '@livekit/protocol';
import { startStandRoom } from '../src/server.js';
import { admin, tokenFor } from './admin.js';

let room;
before(async () => {
  room = await startStandRoom();
});
after(() => room.close());

// A signal link once joined: its socket, the join response and what arrives after it.
function join(token) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(`${room.ws}/rtc?protocol=16`, { headers: { authorization: `Bearer ${token}` } });
    const later = [];
    ws.on('message', (data) => {
      const { message } = lk.SignalResponse.fromBinary(new Uint8Array(data));
      if (message.case === 'join') resolve({ ws, response: message.value, later });
      else later.push(message);
    });
    ws.on('error', reject);
  });
}

test('a person who joins again under the same identity replaces their place, and the room stays one', async () => {
  const first = await join(await tokenFor(room, 'anna', 'porch'));
  const second = await join(await tokenFor(room, 'anna', 'porch'));
  const boris = await join(await tokenFor(room, 'boris', 'porch'));
  try {
    assert.deepEqual(second.response.otherParticipants, [], 'the replaced participant is not listed as another');
    assert.equal(first.later.find((m) => m.case === 'leave')?.value.reason, lk.DisconnectReason.DUPLICATE_IDENTITY);
    assert.deepEqual(boris.response.otherParticipants.map((p) => [p.identity, p.sid]), [['anna', second.response.participant.sid]]);
    const rooms = (await admin(room, 'state')).rooms.filter((r) => r.name === 'porch');
    assert.deepEqual(rooms.map((r) => r.participants.map((p) => p.identity).sort()), [['anna', 'boris']]);
  } finally {
    [first, second, boris].forEach(({ ws }) => ws.close());
  }
});
