// Event rights as the service counts them: creating in a place, managing one's own or anyone's
// events, and channel events hidden from those who cannot see the channel.
import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';
import { BORIS, callAs, linkedGuildSuite, standControl } from './client.js';

const suite = linkedGuildSuite();

const VOICE = 'v-events';
const call = async (who, method, path, body) => {
  const answer = await callAs(suite.stand, suite.cookies[who], method, path, body);
  return { status: answer.status, body: await answer.json() };
};
const guild = () => suite.stand.state.guilds.get('g1');
const borisHolds = (permissions) =>
  standControl(suite.stand, 'guild-rights', { guildId: 'g1', silent: true, roles: [{ id: 'r-b', guildId: 'g1', name: 'Борис', color: null, position: 1, permissions }], memberRoles: { [BORIS.steamId64]: ['r-b'] } });
const draft = (kind, name = 'Сбор') => ({
  kind,
  name,
  description: null,
  privacy: 'guild-only',
  startsAt: new Date(Date.now() + 86_400_000).toISOString(),
  timeZone: 'UTC',
  cover: null,
  recurrence: null,
  ...(kind === 'voice' ? { channelId: VOICE, location: null, endsAt: null } : { channelId: null, location: 'Парк', endsAt: new Date(Date.now() + 90_000_000).toISOString() }),
});
const create = async (who, kind) => (await call(who, 'POST', '/api/guilds/g1/events', { draft: draft(kind) })).body.event;

beforeEach(async () => {
  const channels = guild().channels.filter((channel) => channel.id !== VOICE);
  guild().channels = [...channels, { id: VOICE, guildId: 'g1', name: 'Гостиная', type: 'voice', position: 1, topic: null }];
  guild().channelPerms = {};
  await borisHolds(0);
});

test('creating needs CREATE_EVENTS or MANAGE_EVENTS, and for a voice event the channel too', async () => {
  const { CREATE_EVENTS, MANAGE_EVENTS } = suite.PERM;
  for (const [permissions, kind, pinned, status] of [
    [0, 'external', undefined, 403],
    [0, 'voice', undefined, 403],
    [CREATE_EVENTS, 'external', undefined, 201],
    [MANAGE_EVENTS, 'voice', undefined, 201],
    [CREATE_EVENTS, 'voice', CREATE_EVENTS, 403],
  ]) {
    await borisHolds(permissions);
    guild().channelPerms = pinned === undefined ? {} : { [VOICE]: pinned };
    const answer = await call('boris', 'POST', '/api/guilds/g1/events', { draft: draft(kind) });
    assert.equal(answer.status, status, `${permissions} ${kind} ${pinned}`);
  }
  assert.equal((await call('alice', 'POST', '/api/guilds/g1/events', { draft: { ...draft('voice'), channelId: guild().channels[0].id } })).status, 400);
});

test('a creator manages their own events; someone else’s need MANAGE_EVENTS', async () => {
  await borisHolds(suite.PERM.CREATE_EVENTS);
  const own = await create('boris', 'external');
  const alices = await create('alice', 'external');
  for (const [event, permissions, status] of [
    [own, suite.PERM.CREATE_EVENTS, 200],
    [alices, suite.PERM.CREATE_EVENTS, 403],
    [alices, suite.PERM.MANAGE_EVENTS, 200],
    [own, 0, 403],
  ]) {
    await borisHolds(permissions);
    const { revision } = (await call('alice', 'GET', '/api/guilds/g1/events')).body.events.find((item) => item.id === event.id);
    const edit = await call('boris', 'PUT', `/api/guilds/g1/events/${event.id}`, { draft: draft('external', 'Новое имя'), revision });
    assert.equal(edit.status, status, `edit ${event === own ? 'own' : 'alices'} ${permissions}`);
  }
  await borisHolds(suite.PERM.CREATE_EVENTS);
  assert.equal((await call('boris', 'POST', `/api/guilds/g1/events/${alices.id}/status`, { to: 'active' })).status, 403);
  assert.equal((await call('boris', 'POST', `/api/guilds/g1/events/${own.id}/status`, { to: 'active' })).status, 200);
});

test('a start already past on the stand-in clock is refused', async () => {
  await standControl(suite.stand, 'config', { clockOffsetMs: 2 * 86_400_000 });
  try {
    const answer = await call('alice', 'POST', '/api/guilds/g1/events', { draft: draft('external') });
    assert.deepEqual([answer.status, answer.body.error], [400, 'event-start-in-past']);
  } finally {
    await standControl(suite.stand, 'config', { clockOffsetMs: 0 });
  }
});

test('an event in a channel the member cannot see is neither listed nor reachable', async () => {
  const event = await create('alice', 'voice');
  guild().channelPerms = { [VOICE]: 0 };
  assert.ok(!(await call('boris', 'GET', '/api/guilds/g1/events')).body.events.some((item) => item.id === event.id));
  assert.equal((await call('boris', 'PUT', `/api/guilds/g1/events/${event.id}/interest`)).status, 404);
  assert.ok((await call('alice', 'GET', '/api/guilds/g1/events')).body.events.some((item) => item.id === event.id));
});
