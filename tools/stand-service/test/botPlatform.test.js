import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { ALICE, BORIS, signIn, signedInSocket, startTestStand } from './client.js';

const GUILD = '910000000000000001';
const CHANNEL = '912000000000000001';
const APP = '5b0c6f38-0d7e-4c55-9a53-3f2f4f0c9a11';
const INST = '6c1d7a49-1e8f-4d66-8b64-4a3a5a1d0b22';
const REF = '8e2f1c44-7a1b-4f6e-b0d2-6c1e9f7a2b33';
const APPS = `/api/bot-platform/apps/${APP}/installations/${INST}`;

describe('the bot platform of the lived-in server', () => {
  let stand;
  let cookie;
  const get = (path) => fetch(`${stand.origin}${path}`, { headers: { cookie } });
  const call = (body, headers = {}, as = cookie) =>
    fetch(`${stand.origin}${APPS}/interactions`, {
      method: 'POST',
      headers: { cookie: as, 'content-type': 'application/json', 'x-quorin-bot-portal': '1', 'idempotency-key': randomUUID(), 'x-quorin-bot-token-version': '1', 'x-quorin-bot-installation-version': '1', ...headers },
      body: JSON.stringify(body),
    });
  const definitionOf = async (messageId, componentId) => (await get(`${APPS}/channels/${CHANNEL}/messages/${messageId}/components/${componentId}`)).json();
  before(async () => {
    stand = await startTestStand({ livedIn: true });
    cookie = await signIn(stand.origin, ALICE);
  });
  after(() => stand.close());

  test('lists the bot, gives a control’s definition, and a press answers for all through the gateway', async () => {
    const me = await (await get('/auth/me')).json();
    assert.equal(me.bots, true);
    const bots = await (await get(`/api/bot-platform/guilds/${GUILD}/channels/${CHANNEL}/command-applications`)).json();
    assert.deepEqual(bots.items.map((bot) => [bot.applicationId, bot.installationId]), [[APP, INST]]);
    const current = await definitionOf(REF, 'refresh');
    assert.equal(current.definition.label, 'Обновить');
    assert.match(current.definitionDigest, /^[0-9a-f]{64}$/);
    const ws = await signedInSocket(stand.origin, cookie);
    const key = randomUUID();
    const body = { channelId: CHANNEL, definitionDigest: current.definitionDigest, messageId: REF, componentId: 'refresh', values: {} };
    const receipt = await (await call(body, { 'idempotency-key': key })).json();
    assert.deepEqual({ ...receipt, id: undefined }, { id: undefined, installationId: INST, installationVersion: 1, tokenVersion: 1, channelId: CHANNEL, expiresIn: 900, replied: false, replayed: false });
    const again = await (await call(body, { 'idempotency-key': key })).json();
    assert.deepEqual(again, { ...receipt, replayed: true });
    const frame = await ws.next((item) => item.t === 'msg:new' && item.d.message.bot?.via?.interaction === receipt.id);
    assert.equal(frame.d.message.authorName, 'Погодник');
    ws.end();
  });

  test('a press on “На неделю” answers only the caller, and the answer’s own select can be pressed', async () => {
    const ws = await signedInSocket(stand.origin, cookie);
    const week = await definitionOf(REF, 'week');
    const receipt = await (await call({ channelId: CHANNEL, definitionDigest: week.definitionDigest, messageId: REF, componentId: 'week', values: {} })).json();
    const frame = await ws.next((item) => item.t === 'bot:private' && item.d.reply.interactionId === receipt.id);
    const { reply } = frame.d;
    assert.equal(frame.d.guildId, GUILD);
    assert.equal(reply.body.components[0].type, 'select');
    const day = await definitionOf(reply.id, 'day');
    const second = await (await call({ channelId: CHANNEL, definitionDigest: day.definitionDigest, messageId: reply.id, componentId: 'day', values: { value: 'sat' } })).json();
    const answer = await ws.next((item) => item.t === 'bot:private' && item.d.reply.interactionId === second.id);
    assert.equal(answer.d.reply.body.cards[0].title, 'Суббота');
    ws.end();
  });

  test('refuses what does not match', async () => {
    const current = await definitionOf(REF, 'refresh');
    const body = { channelId: CHANNEL, definitionDigest: current.definitionDigest, messageId: REF, componentId: 'refresh', values: {} };
    const cases = [
      [{ 'x-quorin-bot-installation-version': '2' }, body, 409, 'bot_context_changed'],
      [{ 'x-quorin-bot-portal': '' }, body, 403, 'bot_forbidden'],
      [{ 'idempotency-key': 'nope' }, body, 400, 'bot_invalid_request'],
      [{}, { ...body, definitionDigest: '0'.repeat(64) }, 409, 'bot_definition_changed'],
      [{}, { ...body, componentId: 'gone' }, 404, 'bot_not_found'],
      [{}, { ...body, values: [] }, 400, 'bot_invalid_request'],
    ];
    for (const [headers, sent, status, error] of cases) {
      const answer = await call(sent, headers);
      assert.equal(answer.status, status, error);
      assert.deepEqual(await answer.json(), { error });
    }
    assert.equal((await get(`${APPS}/channels/${CHANNEL}/messages/${REF}/components/gone`)).status, 404);
    assert.equal((await fetch(`${stand.origin}/api/bot-platform/guilds/${GUILD}/channels/${CHANNEL}/command-applications`)).status, 401);
  });

  test('a command call is answered by a receipt that its key reads again, without a second call', async () => {
    const page = await (await get(`${APPS}/channels/${CHANNEL}/commands`)).json();
    const [{ definition, definitionDigest }] = page.items;
    assert.equal(definition.name, 'weather');
    const key = randomUUID();
    const receipt = await (await call({ channelId: CHANNEL, definitionDigest, command: 'weather', values: { city: 'Тверь' } }, { 'idempotency-key': key })).json();
    assert.equal(receipt.replayed, false);
    assert.deepEqual(await (await get(`${APPS}/interactions/receipt/${key}`)).json(), { ...receipt, replayed: true });
    assert.equal((await get(`${APPS}/interactions/receipt/${randomUUID()}`)).status, 404);
    assert.equal((await call({ channelId: CHANNEL, definitionDigest, command: 'weather', messageId: REF, values: {} })).status, 400);
  });

  test('the board-game server’s twelve bots come in pages of five, the last with its own command', async () => {
    const base = `/api/bot-platform/guilds/910000000000000003/channels/912000000000000021/command-applications`;
    const pages = [];
    for (let cursor = null, turn = 0; turn === 0 || cursor !== null; turn += 1) {
      const page = await (await get(cursor === null ? base : `${base}?cursor=${cursor}`)).json();
      pages.push(page.items.map((bot) => bot.name));
      cursor = page.nextCursor;
    }
    assert.deepEqual(pages.map((names) => names.length), [5, 5, 2]);
    assert.equal(new Set(pages.flat()).size, 12);
    const last = (await (await get(`${base}?cursor=10`)).json()).items[1];
    const commands = await (await get(`/api/bot-platform/apps/${last.applicationId}/installations/${last.installationId}/channels/912000000000000021/commands`)).json();
    assert.deepEqual(commands.items.map((item) => item.definition.name), ['itog']);
    for (const cursor of ['-1', 'abc', '1e3']) assert.equal((await get(`${base}?cursor=${cursor}`)).status, 400);
  });

  test('a command may name only the channels of the bot’s reach that the member sees', async () => {
    const answer = await (await get(`${APPS}/channels/${CHANNEL}/reference-channels`)).json();
    assert.deepEqual([answer.applicationId, answer.installationId, answer.channelId], [APP, INST, CHANNEL]);
    assert.ok(answer.items.some((channel) => channel.id === CHANNEL && channel.name === 'общий'));
    stand.state.botPlatform.installs.get(GUILD)[0].channelIds = [CHANNEL];
    assert.deepEqual((await (await get(`${APPS}/channels/${CHANNEL}/reference-channels`)).json()).items, [{ id: CHANNEL, name: 'общий' }]);
    assert.equal((await fetch(`${stand.origin}${APPS}/channels/${CHANNEL}/reference-channels`)).status, 401);
  });

  test('a call names only a channel of the bot’s server that the caller sees and the bot may reach', async () => {
    const { definitionDigest } = (await (await get(`${APPS}/channels/${CHANNEL}/commands`)).json()).items[0];
    const guild = stand.state.guilds.get(GUILD);
    const other = [...stand.state.guilds.values()].find((item) => item.id !== GUILD && item.channels?.some((channel) => channel.type === 'text'));
    const hidden = { id: '912000000000000099', guildId: GUILD, name: 'тайная', type: 'text', position: 99, topic: null };
    const outside = { id: '912000000000000098', guildId: GUILD, name: 'без бота', type: 'text', position: 98, topic: null };
    guild.channels.push(hidden, outside);
    guild.channelPerms = { ...guild.channelPerms, [hidden.id]: 0 };
    const install = stand.state.botPlatform.installs.get(GUILD)[0];
    const reach = install.channelIds;
    install.channelIds = [CHANNEL, hidden.id];
    const boris = await signIn(stand.origin, BORIS);
    try {
      const status = async (channelId) => (await call({ channelId, definitionDigest, command: 'weather', values: {} }, {}, boris)).status;
      assert.deepEqual(
        [await status(CHANNEL), await status('912999999999999999'), await status(other.channels.find((channel) => channel.type === 'text').id), await status(hidden.id), await status(outside.id)],
        [200, 404, 404, 404, 403],
      );
    } finally {
      install.channelIds = reach;
      guild.channels = guild.channels.filter((channel) => channel !== hidden && channel !== outside);
      delete guild.channelPerms[hidden.id];
    }
  });
});
