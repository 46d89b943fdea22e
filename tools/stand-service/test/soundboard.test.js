import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { boardOf, standSoundPath } from '../src/routes/soundboard.js';
import { noteVoiceFrame } from '../src/routes/voiceRooms.js';
import { ALICE, BORIS, callAs, linkedStandWithGuild, roundTrip } from './client.js';

const HALL = '913000000000000001';
const gongPath = standSoundPath('gong');

describe('the soundboard', () => {
  let stand;
  let cookies;
  let links;
  const play = async (who, body) => {
    const res = await callAs(stand, cookies[who], 'POST', '/api/voice/soundboard/play', body);
    return [res.status, await res.json()];
  };
  const seat = (users) => noteVoiceFrame(stand.state, { t: 'voice:state', d: { channelId: HALL, users } });
  before(async () => {
    ({ stand, cookies, links } = await linkedStandWithGuild());
    stand.state.guilds.get('g1').channels.push({ id: HALL, name: 'Зал', type: 'voice' });
    const base = { emojiUrl: null, volume: 1, startMs: 0, createdBy: null, createdAt: '2026-12-01T09:00:00.000Z', frozen: false };
    boardOf(stand.state).sounds.push(
      { ...base, guildId: 'g1', id: 's-g1-gong', name: 'Гонг', emoji: null, url: gongPath, durationMs: 2000 },
      { ...base, guildId: 'g1', id: 's-g1-cold', name: 'Лёд', emoji: null, url: gongPath, durationMs: 2000, frozen: true },
    );
  });
  after(() => stand.close());

  test('a play reaches everyone in the room as one frame, a built-in with its catalogue name', async () => {
    seat([{ id: ALICE.steamId64, name: 'Алиса' }, { id: BORIS.steamId64, name: 'Борис' }]);
    const heard = links.alice.next((frame) => frame.t === 'voice:sound');
    const also = links.boris.next((frame) => frame.t === 'voice:sound');
    assert.deepEqual(await play('boris', { soundId: 'b:quack' }), [200, { ok: true }]);
    const expected = { ch: HALL, u: BORIS.steamId64, s: 'b:quack', v: 1, n: 'Кря', e: '🦆', l: 700 };
    assert.deepEqual([(await heard).d, (await also).d], [expected, expected]);
    // Within 3 s the same person waits; another person may play.
    const [status, body] = await play('boris', { soundId: 'b:horn' });
    assert.equal(status, 429);
    assert.ok(body.retryAfterMs > 0 && body.retryAfterMs <= 3000);
    const uploaded = links.boris.next((frame) => frame.t === 'voice:sound');
    assert.deepEqual(await play('alice', { soundId: 's-g1-gong' }), [200, { ok: true }]);
    assert.deepEqual((await uploaded).d, { ch: HALL, u: ALICE.steamId64, s: 's-g1-gong', f: gongPath, o: 0, l: 2000, v: 1, n: 'Гонг' });
  });

  test('refuses plays outside the room, while deafened or muted, of frozen, unknown or foreign sounds', async () => {
    const cases = [
      [[{ id: ALICE.steamId64, name: 'Алиса', deafened: true }], { soundId: 'b:quack' }, 403, 'soundboard-deafened'],
      [[{ id: ALICE.steamId64, name: 'Алиса', muted: true }], { soundId: 'b:quack' }, 403, 'soundboard-muted'],
      [[], { soundId: 'b:quack' }, 409, 'not-in-voice'],
      [[{ id: ALICE.steamId64, name: 'Алиса' }], { soundId: 's-g1-cold' }, 404, 'sound-not-found'],
      [[{ id: ALICE.steamId64, name: 'Алиса' }], { soundId: 'b:nothing' }, 404, 'sound-not-found'],
      [[{ id: ALICE.steamId64, name: 'Алиса' }], { soundId: 's-rustle', sourceGuildId: '910000000000000002' }, 403, 'forbidden'],
      [[{ id: ALICE.steamId64, name: 'Алиса' }], { soundId: 'b:quack', sourceGuildId: 'g1' }, 400, 'bad-request'],
      [[{ id: ALICE.steamId64, name: 'Алиса' }], { soundId: 'b:quack', extra: 1 }, 400, 'bad-request'],
    ];
    for (const [users, body, status, error] of cases) {
      seat(users);
      assert.deepEqual(await play('alice', body), [status, { error }], JSON.stringify([users, body]));
    }
    await roundTrip(links.alice);
  });

  test('a set is read by members only, holds every sound of that server; "mine" holds the playable ones', async () => {
    const set = await callAs(stand, cookies.boris, 'GET', '/api/guilds/g1/soundboard');
    assert.deepEqual((await set.json()).sounds.map((sound) => sound.id), ['s-g1-gong', 's-g1-cold']);
    assert.equal((await callAs(stand, cookies.kira, 'GET', '/api/guilds/g1/soundboard')).status, 403);
    const mine = await (await callAs(stand, cookies.boris, 'GET', '/api/soundboard/mine')).json();
    assert.deepEqual([mine.sounds.map((sound) => sound.id), mine.next, 'frozen' in mine.sounds[0]], [['s-g1-gong'], null, false]);
  });

  test('files go to signed-in callers; a hanging stand sends the length and a few bytes, then nothing', async () => {
    assert.equal((await fetch(`${stand.origin}${gongPath}`)).status, 401);
    const whole = await callAs(stand, cookies.boris, 'GET', gongPath);
    const bytes = new Uint8Array(await whole.arrayBuffer());
    assert.deepEqual([whole.status, String(bytes.length), new TextDecoder().decode(bytes.subarray(0, 4))], [200, whole.headers.get('content-length'), 'OggS']);
    stand.state.config.soundboardHang = true;
    try {
      const hanging = await callAs(stand, cookies.boris, 'GET', gongPath);
      const reader = hanging.body.getReader();
      assert.equal((await reader.read()).value.length, 64);
      const rest = await Promise.race([reader.read(), new Promise((done) => setTimeout(() => done('still waiting'), 300))]);
      assert.equal(rest, 'still waiting');
      await reader.cancel();
    } finally {
      stand.state.config.soundboardHang = false;
    }
  });
});

describe('call diagnostics reports', () => {
  let stand;
  let cookies;
  before(async () => ({ stand, cookies } = await linkedStandWithGuild()));
  after(() => stand.close());
  const report = { v: 1, call: 'AbCdEfGhIjKlMnOpQrStUv', seq: 0, fin: true, why: 'leave', by: 'button', sec: 12, app: '0.9.1', shell: 'web', engine: 'chromium', platform: 'linux', ns: 'none', ec: 'on', path: 'graph', cfg: 0, net: { polls: 3, причинаЗначка: 'достраивание 12 %' } };
  const post = (body, cookie = cookies.boris) => fetch(`${stand.origin}/api/voice-diag`, { method: 'POST', headers: { cookie, 'content-type': 'application/json' }, body });

  test('keeps a valid report as sent, and refuses strangers, malformed and oversized bodies', async () => {
    assert.equal((await post(JSON.stringify(report))).status, 204);
    assert.equal((await post(JSON.stringify(report), '')).status, 401);
    assert.equal((await post(JSON.stringify({ ...report, net: { polls: -1 } }))).status, 400);
    assert.equal((await post('{')).status, 400);
    const oversized = await post(JSON.stringify({ ...report, pad: 'x'.repeat(9000) })).then((res) => res.status, () => 413);
    assert.equal(oversized, 413);
    const kept = await (await fetch(`${stand.origin}/__stand/voice-diag`, { headers: { 'x-stand-token': stand.controlToken } })).json();
    assert.deepEqual(kept.map((entry) => [entry.by, entry.report]), [[BORIS.steamId64, report]]);
  });
});
