import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';
import { PERM } from '../src/guildRights.js';
import { BORIS, callAs, standWithGuild } from './client.js';

const { guildSoundRecordSchema } = createRequire(import.meta.url)('../web-shared/wire/soundboard.js');
const PNG = Buffer.from('89504e470d0a1a0a0000000d49484452000000070000000300000000', 'hex');
const OGG = readFileSync(new URL('../sounds/gong.ogg', import.meta.url));
const SVG = Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" onload="alert(1)"/>');
const HTML = Buffer.from('<!doctype html><script>alert(1)</script>');
// A text file dressed in the first bytes of a format, and a PNG header of any size.
const FAKE_PNG = Buffer.from(`<PNG${'\0'.repeat(12)}\0\0\0\x07\0\0\0\x03 just text`, 'latin1');
const pngOf = (width, height, bytes = 33) => {
  const head = Buffer.from(PNG.subarray(0, 24));
  head.writeUInt32BE(width, 16);
  head.writeUInt32BE(height, 20);
  return Buffer.concat([head, Buffer.alloc(Math.max(0, bytes - 24))]);
};

function form(fields) {
  const data = new FormData();
  for (const [field, bytes, name] of fields) data.append(field, new Blob([bytes]), name);
  return data;
}

describe("a server's emoji, stickers and sounds", () => {
  let stand;
  let cookies;
  let guild;
  const post = (who, path, body) => fetch(`${stand.origin}${path}`, { method: 'POST', headers: { cookie: cookies[who] }, body });
  const call = async (who, method, path, body) => {
    const res = await callAs(stand, cookies[who], method, path, body);
    return [res.status, await res.json()];
  };
  const upload = async (who, purpose, bytes, name = 'кот.png') => {
    const res = await post(who, `/api/upload?для=${encodeURIComponent(purpose)}`, form([['file', bytes, name]]));
    return [res.status, await res.json()];
  };
  const grantBoris = (bits) => {
    guild.roles = [{ id: 'r-expr', name: 'Мастер', position: 1, permissions: bits }];
    guild.memberRoles = { [BORIS.steamId64]: ['r-expr'] };
  };
  before(async () => {
    ({ stand, cookies } = await standWithGuild());
    guild = stand.state.guilds.get('g1');
  });
  after(() => stand.close());

  test('an SVG or an HTML page named ".png" is refused from its header for emoji and stickers alike', async () => {
    for (const purpose of ['эмодзи', 'стикер']) {
      for (const bytes of [SVG, HTML, FAKE_PNG]) assert.deepEqual(await upload('alice', purpose, bytes), [400, { error: 'not-image' }]);
      const [status, picture] = await upload('alice', purpose, PNG);
      assert.equal(status, 200);
      assert.match(picture.url, purpose === 'стикер' ? /^\/uploads\/[0-9a-f]{32}\.webp$/ : /^\/m\/[0-9a-f]{32}\.webp$/);
    }
  });

  test('emoji: added with the right from an own upload, a taken name and full places refused, deleted once', async () => {
    const [, picture] = await upload('alice', 'эмодзи', PNG);
    assert.deepEqual(await call('boris', 'POST', '/api/guilds/g1/emoji', { name: 'party', url: picture.url }), [403, { error: 'missing-permission' }]);
    const [, borisPicture] = await upload('boris', 'эмодзи', PNG);
    assert.deepEqual(await call('alice', 'POST', '/api/guilds/g1/emoji', { name: 'party', url: borisPicture.url }), [400, { error: 'emoji-unknown' }]);
    const [status, added] = await call('alice', 'POST', '/api/guilds/g1/emoji', { name: 'party', url: picture.url });
    assert.deepEqual([status, added.emoji.name], [201, 'party']);
    assert.deepEqual(await call('alice', 'POST', '/api/guilds/g1/emoji', { name: 'party', url: picture.url }), [409, { error: 'name-taken' }]);
    guild.emojiMax = 1;
    assert.deepEqual(await call('alice', 'POST', '/api/guilds/g1/emoji', { name: 'other', url: picture.url }), [409, { error: 'too-many-emoji' }]);
    assert.equal((await call('alice', 'GET', '/api/guilds/g1/emoji'))[1].max, 1);
    delete guild.emojiMax;
    assert.equal((await call('alice', 'GET', '/api/guilds/g1/emoji'))[1].max, 50);
    assert.deepEqual(await call('boris', 'DELETE', `/api/guilds/g1/emoji/${added.emoji.id}`), [403, { error: 'missing-permission' }]);
    assert.deepEqual(await call('alice', 'DELETE', `/api/guilds/g1/emoji/${added.emoji.id}`), [200, { ok: true }]);
    assert.deepEqual(await call('alice', 'DELETE', `/api/guilds/g1/emoji/${added.emoji.id}`), [404, { error: 'not-found' }]);
  });

  test('a sticker keeps to its limits: picture side and weight, name, description, tags, one emoji, the fields the page sends', async () => {
    assert.deepEqual(await upload('alice', 'стикер', pngOf(10000, 10000, 3 << 20)), [422, { error: 'sticker-invalid', причина: 'output-bytes' }]);
    assert.deepEqual(await upload('alice', 'стикер', pngOf(321, 320)), [422, { error: 'sticker-invalid', причина: 'dimensions' }]);
    const [, picture] = await upload('alice', 'стикер', pngOf(320, 200));
    const good = { name: 'кот', emoji: '😺', description: '', tags: '', url: picture.url };
    const refused = [{ name: 'к' }, { name: 'к'.repeat(5000) }, { name: 'к'.repeat(31) }, { emoji: 'не эмодзи' }, { emoji: '😺😺' }, { description: 'о' }, { tags: 'т'.repeat(201) }, { owner: 'x' }];
    for (const change of refused) assert.deepEqual(await call('alice', 'POST', '/api/guilds/g1/stickers', { ...good, ...change }), [422, { error: 'sticker-invalid' }], JSON.stringify(change).slice(0, 60));
    const [status, made] = await call('alice', 'POST', '/api/guilds/g1/stickers', good);
    assert.deepEqual([status, made.sticker.width, made.sticker.height], [201, 320, 200]);
    const path = `/api/guilds/g1/stickers/${made.sticker.id}`;
    for (const change of [...refused, {}]) assert.deepEqual(await call('alice', 'PATCH', path, change), [422, { error: 'sticker-invalid' }], JSON.stringify(change).slice(0, 60));
    const renamed = (await call('alice', 'PATCH', path, { name: '  кот два  ', description: 'рыжий' }))[1].sticker;
    assert.deepEqual([renamed.name, renamed.description], ['кот два', 'рыжий']);
    assert.equal((await call('alice', 'PATCH', path, { tags: 'кот' }))[1].sticker.description, 'рыжий', 'a field left out stays');
    assert.deepEqual(await call('alice', 'DELETE', path), [200, { ok: true }]);
  });

  test("stickers: a creator changes only their own, the switch is the manager's, places follow the level", async () => {
    const sticker = async (who, name) => {
      const [, picture] = await upload(who, 'стикер', PNG);
      return call(who, 'POST', '/api/guilds/g1/stickers', { name, emoji: '😺', description: '', tags: '', url: picture.url });
    };
    assert.deepEqual(await sticker('boris', 'кот'), [403, { error: 'missing-permission' }]);
    const [, alices] = await sticker('alice', 'пёс');
    grantBoris(PERM.CREATE_EXPRESSIONS);
    const [status, borises] = await sticker('boris', 'кот');
    assert.deepEqual([status, borises.sticker.createdBy], [201, BORIS.steamId64]);
    assert.equal((await call('boris', 'PATCH', `/api/guilds/g1/stickers/${borises.sticker.id}`, { name: 'кот два' }))[1].sticker.name, 'кот два');
    assert.deepEqual(await call('boris', 'PATCH', `/api/guilds/g1/stickers/${alices.sticker.id}`, { name: 'мой' }), [403, { error: 'missing-permission' }]);
    assert.deepEqual(await call('boris', 'DELETE', `/api/guilds/g1/stickers/${alices.sticker.id}`), [403, { error: 'missing-permission' }]);
    assert.deepEqual(await call('boris', 'PATCH', '/api/guilds/g1/stickers-settings', { enabled: false }), [403, { error: 'missing-permission' }]);
    assert.deepEqual(await call('alice', 'POST', '/api/guilds/g1/stickers', { name: 'чужой', emoji: '😺', url: `/uploads/${'a'.repeat(32)}.webp` }), [422, { error: 'sticker-file' }]);
    for (const name of ['три', 'четыре', 'пять']) assert.equal((await sticker('alice', name))[0], 201);
    assert.deepEqual(await sticker('alice', 'шесть'), [409, { error: 'too-many-stickers' }]);
    guild.level = 'буст 1';
    assert.equal((await call('alice', 'GET', '/api/guilds/g1/stickers'))[1].max, 15);
    assert.equal((await sticker('alice', 'шесть'))[0], 201);
    assert.deepEqual(await call('boris', 'DELETE', `/api/guilds/g1/stickers/${borises.sticker.id}`), [200, { ok: true }]);
    delete guild.level;
    grantBoris(0);
  });

  test('a sound is judged by its whole first page or frames, and served as its own type only', async () => {
    const meta = Buffer.from(JSON.stringify({ name: 'Гонг', emoji: null, volume: 1, startMs: 0, endMs: 1000 }));
    const send = (file) => post('alice', '/api/guilds/g1/soundboard', form([['meta', meta, 'meta.json'], ['file', file, 'sound.ogg']]));
    const broken = Buffer.from(OGG);
    broken[40] ^= 0xff;
    for (const file of [Buffer.from('OggS, and then just text'), Buffer.from('ID3 text after a tag-like start'), Buffer.from([0xff, 0xfb, 0x90, 0x00, 0x41, 0x42]), broken]) {
      assert.deepEqual(await (await send(file)).json(), { error: 'sound-not-audio' });
    }
    const res = await send(OGG);
    const { sound } = await res.json();
    const file = await fetch(`${stand.origin}${sound.url}`, { headers: { cookie: cookies.alice } });
    assert.deepEqual([file.headers.get('content-type'), file.headers.get('x-content-type-options')], ['audio/ogg', 'nosniff']);
    assert.deepEqual(await call('alice', 'DELETE', `/api/guilds/g1/soundboard/${sound.id}`), [200, { ok: true }]);
  });

  test('sounds: an uploaded clip is judged by its bytes, edited and deleted with its right, within the places', async () => {
    const meta = (fields = {}) => Buffer.from(JSON.stringify({ name: 'Гонг', emoji: { unicode: '🔔' }, volume: 0.5, startMs: 40, endMs: 1240, ...fields }));
    const send = (who, file, fields) => post(who, '/api/guilds/g1/soundboard', form([['meta', meta(fields), 'meta.json'], ['file', file, 'sound.ogg']]));
    assert.equal((await send('boris', OGG)).status, 403);
    assert.deepEqual(await (await send('alice', HTML)).json(), { error: 'sound-not-audio' });
    assert.equal((await send('alice', OGG, { endMs: 6000 })).status, 400);
    assert.equal((await send('alice', Buffer.alloc(520 * 1024, 0xff))).status, 413);
    const res = await send('alice', OGG);
    const { sound } = await res.json();
    assert.equal(res.status, 200);
    assert.ok(guildSoundRecordSchema.safeParse(sound).success);
    assert.deepEqual([sound.startMs, sound.durationMs, sound.createdBy], [40, 1200, '76561198000000001']);
    const file = await fetch(`${stand.origin}${sound.url}`, { headers: { cookie: cookies.alice } });
    assert.deepEqual(Buffer.from(await file.arrayBuffer()), OGG);

    const path = `/api/guilds/g1/soundboard/${sound.id}`;
    assert.deepEqual(await call('boris', 'PATCH', path, { name: 'Мой' }), [403, { error: 'missing-permission' }]);
    grantBoris(PERM.MANAGE_EXPRESSIONS);
    assert.deepEqual(await call('boris', 'PATCH', path, { name: 'Колокол', volume: 1 }), [200, { ok: true }]);
    const set = (await call('alice', 'GET', '/api/guilds/g1/soundboard'))[1];
    assert.deepEqual([set.max, set.sounds.find((item) => item.id === sound.id).name], [8, 'Колокол']);
    assert.deepEqual(await call('boris', 'DELETE', path), [200, { ok: true }]);
    assert.deepEqual(await call('boris', 'DELETE', path), [404, { error: 'not-found' }]);
    grantBoris(0);
    for (let i = 0; i < 8; i += 1) assert.equal((await send('alice', OGG, { name: `Звук ${i}` })).status, 200);
    assert.deepEqual(await (await send('alice', OGG)).json(), { error: 'too-many-sounds' });
  });
});
