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

test('a repeat rule must fall on the start’s day in the draft’s zone', async () => {
  // 5 January 2030 is a Saturday.
  const saturday = { ...draft('external'), startsAt: '2030-01-05T18:00:00.000Z', endsAt: '2030-01-05T19:00:00.000Z' };
  for (const [recurrence, status, error] of [
    [{ frequency: 'daily', weekdays: ['SA', 'SU'], until: null }, 201, undefined],
    [{ frequency: 'weekly', weekday: 'SA', interval: 2, until: null }, 201, undefined],
    [{ frequency: 'daily', weekdays: ['MO', 'TU', 'WE', 'TH', 'FR'], until: null }, 400, 'event-recurrence-mismatch'],
    [{ frequency: 'weekly', weekday: 'MO', interval: 1, until: null }, 400, 'event-recurrence-mismatch'],
    [{ frequency: 'daily', weekdays: ['SA', 'SU'], until: '2030-01-04' }, 400, 'event-recurrence-mismatch'],
    [{ frequency: 'hourly', until: null }, 400, 'bad-request'],
  ]) {
    const answer = await call('alice', 'POST', '/api/guilds/g1/events', { draft: { ...saturday, recurrence } });
    assert.deepEqual([answer.status, answer.body.error], [status, error], JSON.stringify(recurrence));
  }
  // In Moscow 23:30 UTC on Saturday is already Sunday.
  const late = { ...saturday, startsAt: '2030-01-05T23:30:00.000Z', endsAt: '2030-01-06T00:30:00.000Z', recurrence: { frequency: 'weekly', weekday: 'SA', interval: 1, until: null } };
  assert.equal((await call('alice', 'POST', '/api/guilds/g1/events', { draft: late })).status, 201);
  assert.equal((await call('alice', 'POST', '/api/guilds/g1/events', { draft: { ...late, timeZone: 'Europe/Moscow' } })).body.error, 'event-recurrence-mismatch');
  const series = (await call('alice', 'POST', '/api/guilds/g1/events', { draft: { ...saturday, recurrence: { frequency: 'weekly', weekday: 'SA', interval: 1, until: null } } })).body.event;
  const moved = await call('alice', 'PUT', `/api/guilds/g1/events/${series.id}`, { draft: { ...saturday, startsAt: '2030-01-06T18:00:00.000Z', endsAt: '2030-01-06T19:00:00.000Z', recurrence: series.recurrence }, revision: series.revision });
  assert.deepEqual([moved.status, moved.body.error], [400, 'event-recurrence-mismatch']);
});

test('a running event keeps its place and its start; its name may change', async () => {
  const event = await create('alice', 'external');
  const started = (await call('alice', 'POST', `/api/guilds/g1/events/${event.id}/status`, { to: 'active' })).body.event;
  const kept = { ...draft('external', 'Новое имя'), startsAt: event.startsAt, endsAt: event.endsAt };
  let revision = started.revision;
  for (const [change, status, error] of [
    [{ startsAt: new Date(Date.parse(event.startsAt) + 15 * 60_000).toISOString() }, 409, 'event-active-locked'],
    [{ location: 'Набережная' }, 409, 'event-active-locked'],
    [{ kind: 'voice', channelId: VOICE, location: null, endsAt: null }, 409, 'event-active-locked'],
    [{}, 200, undefined],
  ]) {
    const answer = await call('alice', 'PUT', `/api/guilds/g1/events/${event.id}`, { draft: { ...kept, ...change }, revision });
    assert.deepEqual([answer.status, answer.body.error], [status, error], JSON.stringify(change));
    if (answer.status === 200) revision = answer.body.event.revision;
  }
  assert.equal((await call('alice', 'GET', '/api/guilds/g1/events')).body.events.find((item) => item.id === event.id).name, 'Новое имя');
});
