// Test mode holds the stand-in's JSON answers and gateway frames to the page's own wire schemas.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answerComplaint, frameComplaint, notePageOrigin } from '../src/answerCheck.js';
import { ALICE, BORIS, callAs, GUILD_CHANNEL, signIn, signedInSocket, standWithGuild, startTestStand } from './client.js';

const guild = { id: 'g1', name: 'Курилка', icon: null, ownerId: ALICE.steamId64 };
// Slim, as members travel: no avatar, no nickname.
const member = { steamId64: ALICE.steamId64, name: 'Алиса' };
const detail = { ...guild, categories: [], channels: [], members: [member] };

for (const [name, method, path, status, body, expected] of [
  ['a fitting guild list passes', 'GET', '/api/guilds', 200, [guild], null],
  ['every record of a list is checked, named by its place', 'GET', '/api/guilds', 200, [guild, { ...guild, name: '' }], /^GET \/api\/guilds: guildSummarySchema \[1\]: name:/],
  ['a list answer that is no list is refused', 'GET', '/api/guilds', 200, { guilds: 'g1' }, /no list of records/],
  ['a refusal keeps its own shape', 'GET', '/api/guilds', 403, { error: 'forbidden' }, null],
  ['a guild detail with slim members fits', 'GET', '/api/guilds/g1', 200, detail, null],
  ['a guild detail whose member has a nickname of another kind is refused', 'GET', '/api/guilds/g1', 200, { ...detail, members: [{ ...member, nickname: 7 }] }, /^GET \/api\/guilds\/g1: guildLoadSchema: members\.0\.nickname:/],
  ['a broken live part of a guild detail is the page own loss, not a misfit', 'GET', '/api/guilds/g1', 200, { ...detail, timeouts: 5 }, null],
  ['a member page is checked whole, then member by member', 'GET', '/api/guilds/g1/members', 200, { members: [member, { ...member, avatar: 3 }], next: null }, /slimMemberSchema \[1\]: avatar:/],
  ['a member page without its list is refused as a page', 'GET', '/api/guilds/g1/members', 200, { next: null }, /memberPageSchema: members:/],
  ['an emoji list without its limit is refused', 'GET', '/api/guilds/g1/emoji', 200, { emoji: [] }, /guildEmojiListSchema: max:/],
  ['an emoji with a name the page refuses is named', 'GET', '/api/guilds/g1/emoji', 200, { emoji: [{ id: 'e1', name: 'Кот', url: '/u' }], max: 50 }, /guildEmojiSchema \[0\]: name:/],
  ['a channel card of an unknown type is refused', 'GET', '/api/channels/c1/card', 200, { id: 'c1', name: 'общий', type: 'forum', guildId: 'g1', guildName: 'Курилка' }, /channelCardSchema: type:/],
  ['a search page over its size is refused', 'GET', '/api/guilds/g1/search', 200, { results: Array(26).fill({}) }, /searchReplySchema: results:/],
  ['a member search answer without its more flag is refused', 'GET', '/api/guilds/g1/members/search', 200, { members: [{ ...member, avatar: null, nickname: null }] }, /memberSearchReplySchema: ещё:/],
  ['a voice grant without its token is refused', 'POST', '/api/channels/c1/voice-token', 200, { url: 'wss://room.example/' }, /voiceGrantSchema: token:/],
  ['a voice grant is checked in its regional part too', 'POST', '/api/dms/d1/call-token', 200, { url: 'wss://room.example/', token: 'a.b.c', connection: { region: 'msk' } }, /: connection: voiceRegionConnectionSchema:/],
  ['a route the page reads without a named schema is not checked', 'GET', '/api/guilds/g1/audit', 200, { id: 5 }, null],
]) {
  test(name, () => {
    const found = answerComplaint(method, path, status, body);
    if (expected === null) assert.equal(found, null);
    else assert.match(found, expected);
  });
}

test('a misfit answer of its own reaches the page unchanged and fails the stand at close, naming its route', async () => {
  const stand = await startTestStand();
  const cookie = await signIn(stand.origin, ALICE);
  stand.state.guilds.set('g1', { ...guild, name: '', members: new Set([ALICE.steamId64]), channels: [] });
  const answer = await fetch(`${stand.origin}/api/guilds`, { headers: { cookie } });
  assert.deepEqual([answer.status, (await answer.json()).map((entry) => entry.name)], [200, ['']]);
  await assert.rejects(stand.close(), /GET \/api\/guilds: guildSummarySchema \[0\]: name:/);
});

test('the reads of an open guild fit the page, each of them', async () => {
  const { stand, cookies } = await standWithGuild();
  const open = stand.state.guilds.get('g1');
  open.emoji = [{ id: 'e1', name: 'kot', url: '/uploads/kot.webp', createdAt: '2026-12-17T10:00:00.000Z' }];
  const paths = [
    '/api/guilds/g1',
    '/api/guilds/g1/members',
    `/api/guilds/g1/members?ids=${BORIS.steamId64}`,
    '/api/guilds/g1/members/search?q=%D0%B0',
    '/api/guilds/g1/emoji',
    `/api/channels/${GUILD_CHANNEL}/card`,
    `/api/channels/${GUILD_CHANNEL}/search?q=%D0%BF%D1%80%D0%B8`,
    '/api/guilds/g1/search?q=%D0%BF%D1%80%D0%B8',
  ];
  const statuses = [];
  for (const path of paths) statuses.push((await callAs(stand, cookies.boris, 'GET', path)).status);
  assert.deepEqual(statuses, paths.map(() => 200));
  await stand.close();
});

test('a scripted answer is the test own and is not held to the schemas', async () => {
  const stand = await startTestStand();
  const cookie = await signIn(stand.origin, ALICE);
  const control = { method: 'POST', headers: { 'x-stand-token': stand.controlToken, 'content-type': 'application/json' } };
  await fetch(`${stand.origin}/__stand/script`, { ...control, body: JSON.stringify({ method: 'GET', path: '/api/guilds', status: 200, body: [{ id: 'g1' }] }) });
  assert.deepEqual(await (await fetch(`${stand.origin}/api/guilds`, { headers: { cookie } })).json(), [{ id: 'g1' }]);
  await stand.close();
});

const AT = '2026-12-17T10:00:00.000Z';
for (const [name, frame, expected] of [
  ['a fitting frame passes', { t: 'typing', d: { channelId: 'c1', user: { id: ALICE.steamId64, name: 'Алиса' } } }, null],
  ['a misfit payload is named by its type, schema and complaint', { t: 'typing', d: { channelId: 5 } }, /^frame typing: typingFrameSchema: channelId:/],
  ['a family frame is checked whole', { t: 'event:cancel', d: 'e1' }, /^frame event:cancel: guildEventFrameSchema:/],
  ['a type the page does not read is refused', { t: 'msg:nothing', d: {} }, /^frame msg:nothing: the page reads no frame of this type$/],
  ['a pong with its time passes', { t: 'pong', d: { at: Date.parse(AT) } }, null],
]) {
  test(name, () => {
    const found = frameComplaint(frame);
    if (expected === null) assert.equal(found, null);
    else assert.match(found, expected);
  });
}

test('a misfit frame of its own reaches the page and fails the stand at close; a test pushed frame is its own', async () => {
  const stand = await startTestStand();
  const cookie = await signIn(stand.origin, ALICE);
  const ws = await signedInSocket(stand.origin, cookie);
  const control = { method: 'POST', headers: { 'x-stand-token': stand.controlToken, 'content-type': 'application/json' } };
  const pushed = await fetch(`${stand.origin}/__stand/gateway/push`, { ...control, body: JSON.stringify({ frame: { t: 'typing', d: { channelId: 7 } } }) });
  assert.deepEqual(await pushed.json(), { sent: 1 });
  assert.equal(stand.state.gatewayServer.push({ t: 'typing', d: { channelId: 5 } }), 1);
  ws.end();
  await assert.rejects(stand.close(), (error) => {
    const found = error.message.split('\n').slice(1);
    assert.equal(found.length, 1);
    assert.match(found[0], /^frame typing: typingFrameSchema: channelId:/);
    return true;
  });
});

test("a GIF file under the stand-in's own origin fits, since the page it serves takes its GIF service from it", () => {
  const message = { id: '1', channelId: 'c1', authorId: ALICE.steamId64, authorName: 'Алиса', content: '', createdAt: '2026-12-17T17:13:53.379Z' };
  const gif = (origin) => ({ provider: 'klipy', slug: 'gif-1', mp4: `${origin}/gif-service/media/gif-1-md.mp4`, webp: `${origin}/gif-service/media/gif-1-sm.webp`, jpg: `${origin}/gif-service/media/gif-1-md.jpg`, width: 200, height: 150, title: 'кот 1' });
  notePageOrigin('http://127.0.0.1:44945', '/gif-service/api/v1');
  assert.equal(frameComplaint({ t: 'msg:new', d: { message: { ...message, gif: gif('http://127.0.0.1:44945') } } }), null);
  assert.match(frameComplaint({ t: 'msg:new', d: { message: { ...message, gif: gif('http://127.0.0.2:1') } } }), /msgNewFrameSchema/);
  assert.equal(globalThis.window, undefined);
});
