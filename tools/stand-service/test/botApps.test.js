import assert from 'node:assert/strict';
import { createHmac } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { ALICE, BORIS, signIn, startTestStand } from './client.js';
import { RECEIVER_NAME, startEventReceiver as startReceiver } from './eventReceiver.js';

const TOKEN = /^qrnbot_[0-9a-f-]{36}_[A-Za-z0-9_-]{43}$/;

describe('bot applications of the developer portal', () => {
  let stand;
  let alice;
  let boris;
  // The resolver the stand asks: names to addresses, and every name it was asked for.
  const names = new Map();
  const asked = [];
  const resolveHost = async (hostname) => {
    asked.push(hostname);
    if (!names.has(hostname)) throw new Error('ENOTFOUND');
    return names.get(hostname).map((address) => ({ address, family: address.includes(':') ? 6 : 4 }));
  };
  const call = (cookie, method, path, body, headers = {}) =>
    fetch(`${stand.origin}${path}`, {
      method,
      headers: { cookie, ...(method === 'GET' ? {} : { 'content-type': 'application/json', 'x-quorin-bot-portal': '1' }), ...headers },
      body: method === 'GET' ? undefined : JSON.stringify(body ?? {}),
    });
  const json = async (answer, status) => {
    assert.equal(answer.status, status);
    return answer.json();
  };
  /** A face picture uploaded by the session in `cookie`: its path. */
  const uploadedPicture = async (cookie) => {
    const form = new FormData();
    form.append('file', new Blob([Buffer.from('89504e470d0a1a0a0000000d49484452000000070000000300000000', 'hex')]), 'лицо.png');
    return (await (await fetch(`${stand.origin}/api/upload?для=лицо`, { method: 'POST', headers: { cookie }, body: form })).json()).url;
  };
  before(async () => {
    stand = await startTestStand({ livedIn: true, resolveHost });
    alice = await signIn(stand.origin, ALICE);
    boris = await signIn(stand.origin, BORIS);
  });
  after(() => stand.close());

  test('creating gives the token once, and only the owner reaches the application', async () => {
    const created = await json(await call(alice, 'POST', '/api/bot-platform/apps', { name: '  Погодник  ', description: '', icon: null }), 201);
    assert.match(created.token, TOKEN);
    assert.ok(created.token.startsWith(`qrnbot_${created.application.id}_`));
    assert.deepEqual([created.application.name, created.application.tokenActive, created.application.public, created.application.listed], ['Погодник', true, true, false]);
    const list = await json(await call(alice, 'GET', '/api/bot-platform/apps'), 200);
    assert.ok(list.some((app) => app.id === created.application.id));
    assert.ok(list.every((app) => !('tokenHash' in app) && !('eventsSecret' in app)));
    const path = `/api/bot-platform/apps/${created.application.id}`;
    assert.deepEqual(await json(await call(boris, 'PATCH', path, { name: 'Чужой', description: '', icon: null }), 403), { error: 'bot_forbidden' });
    assert.equal((await call(alice, 'PATCH', path, { name: 'x', description: '', icon: null }, { 'x-quorin-bot-portal': '' })).status, 403);
    assert.equal((await call(alice, 'GET', `${path}-0`)).status, 404);
    assert.equal((await fetch(`${stand.origin}${path}/commands`)).status, 401);
  });

  test('a bot token registers commands until it is rotated, and the old one stops at once', async () => {
    const { application, token } = await json(await call(alice, 'POST', '/api/bot-platform/apps', { name: 'Командир' }), 201);
    const register = (bearer, body) => fetch(`${stand.origin}/api/bot/v1/commands`, { method: 'PUT', headers: { authorization: `Bot ${bearer}`, 'content-type': 'application/json' }, body: JSON.stringify(body) });
    const commands = [{ name: 'погода', description: 'x' }];
    assert.equal((await register(token, commands)).status, 400, 'a name outside the command alphabet');
    const good = [{ name: 'weather', description: ' Погода на сегодня ', options: [{ name: 'city', description: 'Город', type: 'string', required: true }] }];
    assert.deepEqual(await json(await register(token, good), 200), { revision: 1, items: [{ name: 'weather', description: 'Погода на сегодня', options: [{ name: 'city', description: 'Город', type: 'string', required: true }] }] });
    assert.equal((await register(token, Array.from({ length: 101 }, (_, index) => ({ name: `c${index}`, description: 'd' })))).status, 400);
    assert.equal((await json(await call(alice, 'GET', `/api/bot-platform/apps/${application.id}/commands`), 200)).revision, 1);
    const rotated = await json(await call(alice, 'POST', `/api/bot-platform/apps/${application.id}/token/rotate`), 200);
    assert.match(rotated.token, TOKEN);
    assert.equal(rotated.tokenVersion, application.tokenVersion + 1);
    assert.equal((await register(token, good)).status, 401);
    assert.equal((await register(rotated.token, good)).status, 200);
    const revoked = await json(await call(alice, 'DELETE', `/api/bot-platform/apps/${application.id}/token`), 200);
    assert.deepEqual(revoked, { token: null, tokenVersion: rotated.tokenVersion + 1 });
    assert.equal((await register(rotated.token, good)).status, 401);
  });

  test('the catalogue takes only a public bot with an icon, 20 visible characters and a live token, and drops it when one goes', async () => {
    const { application } = await json(await call(alice, 'POST', '/api/bot-platform/apps', { name: 'Каталожный' }), 201);
    const path = `/api/bot-platform/apps/${application.id}`;
    const icon = await uploadedPicture(alice);
    await json(await call(alice, 'PATCH', path, { name: 'Каталожный', description: `${'я'.repeat(19)}      `, icon }), 200);
    assert.deepEqual(await json(await call(alice, 'PATCH', `${path}/bot`, { listed: true }), 409), { error: 'bot_catalog_unmet' });
    await json(await call(alice, 'PATCH', path, { name: 'Каталожный', description: 'я'.repeat(20), icon }), 200);
    assert.equal((await json(await call(alice, 'PATCH', `${path}/bot`, { listed: true }), 200)).listed, true);
    assert.equal((await json(await call(alice, 'PATCH', path, { name: 'Каталожный', description: 'я'.repeat(20), icon: null }), 200)).listed, false);
    assert.equal((await call(alice, 'PATCH', `${path}/bot`, { listed: true, public: true })).status, 400);
    assert.equal((await json(await call(alice, 'PATCH', `${path}/bot`, { defaultPermissions: 2 ** 10 + 1 }), 200)).defaultPermissions, 2 ** 10);
  });

  test('an icon or a bot\'s avatar is a picture its owner uploaded, or none', async () => {
    const { application } = await json(await call(alice, 'POST', '/api/bot-platform/apps', { name: 'Художник' }), 201);
    const path = `/api/bot-platform/apps/${application.id}`;
    const own = await uploadedPicture(alice);
    const others = await uploadedPicture(boris);
    const made = `/uploads/${'b'.repeat(32)}.webp`;
    const icon = async (value) => (await call(alice, 'PATCH', path, { name: 'Художник', description: '', icon: value })).status;
    const avatar = async (value) => (await call(alice, 'PATCH', `${path}/bot`, { avatar: value })).status;
    assert.deepEqual([await icon(others), await icon(made), await icon(own), await icon(own), await icon(null)], [400, 400, 200, 200, 200]);
    assert.deepEqual([await avatar(others), await avatar(made), await avatar(own), await avatar(null)], [400, 400, 200, 200]);
  });

  test('an events address must be https on port 443 and answer the ping; deliveries are signed', async (t) => {
    const { application } = await json(await call(alice, 'POST', '/api/bot-platform/apps', { name: 'Слушатель' }), 201);
    const events = `/api/bot-platform/apps/${application.id}/events`;
    for (const url of ['http://bots.example/events', 'https://bots.example:8443/events', 'ftp://bots.example/', 'не адрес']) {
      assert.deepEqual(await json(await call(alice, 'PUT', events, { url }), 400), { error: 'bot_events_url_refused' }, url);
    }
    const receiver = await startReceiver();
    if (!receiver) return t.skip('port 443 cannot be bound here');
    try {
      const saved = await json(await call(alice, 'PUT', events, { url: receiver.url }), 200);
      assert.deepEqual({ ...saved, secret: typeof saved.secret }, { url: receiver.url, version: 1, installations: 0, secret: 'string' });
      const [ping] = receiver.received;
      assert.equal(ping.event.type, 'ping');
      const expected = `v1=${createHmac('sha256', saved.secret).update(`${ping.headers['x-quorin-timestamp']}.${ping.headers['x-quorin-event-id']}.${ping.body}`).digest('hex')}`;
      assert.equal(ping.headers['x-quorin-signature'], expected);
      assert.deepEqual(await json(await call(alice, 'PUT', events, { url: receiver.url }), 200), { url: receiver.url, version: 1, installations: null, secret: null });
      assert.equal((await json(await call(alice, 'POST', `${events}/test`), 200)).outcome, 'acknowledged');
      const rotated = await json(await call(alice, 'POST', `${events}/secret/rotate`), 200);
      assert.notEqual(rotated.secret, saved.secret);
      const off = await json(await call(alice, 'DELETE', events), 200);
      assert.equal(off.url, null);
      assert.equal((await json(await call(alice, 'GET', '/api/bot-platform/apps'), 200)).find((app) => app.id === application.id).eventsSecretSet, false);
    } finally {
      receiver.close();
    }
  });

  test('an events address on the service\'s own network is refused before anything is sent, and again at each delivery', async (t) => {
    const { application } = await json(await call(alice, 'POST', '/api/bot-platform/apps', { name: 'Соглядатай' }), 201);
    const events = `/api/bot-platform/apps/${application.id}/events`;
    names.set('inside.example', ['10.0.0.5']);
    names.set('mixed.example', ['203.0.113.9', 'fd12::1']);
    names.set('mapped.example', ['::ffff:127.0.0.1']);
    const refused = ['https://127.0.0.77/hook', 'https://0x7f.1/hook', 'https://[::1]/hook', 'https://[::ffff:7f00:1]/hook', 'https://[fd00::1]/hook', 'https://[fe80::1]/hook', 'https://169.254.169.254/hook', 'https://192.168.1.1/hook', 'https://inside.example/hook', 'https://mixed.example/hook', 'https://mapped.example/hook', 'https://unknown.example/hook'];
    for (const url of refused) assert.deepEqual(await json(await call(alice, 'PUT', events, { url }), 400), { error: 'bot_events_url_refused' }, url);
    const receiver = await startReceiver();
    if (!receiver) return t.skip('port 443 cannot be bound here');
    try {
      names.set(RECEIVER_NAME, [receiver.host]);
      asked.length = 0;
      await json(await call(alice, 'PUT', events, { url: `https://${RECEIVER_NAME}/quorin/events` }), 200);
      assert.deepEqual([receiver.received.length, asked], [1, [RECEIVER_NAME, RECEIVER_NAME]], 'checked, then the ping went to the checked address without a second lookup of its own');
      for (const answer of [['127.0.0.1'], [receiver.host, '10.0.0.1']]) {
        names.set(RECEIVER_NAME, answer);
        assert.equal((await json(await call(alice, 'POST', `${events}/test`), 200)).outcome, 'refused', answer.join(' '));
      }
      assert.equal(receiver.received.length, 1, 'nothing reached the receiver once its name pointed inside');
      names.set(RECEIVER_NAME, [receiver.host]);
      assert.equal((await json(await call(alice, 'POST', `${events}/test`), 200)).outcome, 'acknowledged');
    } finally {
      receiver.close();
    }
  });

  test('a person holds at most 20 applications', async () => {
    const have = (await json(await call(alice, 'GET', '/api/bot-platform/apps'), 200)).length;
    for (let index = have; index < 20; index += 1) await json(await call(alice, 'POST', '/api/bot-platform/apps', { name: `Бот ${index}` }), 201);
    assert.deepEqual(await json(await call(alice, 'POST', '/api/bot-platform/apps', { name: 'Лишний' }), 429), { error: 'bot_quota', max: 20 });
  });
});
