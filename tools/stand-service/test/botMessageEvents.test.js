import assert from 'node:assert/strict';
import { createHmac } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { ALICE, KIRA, signIn, signedInSocket, startTestStand } from './client.js';
import { createApp } from '../src/botApps.js';
import { botDeliveriesOf } from '../src/botDesk.js';
import { startEventReceiver } from './eventReceiver.js';

const GUILD = 'g-bots';
const READ = 'c-read';
const OTHER = 'c-other';
const VIEW_READ_SEND = 2 ** 10 + 2 ** 11 + 2 ** 16;
const MESSAGE_EVENTS = ['message.created', 'message.updated', 'message.deleted'];

describe('message events to the bots of a server', () => {
  let stand;
  let receiver;
  let alice;
  let cookie;
  before(async () => {
    receiver = await startEventReceiver();
    if (!receiver) return;
    stand = await startTestStand();
    // The owner who places the bots uses the bot platform.
    stand.state.accounts.get(ALICE.steamId64).bots = true;
    stand.state.guilds.set(GUILD, { id: GUILD, name: 'Мастерская', ownerId: ALICE.steamId64, members: new Set([ALICE.steamId64]), channels: [READ, OTHER].map((id, position) => ({ id, guildId: GUILD, name: id, type: 'text', position, topic: null })) });
    cookie = await signIn(stand.origin, ALICE);
    alice = await signedInSocket(stand.origin, cookie);
  });
  after(() => {
    stand?.close();
    receiver?.close();
  });

  /** A bot of Kira's, listening at the receiver, placed on the server by its owner. */
  async function placed(name, events, { messageContent = true, readMessages = true } = {}) {
    const { app } = createApp(stand.state, KIRA.steamId64, name);
    Object.assign(app, { eventsUrl: receiver.url, eventsSecret: `секрет ${name}`, eventsVersion: 1, messageContent });
    const answer = await fetch(`${stand.origin}/api/bot-platform/guilds/${GUILD}/installations/${app.id}`, {
      method: 'PUT',
      headers: { cookie, 'content-type': 'application/json', 'x-quorin-bot-portal': '1' },
      body: JSON.stringify({ permissions: VIEW_READ_SEND, readMessages, listenVoice: false, events, channelIds: [READ], roleIds: [], managedRoleIds: [] }),
    });
    assert.equal(answer.status, 201, name);
    return { app, install: await answer.json() };
  }
  const sent = async (channelId, content) => {
    const nonce = `n-${Math.random()}`;
    alice.send({ t: 'msg:send', d: { channelId, content, nonce } });
    return (await alice.next((frame) => frame.t === 'msg:new' && frame.d.nonce === nonce)).d.message;
  };
  const deliveries = async (app, count) => {
    for (let tries = 0; tries < 100; tries += 1) {
      const got = receiver.received.filter((entry) => entry.event.data?.installationId && stand.state.botPlatform.installs.get(GUILD).some((install) => install.applicationId === app.id && install.installationId === entry.event.data.installationId));
      if (got.length >= count) return got;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error(`${app.name}: fewer than ${count} deliveries`);
  };

  test('a bot that reads a channel gets what is sent, edited and deleted there, signed with its own secret; nothing of a channel it does not hold', async (t) => {
    if (!receiver) return t.skip('port 443 cannot be bound here');
    const { app, install } = await placed('Читатель', MESSAGE_EVENTS);
    await sent(OTHER, 'не для бота');
    const message = await sent(READ, 'привет, бот');
    alice.send({ t: 'msg:edit', d: { id: message.id, content: 'привет, бот!' } });
    await alice.next((frame) => frame.t === 'msg:edit');
    alice.send({ t: 'msg:delete', d: { id: message.id } });
    const got = await deliveries(app, 3);
    assert.deepEqual(got.map((entry) => [entry.event.type, entry.event.data.messageId, entry.event.data.content]), [
      ['message.created', message.id, 'привет, бот'],
      ['message.updated', message.id, 'привет, бот!'],
      ['message.deleted', message.id, undefined],
    ]);
    for (const { headers, body } of got) {
      const wanted = `v1=${createHmac('sha256', app.eventsSecret).update(`${headers['x-quorin-timestamp']}.${headers['x-quorin-event-id']}.${body}`).digest('hex')}`;
      assert.equal(headers['x-quorin-signature'], wanted);
    }
    assert.deepEqual(got[0].event.data, { guildId: GUILD, channelId: READ, messageId: message.id, authorId: ALICE.steamId64, content: 'привет, бот', attachments: 0, createdAt: message.createdAt, editedAt: null, installationId: install.id });
    // The receiver may hold the last event before the stand has read its answer.
    for (let tries = 0; tries < 100 && botDeliveriesOf(stand.state, app.id).some((record) => record.state === 'sending'); tries += 1) await new Promise((resolve) => setTimeout(resolve, 50));
    assert.deepEqual(botDeliveriesOf(stand.state, app.id).map((record) => [record.event, record.resourceId, record.state]).reverse(), MESSAGE_EVENTS.map((event) => [event, message.id, 'acknowledged']));
  });

  test('only subscribed events go out, and the text only to an application that still asks to read it', async (t) => {
    if (!receiver) return t.skip('port 443 cannot be bound here');
    const calls = await placed('Командный', ['interaction.created']);
    const edits = await placed('Правки', ['message.updated']);
    const blind = await placed('Слепой', ['message.created']);
    blind.app.messageContent = false;
    const message = await sent(READ, 'второе');
    alice.send({ t: 'msg:edit', d: { id: message.id, content: 'второе, исправлено' } });
    await alice.next((frame) => frame.t === 'msg:edit' && frame.d.message.id === message.id);
    const [edit] = await deliveries(edits.app, 1);
    const [created] = await deliveries(blind.app, 1);
    assert.deepEqual([edit.event.type, edit.event.data.content], ['message.updated', 'второе, исправлено']);
    assert.deepEqual([created.event.type, created.event.data.content], ['message.created', null]);
    // A delivery is recorded before it is tried: none for the bot that only takes calls, one for the edits.
    assert.deepEqual([botDeliveriesOf(stand.state, calls.app.id).length, botDeliveriesOf(stand.state, edits.app.id).length], [0, 1]);
  });
});
