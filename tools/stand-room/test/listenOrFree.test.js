import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:net';
import { listenOrFree } from '../../listen-or-free.mjs';

const HOST = '127.0.0.1';
const closing = (server) => new Promise((resolve) => server.close(resolve));

test('a port held by another program gives way to a free one; a free one is taken as asked', async () => {
  const holder = createServer();
  const held = await listenOrFree(holder, 0, HOST);
  const second = createServer();
  const taken = await listenOrFree(second, held, HOST);
  assert.ok(taken > 0 && taken !== held);
  assert.equal(second.address().port, taken);
  await closing(holder);
  const third = createServer();
  assert.equal(await listenOrFree(third, held, HOST), held);
  await Promise.all([closing(second), closing(third)]);
});

test('any other failure to listen is the caller\'s', async () => {
  await assert.rejects(listenOrFree(createServer(), 0, 'no-such-host.invalid'), { code: 'ENOTFOUND' });
});
