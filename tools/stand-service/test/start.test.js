import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const script = fileURLToPath(new URL('../start.sh', import.meta.url));
const dir = mkdtempSync(join(tmpdir(), 'stand-start-'));
after(() => rmSync(dir, { recursive: true, force: true }));

const env = { ...process.env, XDG_DATA_HOME: dir, STAND_LOG: join(dir, 'service.log'), STAND_PID_FILE: join(dir, 'service.pid') };
const start = (port) =>
  new Promise((resolve) => execFile('bash', [script, String(port)], { env }, (error, stdout, stderr) => resolve({ code: error ? error.code : 0, stdout, stderr })));
const freePort = () =>
  new Promise((resolve) => {
    const server = createServer().listen(0, '127.0.0.1', () => resolve(server));
  });

test('the start script fails with the service\'s reason when it cannot start', async () => {
  const { code, stdout, stderr } = await start('not-a-port');
  assert.notEqual(code, 0);
  assert.equal(stdout, '');
  assert.match(stderr, /ERR_SOCKET_BAD_PORT/);
});

test('a port another program holds gives way to a free one, which the origin names', async () => {
  const holder = await freePort();
  const held = holder.address().port;
  try {
    const { code, stdout } = await start(held);
    const pid = Number(readFileSync(env.STAND_PID_FILE, 'utf8'));
    process.kill(pid, 'SIGTERM');
    const port = Number(/^http:\/\/127\.0\.0\.1:(\d+)\n$/.exec(stdout)?.[1]);
    assert.equal(code, 0);
    assert.ok(port > 0 && port !== held, stdout);
  } finally {
    holder.close();
  }
});

test('the start script prints the origin of the service it started', async () => {
  const probe = await freePort();
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  const { code, stdout } = await start(port);
  const pid = Number(readFileSync(env.STAND_PID_FILE, 'utf8'));
  try {
    assert.deepEqual([code, stdout], [0, `http://127.0.0.1:${port}\n`]);
  } finally {
    process.kill(pid, 'SIGTERM');
  }
});
