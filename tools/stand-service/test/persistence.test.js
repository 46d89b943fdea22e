import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { startStandService } from '../src/server.js';
import { dataFolder } from '../src/store.js';
import { ALICE, roundTrip, signIn, signedInSocket } from './client.js';

describe('accounts and sessions outlive a restart', () => {
  let dataDir;
  let stand;
  beforeEach(async () => {
    dataDir = await mkdtemp(join(tmpdir(), 'quorin-stand-store-'));
  });
  afterEach(async () => {
    await stand?.close();
    stand = null;
    await rm(dataDir, { recursive: true, force: true });
  });
  const restart = async () => {
    await stand?.close();
    stand = await startStandService({ dataDir });
  };
  const me = (cookie) => fetch(`${stand.origin}/auth/me`, { headers: { cookie } });
  const file = () => join(dataDir, 'stand.json');

  test('a session and a changed profile survive a restart; the file holds no password and no token', async () => {
    await restart();
    const cookie = await signIn(stand.origin, ALICE);
    const renamed = await fetch(`${stand.origin}/api/me/profile`, {
      method: 'PATCH',
      headers: { cookie, 'content-type': 'application/json' },
      body: JSON.stringify({ displayName: 'Алиса Н.' }),
    });
    assert.equal(renamed.status, 200);
    await restart();
    const answer = await me(cookie);
    assert.equal(answer.status, 200);
    assert.equal((await answer.json()).name, 'Алиса Н.');
    await roundTrip(await signedInSocket(stand.origin, cookie));
    await signIn(stand.origin, ALICE);
    const text = await readFile(file(), 'utf8');
    for (const secret of [ALICE.password, cookie.split('=')[1]]) assert.ok(!text.includes(secret), `the file holds ${secret}`);
    await fetch(`${stand.origin}/auth/logout`, { method: 'POST', headers: { cookie } });
    await restart();
    assert.equal((await me(cookie)).status, 401);
  });

  test('the file is replaced whole and readable only by its owner', async () => {
    await restart();
    await signIn(stand.origin, ALICE);
    assert.deepEqual(await readdir(dataDir), ['stand.json']);
    assert.equal((await stat(file())).mode & 0o777, 0o600);
    const nested = join(dataDir, 'new', 'quorin-stand');
    const fresh = await startStandService({ dataDir: nested });
    await fresh.close();
    assert.equal((await stat(nested)).mode & 0o777, 0o700);
  });

  test('a corrupt or unreadable file is reported and replaced, and the stand starts anyway', async (t) => {
    const cases = [
      ['cut short', '{"version":1,"accounts":['],
      ['not an object', '[]'],
      ['wrong shape', '{"version":1,"accounts":"alice","sessions":[]}'],
      ['binary', '\u0000\u0001\u0002'],
      ['a folder', null],
    ];
    for (const [name, content] of cases) {
      await rm(file(), { recursive: true, force: true });
      if (content === null) await mkdir(file());
      else await writeFile(file(), content);
      const reported = t.mock.method(console, 'error', () => {});
      await restart();
      assert.ok(reported.mock.calls.some((call) => String(call.arguments[0]).includes(file())), name);
      reported.mock.restore();
      await signIn(stand.origin, ALICE);
      if (content !== null) {
        assert.equal(JSON.parse(await readFile(file(), 'utf8')).version, 1, name);
        assert.equal(await readFile(`${file()}.corrupt`, 'utf8'), content, name);
      }
    }
  });
});

test('the data folder is quorin-stand under XDG_DATA_HOME, else under ~/.local/share', () => {
  const cases = [
    [{ XDG_DATA_HOME: '/data', HOME: '/home/u' }, '/data/quorin-stand'],
    [{ XDG_DATA_HOME: '', HOME: '/home/u' }, '/home/u/.local/share/quorin-stand'],
    [{ XDG_DATA_HOME: 'relative/data', HOME: '/home/u' }, '/home/u/.local/share/quorin-stand'],
    [{ HOME: '/home/u' }, '/home/u/.local/share/quorin-stand'],
  ];
  for (const [env, folder] of cases) assert.equal(dataFolder(env), folder, JSON.stringify(env));
});
