import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, BORIS, roundTrip, signIn, signedInSocket, startTestStand } from './client.js';

const CHANNEL = 'c-guild';

describe('authors edit and delete their own messages', () => {
  let stand;
  let alice;
  let boris;
  before(async () => {
    stand = await startTestStand();
    stand.state.guilds.set('g1', { id: 'g1', name: 'Курилка', members: new Set([ALICE.steamId64, BORIS.steamId64]), channels: [{ id: CHANNEL, name: 'общий', type: 'text' }] });
    alice = await signedInSocket(stand.origin, await signIn(stand.origin, ALICE));
    boris = await signedInSocket(stand.origin, await signIn(stand.origin, BORIS));
  });
  after(() => stand.close());

  async function sent(content, extra = {}) {
    const nonce = `n-${Math.random()}`;
    alice.send({ t: 'msg:send', d: { channelId: CHANNEL, content, nonce, ...extra } });
    return (await alice.next((frame) => frame.t === 'msg:new' && frame.d.nonce === nonce)).d.message;
  }

  test('a reply carries its quote and mentions; an edit reaches every viewer with the trimmed text', async () => {
    const first = await sent('первое');
    const second = await sent('второе', { replyTo: first.id, mentions: [BORIS.steamId64, BORIS.steamId64] });
    assert.equal(second.replyTo.id, first.id);
    assert.deepEqual(second.mentions, [BORIS.steamId64]);
    alice.send({ t: 'msg:edit', d: { id: first.id, content: '  исправлено  ' } });
    const edit = await boris.next((frame) => frame.t === 'msg:edit');
    assert.equal(edit.d.message.content, 'исправлено');
    assert.equal(edit.d.message.edited, true);
  });

  test('nothing changes for an empty edit or for someone else\'s message; the author deletes', async () => {
    const message = await sent('моё');
    alice.send({ t: 'msg:edit', d: { id: message.id, content: '   ' } });
    boris.send({ t: 'msg:edit', d: { id: message.id, content: 'чужое' } });
    boris.send({ t: 'msg:delete', d: { id: message.id } });
    await roundTrip(alice);
    await roundTrip(boris);
    assert.equal(alice.frames.filter((frame) => frame.t === 'msg:edit' && frame.d.message.id === message.id).length, 0);
    assert.equal(alice.frames.filter((frame) => frame.t === 'msg:delete').length, 0);
    alice.send({ t: 'msg:delete', d: { id: message.id } });
    const gone = await boris.next((frame) => frame.t === 'msg:delete');
    assert.deepEqual(gone.d, { channelId: CHANNEL, id: message.id });
  });

  test('an invite link gives the message the card of its server or group, which reads dead once the code is gone', async () => {
    stand.state.guilds.set('g2', { id: 'g2', name: 'Кино', online: 2, members: new Set([BORIS.steamId64]), channels: [] });
    stand.state.invites.set('kino', { guildId: 'g2' });
    stand.state.groupInvites.set('druzya', { id: 'dm-g', name: 'Друзья', members: new Set([BORIS.steamId64]) });
    const server = await sent('к нам: https://quoval.example/invite/kino');
    assert.deepEqual(server.invite, { channelId: null, channelName: null, guildId: 'g2', guildName: 'Кино', guildIcon: null, code: 'kino', memberCount: 1, online: 2 });
    const group = await sent('и сюда http://quoval.example/invite/druzya');
    assert.deepEqual(group.invite, { groupId: 'dm-g', groupName: 'Друзья', groupIcon: null, code: 'druzya', memberCount: 1 });
    assert.equal((await sent('https://quoval.example/invite/nobody')).invite, undefined);
    stand.state.invites.delete('kino');
    const page = await fetch(`${stand.origin}/api/channels/${CHANNEL}/messages`, { headers: { cookie: await signIn(stand.origin, ALICE) } }).then((response) => response.json());
    const list = Array.isArray(page) ? page : page.messages;
    assert.equal(list.find((message) => message.id === server.id).invite.dead, true);
    assert.equal(list.find((message) => message.id === group.id).invite.dead, undefined);
  });
});
