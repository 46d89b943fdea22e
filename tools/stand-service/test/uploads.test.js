import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, BORIS, signIn, startTestStand } from './client.js';

const PNG = Buffer.from('89504e470d0a1a0a0000000d49484452000000070000000300000000', 'hex');

function form(name, bytes, type = 'application/octet-stream') {
  const data = new FormData();
  data.append('file', new Blob([bytes], { type }), name);
  return data;
}

describe('uploads and the stored files', () => {
  let stand;
  let alice;
  let boris;
  before(async () => {
    stand = await startTestStand();
    alice = await signIn(stand.origin, ALICE);
    boris = await signIn(stand.origin, BORIS);
  });
  after(() => stand.close());

  const post = (path, body, cookie = alice) => fetch(`${stand.origin}${path}`, { method: 'POST', headers: { cookie }, body });
  const release = (cookie, url) => fetch(`${stand.origin}/api/upload/release`, { method: 'POST', headers: { cookie, 'content-type': 'application/json' }, body: JSON.stringify({ url }) });
  const token = (cookie) => cookie.slice(cookie.indexOf('=') + 1);

  test('a picture comes back to whoever holds its address, as an element without a token draws it; a file to a signed-in caller only', async () => {
    const picture = await (await post('/api/upload', form('кот.png', PNG, 'image/png'))).json();
    assert.match(picture.url, /^\/m\/[0-9a-f]{32}\.webp$/);
    assert.deepEqual([picture.width, picture.height, picture.bytes], [7, 3, PNG.length]);
    const file = await (await post('/api/upload/file', form('Отчёт.PDF', Buffer.from('%PDF-1.4')))).json();
    assert.match(file.url, /^\/uploads\/[0-9a-f]{32}\.f\.pdf$/);

    const got = await fetch(`${stand.origin}${file.url}`, { headers: { authorization: `Bearer ${token(boris)}` } });
    assert.equal(got.status, 200);
    assert.equal(await got.text(), '%PDF-1.4');
    const head = await fetch(`${stand.origin}${picture.url}`, { method: 'HEAD', headers: { cookie: alice } });
    assert.deepEqual([head.status, head.headers.get('content-type'), head.headers.get('content-length')], [200, 'image/png', String(PNG.length)]);

    const past = Math.floor(Date.now() / 1000) - 1;
    const future = past + 3600;
    for (const [path, headers, status] of [
      [file.url, {}, 401],
      [picture.url, {}, 200],
      [`${picture.url}?e=${past}`, {}, 410],
      [`/m/${'0'.repeat(32)}.webp`, {}, 404],
      [`${file.url}?e=${past}`, { cookie: alice }, 410],
      [`${file.url}?e=${future}`, { cookie: alice }, 200],
      [`${file.url}?e=soon`, { cookie: alice }, 400],
      [`/uploads/${'0'.repeat(32)}.f.pdf`, { cookie: alice }, 404],
    ]) {
      const answer = await fetch(`${stand.origin}${path}`, { method: 'HEAD', headers });
      assert.equal(answer.status, status, path);
    }
  });

  test('a face or a cover comes back as an upload path the records carrying it accept', async () => {
    for (const [purpose, pattern] of [
      ['лицо', /^\/uploads\/[0-9a-f]{32}\.webp$/],
      ['витрина', /^\/uploads\/[0-9a-f]{32}\.webp$/],
      ['эмодзи', /^\/m\/[0-9a-f]{32}\.webp$/],
    ]) {
      const picture = await (await post(`/api/upload?для=${encodeURIComponent(purpose)}`, form('обложка.png', PNG, 'image/png'))).json();
      assert.match(picture.url, pattern, purpose);
      assert.equal((await fetch(`${stand.origin}${picture.url}`, { method: 'HEAD', headers: { cookie: alice } })).status, 200, purpose);
    }
  });

  test('media files are marked playable and play from /mf/ with byte ranges; other files do not', async () => {
    const song = await (await post('/api/upload/file', form('песня.ogg', Buffer.from('OggS0123456789')))).json();
    assert.deepEqual([song.play, song.kind, song.thumbUrl], [true, 'file', song.url]);
    const playback = song.url.replace('/uploads/', '/mf/');
    const whole = await fetch(`${stand.origin}${playback}`, { headers: { cookie: alice } });
    assert.deepEqual([whole.status, whole.headers.get('content-type'), whole.headers.get('accept-ranges')], [200, 'audio/ogg', 'bytes']);
    const part = await fetch(`${stand.origin}${playback}`, { headers: { cookie: alice, range: 'bytes=4-7' } });
    assert.deepEqual([part.status, part.headers.get('content-range'), await part.text()], [206, 'bytes 4-7/14', '0123']);
    const beyond = await fetch(`${stand.origin}${playback}`, { headers: { cookie: alice, range: 'bytes=99-' } });
    assert.equal(beyond.status, 416);
    // A media element plays it with no token, so the address alone opens it, as a picture's does.
    assert.equal((await fetch(`${stand.origin}${playback}`)).status, 200);

    const text = await (await post('/api/upload/file', form('заметка.txt', Buffer.from('x')))).json();
    assert.equal(text.play, undefined);
    assert.equal((await fetch(`${stand.origin}${text.url.replace('/uploads/', '/mf/')}`, { headers: { cookie: alice } })).status, 404);
  });

  test('bad forms are refused with the codes the page maps', async () => {
    const cases = [
      ['/api/upload', form('a.txt', Buffer.from('just text')), 400, 'not-image'],
      ['/api/upload', 'file=1', 400, 'no file'],
      ['/api/upload/file', form('', Buffer.from('x')), 400, 'empty-name'],
      ['/api/upload/file', form('   ', Buffer.from('x')), 400, 'empty-name'],
      ['/api/upload?для=чужое', form('a.png', PNG), 400, 'bad-request'],
    ];
    for (const [path, body, status, code] of cases) {
      const answer = await post(path, body);
      assert.equal(answer.status, status, `${path} ${code}`);
      assert.equal((await answer.json()).error, code);
    }
    const signedOut = await fetch(`${stand.origin}/api/upload/file`, { method: 'POST', body: form('a.txt', Buffer.from('x')) });
    assert.equal(signedOut.status, 401);
  });

  test('a handed-back picture is gone for good; someone else cannot hand it back', async () => {
    const picture = await (await post('/api/upload', form('a.png', PNG))).json();
    assert.equal((await release(boris, picture.url)).status, 204);
    assert.equal((await fetch(`${stand.origin}${picture.url}`, { headers: { cookie: alice } })).status, 200);
    assert.equal((await release(alice, picture.url)).status, 204);
    assert.equal((await fetch(`${stand.origin}${picture.url}`, { headers: { cookie: alice } })).status, 404);
    assert.equal((await release(alice, 'https://elsewhere.test/a.webp')).status, 400);
  });

  test('a handed-back file is gone too; only its owner can hand it back', async () => {
    const file = await (await post('/api/upload/file', form('отчёт.pdf', Buffer.from('%PDF-1.4')))).json();
    assert.equal((await release(boris, file.url)).status, 204);
    assert.equal((await fetch(`${stand.origin}${file.url}`, { headers: { cookie: alice } })).status, 200);
    assert.equal((await release(alice, file.url)).status, 204);
    assert.equal((await fetch(`${stand.origin}${file.url}`, { headers: { cookie: alice } })).status, 404);
    assert.equal((await release(alice, `${file.url}/../x`)).status, 400);
  });

  test('an avatar or a banner is only a picture the account itself uploaded, judged by its bytes', async () => {
    const send = (cookie, path, body) => fetch(`${stand.origin}${path}`, { method: 'PATCH', headers: { cookie, 'content-type': 'application/json' }, body: JSON.stringify(body) });
    const face = await (await post(`/api/upload?для=${encodeURIComponent('лицо')}`, form('лицо.png', PNG, 'image/png'))).json();
    const svg = await post(`/api/upload?для=${encodeURIComponent('лицо')}`, form('лицо.png', Buffer.from('<svg onload="x()"/>'), 'image/png'));
    const html = await post(`/api/upload?для=${encodeURIComponent('витрина')}`, form('баннер.png', Buffer.from('<!doctype html><img src=x onerror=alert(1)>'), 'image/png'));
    assert.deepEqual([svg.status, (await svg.json()).error, html.status, (await html.json()).error], [400, 'not-image', 400, 'not-image']);
    const unknown = `/uploads/${'a'.repeat(32)}.webp`;
    for (const [cookie, path, body, status] of [
      [boris, '/api/me/profile', { avatar: face.url }, 400],
      [alice, '/api/me/profile', { avatar: unknown }, 400],
      [alice, '/api/me/profile', { avatar: 'https://elsewhere.test/a.webp' }, 400],
      [alice, '/api/me/profile', { displayName: '   ' }, 400],
      [boris, '/api/me/settings', { banner: face.url }, 400],
      [alice, '/api/me/settings', { banner: unknown }, 400],
      [alice, '/api/me/profile', { avatar: face.url }, 200],
      [alice, '/api/me/settings', { banner: face.url }, 204],
      [alice, '/api/me/settings', { banner: '' }, 204],
      [alice, '/api/me/profile', { avatar: null }, 200],
    ]) {
      assert.equal((await send(cookie, path, body)).status, status, `${path} ${JSON.stringify(body)}`);
    }
  });
});
