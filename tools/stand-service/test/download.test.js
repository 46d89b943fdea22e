import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { standControl, startTestStand } from './client.js';

let stand;
const dir = mkdtempSync(join(tmpdir(), 'stand-update-'));
before(async () => {
  stand = await startTestStand();
});
after(async () => {
  await stand.close();
  rmSync(dir, { recursive: true, force: true });
});

test('without a package the manifest names the manual download and no package is served', async () => {
  const manifest = await (await fetch(`${stand.origin}/download/latest.json`)).json();
  assert.equal(manifest.url, 'https://quoval.test/download/QUORIN-setup.exe');
  assert.equal(manifest.signature, undefined);
  assert.equal((await fetch(`${stand.origin}/download/package`)).status, 404);
});

test('a package set for the run is offered signed and served byte for byte', async () => {
  const file = join(dir, 'package.tar');
  const bytes = Buffer.from([0, 1, 2, 255, 254]);
  writeFileSync(file, bytes);
  const signature = 'untrusted comment: x\nRWQ=\ntrusted comment: version:0.8.53\nRWQ=\n';
  assert.equal((await standControl(stand, 'config', { latestVersion: '0.8.53', updatePackage: { file, signature } })).status, 200);

  const manifest = await (await fetch(`${stand.origin}/download/latest.json`)).json();
  assert.equal(manifest.version, '0.8.53');
  assert.equal(manifest.url, `${stand.origin}/download/package`);
  assert.equal(Buffer.from(manifest.signature, 'base64').toString('utf8'), signature);
  const served = await fetch(manifest.url);
  assert.equal(served.status, 200);
  assert.equal(served.headers.get('content-length'), String(bytes.length));
  assert.deepEqual(Buffer.from(await served.arrayBuffer()), bytes);

  rmSync(file);
  assert.equal((await fetch(manifest.url)).status, 404, 'a package gone from disk');
});
