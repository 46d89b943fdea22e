import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { serveStatic } from '../src/static.js';

const root = mkdtempSync(join(tmpdir(), 'stand-static-'));
after(() => rmSync(root, { recursive: true, force: true }));
mkdirSync(join(root, 'assets'));
for (const file of ['index.html', 'sw.js', 'assets/appMain-C-JG2F9b.js']) writeFileSync(join(root, file), 'x');

const served = async (path) => {
  const answer = {};
  const res = { writeHead: (status, headers) => Object.assign(answer, { status, headers }), end: () => {} };
  return (await serveStatic(root, path, res)) ? answer.headers['cache-control'] : null;
};

test('hashed build files are kept for good, the documents that name them are asked for again', async () => {
  for (const [path, cache] of [
    ['/assets/appMain-C-JG2F9b.js', 'public, max-age=31536000, immutable'],
    ['/', 'no-cache'],
    ['/channels/@me', 'no-cache'],
    ['/sw.js', 'no-cache'],
    ['/assets/missing.js', null],
    ['/assets/..%2f..%2fetc%2fpasswd', null],
  ]) assert.equal(await served(path), cache, path);
});

test('a public path is its static copy, "/" the home copy; pages carry the page policy with their inline scripts by hash', async () => {
  const site = mkdtempSync(join(tmpdir(), 'stand-site-'));
  try {
    writeFileSync(join(site, 'index.html'), 'app');
    writeFileSync(join(site, 'home.html'), '<script type="application/ld+json">{}</script><script>go()</script>home');
    writeFileSync(join(site, 'download.html'), 'download');
    const answer = async (path) => {
      const got = { body: '' };
      const res = { writeHead: (status, headers) => Object.assign(got, { status, headers }), end: (body) => (got.body = String(body)) };
      await serveStatic(site, path, res, '', true);
      return got;
    };
    for (const [path, body] of [
      ['/', 'home'],
      ['/download/', 'download'],
      ['/download/more', 'app'],
      ['/channels/@me', 'app'],
    ]) assert.ok((await answer(path)).body.endsWith(body), path);
    const policy = (await answer('/')).headers['content-security-policy'];
    // Only the executable inline script is hashed, never the data block.
    assert.match(policy, /script-src 'self' 'wasm-unsafe-eval' 'sha256-[A-Za-z0-9+/=]{44}'; style-src/);
    assert.equal(await served('/'), 'no-cache');
  } finally {
    rmSync(site, { recursive: true, force: true });
  }
});
