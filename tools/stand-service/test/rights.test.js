// Every route and frame that reads or changes a channel, tried by someone outside it, by a member
// without the right it needs and by a member who holds that right.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { ALICE, callAs, GUILD_CHANNEL, linkedStandWithGuild, roundTrip } from './client.js';

const BIT = { MANAGE_MESSAGES: 14, PIN_MESSAGES: 26, CREATE_PUBLIC_THREADS: 41, CREATE_PRIVATE_THREADS: 42, MANAGE_THREADS: 44 };
// What a plain member holds in the channel: seeing, reading and writing, in threads too.
const BASE = 2 ** 10 + 2 ** 11 + 2 ** 16 + 2 ** 43;

let stand;
let cookies;
let links;
let direct;
let nonces = 0;
before(async () => {
  ({ stand, cookies, links, direct } = await linkedStandWithGuild());
});
after(() => stand.close());

const call = (who, method, path, body) => callAs(stand, cookies[who], method, path, body);
const status = async (...args) => (await call(...args)).status;

/** The person's send: the stored message as its echo carries it, or the refusal's reason. */
async function sent(who, d) {
  nonces += 1;
  const nonce = `n-${nonces}`;
  links[who].send({ t: 'msg:send', d: { content: 'текст', ...d, nonce } });
  const frame = await links[who].next((item) => (item.t === 'msg:new' || item.t === 'send-refused') && item.d.nonce === nonce);
  return frame.t === 'send-refused' ? frame.d.reason : frame.d.message;
}
const sendOutcome = async (who, d) => {
  const outcome = await sent(who, d);
  return typeof outcome === 'string' ? outcome : 'sent';
};
const aliceMessage = (channelId) => sent('alice', { channelId });

async function aliceThread(kind = 'public') {
  const response = await call('alice', 'POST', `/api/channels/${GUILD_CHANNEL}/threads`, { name: 'ветка Алисы', kind });
  return (await response.json()).thread;
}

/** Whether Alice's link carried a typing frame of this person's, once both links caught up. */
async function typingSeen(who) {
  links.alice.frames.length = 0;
  links[who].send({ t: 'typing', d: { channelId: GUILD_CHANNEL } });
  await roundTrip(links[who]);
  await roundTrip(links.alice);
  return links.alice.frames.some((frame) => frame.t === 'typing') ? 'told' : 'silent';
}

async function unreadLists(who) {
  await aliceMessage(GUILD_CHANNEL);
  await aliceMessage(direct);
  const { reads } = await (await call(who, 'GET', '/api/me/unread')).json();
  return [GUILD_CHANNEL, direct].filter((channelId) => channelId in reads).length;
}

// [what, the right it needs or null, [outsider, member without the right, holder], run(who) -> outcome]
const rows = [
  ['msg:send in a server channel', null, ['no-access', 'sent', 'sent'], (who) => sendOutcome(who, { channelId: GUILD_CHANNEL })],
  ['msg:send in a direct conversation', null, ['no-access', 'sent', 'sent'], (who) => sendOutcome(who, { channelId: direct })],
  ['msg:send in a thread', null, ['no-access', 'sent', 'sent'], async (who) => sendOutcome(who, { channelId: (await aliceThread()).id })],
  ['msg:send in a private thread of others', null, ['no-access', 'no-access', 'no-access'], async (who) => sendOutcome(who, { channelId: (await aliceThread('private')).id })],
  ['typing in a server channel', null, ['silent', 'told', 'told'], typingSeen],
  ['GET /api/me/unread', null, [0, 2, 2], unreadLists],
  ['POST a message report', null, [404, 201, 201], async (who) => status(who, 'POST', `/api/messages/${(await aliceMessage(GUILD_CHANNEL)).id}/reports`, { reason: 'spam' })],
  ['PUT a pin', 'PIN_MESSAGES', [404, 403, 200], async (who) => status(who, 'PUT', `/api/messages/${(await aliceMessage(GUILD_CHANNEL)).id}/pin`)],
  ['PUT a pin as a manager of messages', 'MANAGE_MESSAGES', [404, 403, 200], async (who) => status(who, 'PUT', `/api/messages/${(await aliceMessage(GUILD_CHANNEL)).id}/pin`)],
  ['DELETE a pin', 'PIN_MESSAGES', [404, 403, 200], async (who) => status(who, 'DELETE', `/api/messages/${(await aliceMessage(GUILD_CHANNEL)).id}/pin`)],
  ['PUT a pin in a direct conversation', null, [404, 200, 200], async (who) => status(who, 'PUT', `/api/messages/${(await aliceMessage(direct)).id}/pin`)],
  ['GET a channel\'s threads', null, [404, 200, 200], (who) => status(who, 'GET', `/api/channels/${GUILD_CHANNEL}/threads`)],
  ['POST a public thread', 'CREATE_PUBLIC_THREADS', [404, 403, 201], (who) => status(who, 'POST', `/api/channels/${GUILD_CHANNEL}/threads`, { name: 'новая' })],
  ['POST a private thread', 'CREATE_PRIVATE_THREADS', [404, 403, 201], (who) => status(who, 'POST', `/api/channels/${GUILD_CHANNEL}/threads`, { name: 'новая', kind: 'private' })],
  ['POST a thread from a message', 'CREATE_PUBLIC_THREADS', [404, 403, 201], async (who) => status(who, 'POST', `/api/channels/${GUILD_CHANNEL}/messages/${(await aliceMessage(GUILD_CHANNEL)).id}/threads`, {})],
  ['GET a thread', null, [404, 200, 200], async (who) => status(who, 'GET', `/api/threads/${(await aliceThread()).id}`)],
  ['POST thread states', null, [null, true, true], async (who) => {
    const { id } = await aliceThread();
    const { states } = await (await call(who, 'POST', '/api/me/threads/states', { ids: [id] })).json();
    return states[id] && states[id].thread.id === id;
  }],
  ['GET a thread\'s members', null, [404, 200, 200], async (who) => status(who, 'GET', `/api/threads/${(await aliceThread()).id}/members`)],
  ['PUT oneself into a thread', null, [404, 200, 200], async (who) => status(who, 'PUT', `/api/threads/${(await aliceThread()).id}/members/@me`)],
  ['DELETE another member of a thread', 'MANAGE_THREADS', [404, 403, 200], async (who) => status(who, 'DELETE', `/api/threads/${(await aliceThread()).id}/members/${ALICE.steamId64}`)],
  ['PATCH the name of another\'s thread', 'MANAGE_THREADS', [404, 403, 200], async (who) => status(who, 'PATCH', `/api/threads/${(await aliceThread()).id}`, { name: 'чужое имя' })],
  ['PATCH another\'s thread into the archive', 'MANAGE_THREADS', [404, 403, 200], async (who) => status(who, 'PATCH', `/api/threads/${(await aliceThread()).id}`, { archived: true })],
  ['DELETE another\'s thread', 'MANAGE_THREADS', [404, 403, 204], async (who) => status(who, 'DELETE', `/api/threads/${(await aliceThread()).id}`)],
];

test('every route and frame refuses an outsider, and a member without the right it needs', async () => {
  const guild = stand.state.guilds.get('g1');
  const got = {};
  for (const [name, right, , run] of rows) {
    got[name] = [];
    for (const [who, mask] of [['kira', 0], ['boris', BASE], ['boris', BASE + (right ? 2 ** BIT[right] : 0)]]) {
      guild.channelPerms = { [GUILD_CHANNEL]: mask };
      got[name].push(await run(who));
    }
  }
  // One comparison of the whole table, so that a failure shows every row that differs.
  assert.deepEqual(got, Object.fromEntries(rows.map(([name, , expected]) => [name, expected])));
});

test('the author of a thread renames and archives it without the right to manage threads, but cannot delete it', async () => {
  stand.state.guilds.get('g1').channelPerms = { [GUILD_CHANNEL]: BASE + 2 ** BIT.CREATE_PUBLIC_THREADS };
  const { thread } = await (await call('boris', 'POST', `/api/channels/${GUILD_CHANNEL}/threads`, { name: 'моя' })).json();
  assert.equal(await status('boris', 'PATCH', `/api/threads/${thread.id}`, { name: 'моя, другое имя' }), 200);
  assert.equal(await status('boris', 'PATCH', `/api/threads/${thread.id}`, { archived: true }), 200);
  assert.equal(await status('boris', 'PATCH', `/api/threads/${thread.id}`, { locked: true }), 403);
  assert.equal(await status('boris', 'DELETE', `/api/threads/${thread.id}`), 403);
});

test('a reply quotes only a message of its own channel', async () => {
  stand.state.guilds.get('g1').channelPerms = {};
  const secret = await aliceMessage(direct);
  const quote = async (who, channelId) => (await sent(who, { channelId, replyTo: secret.id })).replyTo?.id ?? null;
  assert.equal(await quote('kira', 'c-elsewhere'), null);
  assert.equal(await quote('boris', GUILD_CHANNEL), null);
  assert.equal(await quote('boris', direct), secret.id);
});
