import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, signIn, startTestStand } from './client.js';

const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';
const NEWS = '912000000000000002';
const THREAD = '913000000000000001';
const VERA = '76561198000000003';

describe('message search', () => {
  let stand;
  let cookie;
  let ids;
  const get = async (path) => {
    const response = await fetch(`${stand.origin}${path}`, { headers: { cookie } });
    return { status: response.status, body: await response.json() };
  };
  before(async () => {
    stand = await startTestStand({ controlToken: 'search-test' });
    cookie = await signIn(stand.origin, ALICE);
    const seeded = await fetch(`${stand.origin}/__stand/seed-channel`, {
      method: 'POST',
      headers: { 'x-stand-token': 'search-test', 'content-type': 'application/json' },
      body: JSON.stringify({ channelId: GENERAL, count: 400, pinned: [3] }),
    });
    ({ ids } = await seeded.json());
  });
  after(() => stand.close());

  test('pages of 25 newest first by before=, oldest first by after_id=, each matching the words', async () => {
    const all = stand.state.chat.channels.get(GENERAL).filter((message) => message.content.toLowerCase().includes('договорились'));
    assert.ok(all.length > 25);
    const first = await get(`/api/channels/${GENERAL}/search?q=${encodeURIComponent('Договорились')}`);
    assert.equal(first.status, 200);
    assert.deepEqual(first.body.results.map((message) => message.id), all.map((message) => message.id).reverse().slice(0, 25));
    const second = await get(`/api/channels/${GENERAL}/search?q=${encodeURIComponent('договорились')}&before=${first.body.results.at(-1).id}`);
    assert.deepEqual(second.body.results.map((message) => message.id), all.map((message) => message.id).reverse().slice(25, 50));
    const oldest = await get(`/api/channels/${GENERAL}/search?q=${encodeURIComponent('договорились')}&order=asc&after_id=${all[0].id}`);
    assert.equal(oldest.body.results[0].id, all[1].id);
  });

  test('filters by author, kind, pinning and time; refuses short words and an empty query', async () => {
    const list = stand.state.chat.channels.get(GENERAL);
    const vera = await get(`/api/channels/${GENERAL}/search?from=${VERA}&has=file`);
    assert.ok(vera.body.results.length > 0);
    assert.ok(vera.body.results.every((message) => message.authorId === VERA && message.attachments?.length > 0));
    assert.deepEqual((await get(`/api/channels/${GENERAL}/search?pinned=true`)).body.results.map((message) => message.id), [ids[3]]);
    const cut = list[200].createdAt;
    const older = await get(`/api/channels/${GENERAL}/search?until=${encodeURIComponent(cut)}&order=asc`);
    assert.ok(older.body.results.every((message) => message.createdAt < cut));
    const newer = await get(`/api/channels/${GENERAL}/search?after=${encodeURIComponent(cut)}&order=asc`);
    assert.equal(newer.body.results[0].id, list[200].id);
    assert.equal((await get(`/api/channels/${GENERAL}/search?q=ab`)).status, 400);
    assert.equal((await get(`/api/channels/${GENERAL}/search`)).status, 400);
    assert.equal((await get(`/api/channels/${GENERAL}/search?has=nothing`)).status, 400);
  });

  test('a server search reaches the named channels and threads, with the threads\' contexts', async () => {
    const found = await get(`/api/guilds/${GUILD}/search?q=${encodeURIComponent('палатки')}`);
    assert.deepEqual(found.body.results.map((message) => message.channelId), [THREAD]);
    assert.deepEqual(found.body.searchThreads, [{ id: THREAD, guildId: GUILD, parentId: GENERAL, name: 'Поход в субботу' }]);
    const news = await get(`/api/guilds/${GUILD}/search?q=${encodeURIComponent('правила')}&in=${NEWS}`);
    assert.deepEqual(news.body.results.map((message) => message.channelId), [NEWS]);
    assert.equal((await get(`/api/guilds/${GUILD}/search?q=abc&in=999`)).status, 403);
    assert.equal((await get(`/api/guilds/999/search?q=abc`)).status, 404);
  });

  test('too many searches are refused with 429 and the wait', async () => {
    stand.state.config.searchLimit = 0;
    const refused = await get(`/api/channels/${GENERAL}/search?q=abc`);
    stand.state.config.searchLimit = undefined;
    assert.equal(refused.status, 429);
    assert.ok(refused.body.retryAfterMs >= 1);
  });

  test('the member lookup finds a server\'s members by name or nickname, at most ten, for members only, and refuses with the wait', async () => {
    const found = await get(`/api/guilds/${GUILD}/members/search?q=${encodeURIComponent('ВЕРА')}`);
    assert.equal(found.status, 200);
    assert.deepEqual(found.body, { members: [{ steamId64: VERA, name: 'Вера Лунная', nickname: null, avatar: null }], ещё: false });
    stand.state.guilds.get(GUILD).nicknames = { [VERA]: 'Звёздочка' };
    const byNickname = await get(`/api/guilds/${GUILD}/members/search?q=${encodeURIComponent('звёзд')}`);
    assert.deepEqual(byNickname.body.members, [{ steamId64: VERA, name: 'Вера Лунная', nickname: 'Звёздочка', avatar: null }]);
    for (let index = 0; index < 12; index += 1) stand.state.guilds.get(GUILD).members.add(`7656119900000${String(index).padStart(4, '0')}`);
    const many = await get(`/api/guilds/${GUILD}/members/search?q=7656119900000`);
    assert.equal(many.body.members.length, 10);
    assert.equal(many.body.ещё, true);
    assert.equal((await get(`/api/guilds/999/members/search?q=abc`)).status, 404);
    stand.state.guilds.set('919', { ...stand.state.guilds.get(GUILD), id: '919', members: new Set([VERA]) });
    assert.equal((await get(`/api/guilds/919/members/search?q=${encodeURIComponent('вера')}`)).status, 404, 'only members look up a server\'s people');
    assert.equal((await get(`/api/guilds/${GUILD}/members/search?q=%20`)).status, 400);
    stand.state.config.memberSearchLimit = 0;
    const response = await fetch(`${stand.origin}/api/guilds/${GUILD}/members/search?q=abc`, { headers: { cookie } });
    stand.state.config.memberSearchLimit = undefined;
    assert.equal(response.status, 429);
    assert.ok(Number(response.headers.get('retry-after')) >= 1);
    assert.ok((await response.json()).retryAfterMs >= 1);
  });
});
