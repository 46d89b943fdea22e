// The raid guard: carried by the server's read while it lasts, lifted by a manager once, told to
// members, and a lift of a guard already ended answered 409 `raid-not-active`.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { callAs, linkedGuildSuite, standControl } from './client.js';

const suite = linkedGuildSuite();
const call = (who, method, path) => callAs(suite.stand, suite.cookies[who], method, path);

test('a raised guard shows in the read, only a manager lifts it, and a second lift hears it already ended', async () => {
  const until = Date.now() + 3_600_000;
  await standControl(suite.stand, 'guild-raid', { guildId: 'g1', until, reason: 'fresh' });
  assert.deepEqual((await (await call('boris', 'GET', '/api/guilds/g1')).json()).raid, { until, reason: 'fresh' });
  assert.equal((await call('boris', 'DELETE', '/api/guilds/g1/raid')).status, 403);
  const lifted = await call('alice', 'DELETE', '/api/guilds/g1/raid');
  assert.equal(lifted.status, 200);
  assert.ok((await lifted.json()).quietUntil > Date.now());
  await suite.links.boris.next((frame) => frame.t === 'guild:raid' && frame.d.until === null && frame.d.by === 'Алиса');
  const again = await call('alice', 'DELETE', '/api/guilds/g1/raid');
  assert.equal(again.status, 409);
  assert.equal((await again.json()).error, 'raid-not-active');
  assert.equal((await (await call('boris', 'GET', '/api/guilds/g1')).json()).raid, null);
});
