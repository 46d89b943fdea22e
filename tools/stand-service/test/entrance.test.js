import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ENTRANCE_PAGE, entranceChoicesOf } from '../src/routes/entrance.js';
import { ALICE, BORIS, callAs, standWithGuild } from './client.js';

describe('entrance sound choices', () => {
  let stand;
  let cookies;
  const put = async (who, body) => {
    const res = await callAs(stand, cookies[who], 'PUT', '/api/soundboard/entrance', body);
    return [res.status, await res.json()];
  };
  const read = async (who, query = '') => (await callAs(stand, cookies[who], 'GET', `/api/soundboard/entrance${query}`)).json();
  before(async () => {
    ({ stand, cookies } = await standWithGuild());
    stand.state.accounts.get(ALICE.steamId64).level = 'подписка';
  });
  after(() => stand.close());

  test('a subscriber sets a built-in sound for all guilds and a guild sound for one, and reads them back', async () => {
    assert.deepEqual(await put('alice', { guildId: null, soundId: 'b:hello', sourceGuildId: null }), [200, { ok: true }]);
    assert.deepEqual(await put('alice', { guildId: 'g1', soundId: 'snd-1', sourceGuildId: 'g1' }), [200, { ok: true }]);
    assert.deepEqual(await read('alice'), {
      choices: [
        { scope: '', soundId: 'b:hello', sourceGuildId: null },
        { scope: 'g1', soundId: 'snd-1', sourceGuildId: 'g1' },
      ],
      next: null,
    });
  });

  test('without the capability a choice is refused, but a set one can still be removed', async () => {
    entranceChoicesOf(stand.state, BORIS.steamId64).set('g1', { scope: 'g1', soundId: 'b:old', sourceGuildId: null });
    assert.deepEqual(await put('boris', { guildId: 'g1', soundId: 'b:new', sourceGuildId: null }), [403, { error: 'entrance-locked' }]);
    assert.deepEqual(await put('boris', { guildId: 'g1', soundId: null, sourceGuildId: null }), [200, { ok: true }]);
    assert.deepEqual((await read('boris')).choices, []);
  });

  test('refuses guilds the user is not in, mismatched sources and malformed bodies', async () => {
    const cases = [
      [{ guildId: 'g9', soundId: 'b:x1', sourceGuildId: null }, 403],
      [{ guildId: null, soundId: 'snd-2', sourceGuildId: 'g9' }, 404],
      [{ guildId: null, soundId: 'b:x1', sourceGuildId: 'g1' }, 400],
      [{ guildId: null, soundId: 'snd-2', sourceGuildId: null }, 400],
      [{ guildId: null, soundId: 'x', sourceGuildId: null }, 400],
      [{ guildId: null, soundId: 'b:x1', sourceGuildId: null, extra: 1 }, 400],
    ];
    for (const [body, status] of cases) assert.equal((await put('alice', body))[0], status, JSON.stringify(body));
    assert.equal((await callAs(stand, '', 'GET', '/api/soundboard/entrance')).status, 401);
  });

  test('pages hold 200 choices and `next` names the last scope of a full page', async () => {
    const choices = entranceChoicesOf(stand.state, ALICE.steamId64);
    for (let i = 0; i < ENTRANCE_PAGE + 5; i += 1) choices.set(`s${String(i).padStart(3, '0')}`, { scope: `s${String(i).padStart(3, '0')}`, soundId: 'b:hello', sourceGuildId: null });
    const first = await read('alice');
    assert.equal(first.choices.length, ENTRANCE_PAGE);
    assert.equal(first.next, first.choices.at(-1).scope);
    const second = await read('alice', `?after=${first.next}`);
    assert.equal(second.next, null);
    assert.equal(first.choices.length + second.choices.length, choices.size);
  });
});
