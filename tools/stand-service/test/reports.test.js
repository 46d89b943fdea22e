import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, signIn, startTestStand } from './client.js';

const GUILD = '910000000000000001';
const GENERAL = '912000000000000001';

describe('reports and forward targets', () => {
  let stand;
  let cookie;
  const post = async (path, body) => {
    const response = await fetch(`${stand.origin}${path}`, { method: 'POST', headers: { cookie, 'content-type': 'application/json' }, body: JSON.stringify(body) });
    return { status: response.status, body: await response.json() };
  };
  before(async () => {
    stand = await startTestStand({ controlToken: 'reports-test' });
    await fetch(`${stand.origin}/__stand/seed`, { method: 'POST', headers: { 'x-stand-token': 'reports-test' } });
    cookie = await signIn(stand.origin, ALICE);
  });
  after(() => stand.close());

  test('one pending report per target; own messages, own servers and bad bodies are refused', async () => {
    const list = stand.state.chat.channels.get(GENERAL);
    const others = list.find((message) => message.authorId !== ALICE.steamId64);
    const own = list.find((message) => message.authorId === ALICE.steamId64);
    assert.equal((await post(`/api/messages/${others.id}/reports`, { reason: 'spam' })).status, 201);
    assert.deepEqual(await post(`/api/messages/${others.id}/reports`, { reason: 'hate' }), { status: 409, body: { error: 'already reported' } });
    assert.equal((await post(`/api/messages/${own.id}/reports`, { reason: 'spam' })).body.error, 'cannot report yourself');
    assert.equal((await post(`/api/messages/${others.id}/reports`, { reason: 'скука' })).body.error, 'invalid');
    assert.equal((await post('/api/messages/nothing/reports', { reason: 'spam' })).status, 404);
    assert.equal((await post('/api/reports', { targetType: 'guild', targetId: GUILD, reason: 'spam' })).body.error, 'cannot report your own guild');
    assert.equal((await post('/api/reports', { targetType: 'user', targetId: '76561198000000002', reason: 'other', details: 'грубит' })).status, 201);
    assert.equal((await post(`/api/guilds/${GUILD}/events/e1/report`, { reason: 'spam', details: '   ' })).body.error, 'invalid');
  });

  test('forward targets are the text and voice channels of the caller\'s servers', async () => {
    const response = await fetch(`${stand.origin}/api/me/forward-targets?v=2`, { headers: { cookie } });
    const { channels, guilds } = await response.json();
    assert.ok(guilds.some((guild) => guild.id === GUILD));
    assert.deepEqual(channels.find((channel) => channel.id === '912000000000000004'), { id: '912000000000000004', guildId: GUILD, name: 'Гостиная', guildName: 'Северный клуб', voice: true });
  });
});
