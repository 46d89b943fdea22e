import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, BORIS, signIn, startTestStand } from './client.js';

const OWN = '910000000000000001';
const GENERAL = '912000000000000001';

describe('a server’s webhooks', () => {
  let stand;
  let alice;
  let boris;
  const call = (cookie, method, path, body) =>
    fetch(`${stand.origin}/api/bot-platform/guilds/${OWN}${path}`, { method, headers: { cookie, ...(method === 'GET' ? {} : { 'content-type': 'application/json', 'x-quorin-bot-portal': '1' }) }, body: method === 'GET' ? undefined : JSON.stringify(body ?? {}) });
  const json = async (answer, status) => {
    assert.equal(answer.status, status);
    return answer.json();
  };
  const post = (path, body, headers = {}) => fetch(`${stand.origin}${path}`, { method: 'POST', headers: { 'content-type': 'application/json', ...headers }, body: typeof body === 'string' ? body : JSON.stringify(body) });
  const messages = () => stand.state.chat.channels.get(GENERAL) ?? [];
  before(async () => {
    stand = await startTestStand({ livedIn: true });
    stand.state.accounts.get(BORIS.steamId64).bots = true;
    alice = await signIn(stand.origin, ALICE);
    boris = await signIn(stand.origin, BORIS);
  });
  after(() => stand.close());

  test('only a member who manages webhooks in the channel reads or creates them', async () => {
    assert.deepEqual(await json(await call(boris, 'GET', `/channels/${GENERAL}/webhooks`), 403), { error: 'bot_forbidden' });
    assert.deepEqual(await json(await call(boris, 'POST', `/channels/${GENERAL}/webhooks`, { name: 'Сборки' }), 403), { error: 'bot_forbidden' });
    assert.deepEqual(await json(await call(boris, 'GET', '/integrations'), 403), { error: 'bot_forbidden' });
    assert.equal((await call(alice, 'POST', `/channels/${GENERAL}/webhooks`, { name: '  ' })).status, 400);
  });

  test('a created webhook posts through its address, in every form, and refuses bad payloads without posting', async () => {
    const created = await json(await call(alice, 'POST', `/channels/${GENERAL}/webhooks`, { name: 'Сборки', description: '' }), 201);
    const secret = created.token.slice(`qrnhook_${created.id}_`.length);
    assert.match(secret, /^[A-Za-z0-9_-]{43}$/);
    assert.equal(created.secretPath, `${created.path}/${secret}`);
    assert.equal(created.webhookPath, `/api/webhooks/${created.id}/${secret}`);
    const before = messages().length;
    const waited = await json(await post(`${created.webhookPath}?wait=true`, { content: 'Сборка прошла' }), 200);
    assert.deepEqual([waited.channel_id, waited.webhook_id], [GENERAL, created.id]);
    assert.equal((await post(`${created.webhookPath}/slack`, { text: 'Из другого сервиса' })).status, 204);
    assert.equal((await post(`${created.webhookPath}/github`, { repository: { full_name: 'team/app' }, hook: { events: ['push'] } }, { 'x-github-event': 'ping' })).status, 204);
    assert.equal((await post(`${created.secretPath}`, { content: 'По старому адресу' })).status, 204);
    assert.deepEqual(messages().slice(before).map((message) => [message.content, message.bot.hook, message.authorName]), [
      ['Сборка прошла', true, 'Сборки'],
      ['Из другого сервиса', true, 'Сборки'],
      ['GitHub подключён: team/app (события: push)', true, 'Сборки'],
      ['По старому адресу', true, 'Сборки'],
    ]);
    for (const [body, headers, status, error] of [
      ['{"content": ', {}, 400, 'bot_invalid_request'],
      ['[1, 2]', {}, 400, 'bot_invalid_request'],
      [{ content: '   ' }, {}, 400, 'bot_empty_message'],
      [{ content: 'x'.repeat(4001) }, {}, 413, 'bot_payload_too_large'],
      [{ content: 'x'.repeat(70_000) }, {}, 413, 'bot_payload_too_large'],
      [{ content: 'текстом' }, { 'content-type': 'text/plain' }, 415, 'bot_unsupported_media_type'],
    ]) {
      assert.deepEqual(await json(await post(created.webhookPath, body, headers), status), { error }, JSON.stringify(body).slice(0, 40));
    }
    assert.equal(messages().length, before + 4);
    const [row] = await json(await call(alice, 'GET', `/channels/${GENERAL}/webhooks`), 200);
    assert.deepEqual([row.messagesSent, row.urlStored, row.tokenVersion], [4, true, 1]);
  });

  test('a secret rotates only at the version the caller saw, and the old address stops at once', async () => {
    const created = await json(await call(alice, 'POST', `/channels/${GENERAL}/webhooks`, { name: 'Поддержка' }), 201);
    const base = `/channels/${GENERAL}/webhooks/${created.id}`;
    assert.deepEqual(await json(await call(alice, 'POST', `${base}/token/rotate`, { expectedVersion: 2 }), 409), { error: 'bot_conflict' });
    const rotated = await json(await call(alice, 'POST', `${base}/token/rotate`, { expectedVersion: 1 }), 200);
    assert.equal(rotated.tokenVersion, 2);
    assert.equal((await post(created.webhookPath, { content: 'старый' })).status, 404);
    const revealed = await json(await call(alice, 'POST', `${base}/reveal`), 200);
    assert.deepEqual([revealed.webhookPath, revealed.tokenVersion], [rotated.webhookPath, 2]);
    assert.equal((await post(rotated.webhookPath, { content: 'от имени' })).status, 204);
    assert.equal(messages().at(-1).authorName, 'Капитан Хук');
    assert.equal((await call(alice, 'DELETE', base)).status, 204);
    assert.equal((await post(rotated.webhookPath, { content: 'после удаления' })).status, 404);
    const { webhooks, bots } = await json(await call(alice, 'GET', '/integrations'), 200);
    assert.deepEqual(bots.map((bot) => [bot.name, bot.permissions, bot.installedByName]), [['Погодник', 0, 'Алиса']]);
    assert.ok(!webhooks.some((hook) => hook.id === created.id));
  });

  test('an icon is the caller’s own uploaded picture, PNG, JPEG or WebP by its header, of at most 5 MiB', async () => {
    const created = await json(await call(alice, 'POST', `/channels/${GENERAL}/webhooks`, { name: 'Значок' }), 201);
    const upload = async (cookie, bytes) => {
      const data = new FormData();
      data.append('file', new Blob([bytes], { type: 'image/png' }), 'значок.png');
      return (await json(await fetch(`${stand.origin}/api/upload?для=${encodeURIComponent('лицо')}`, { method: 'POST', headers: { cookie }, body: data }), 200)).url;
    };
    const png = Buffer.from('89504e470d0a1a0a0000000d49484452000000070000000300000000', 'hex');
    const gif = Buffer.from('4749463839610700030000000000', 'hex');
    const patch = (icon) => call(alice, 'PATCH', `/channels/${GENERAL}/webhooks/${created.id}`, { icon });
    for (const [icon, error] of [
      [await upload(alice, gif), 'bot_icon_format'],
      [await upload(alice, Buffer.concat([png, Buffer.alloc(5 * 1024 * 1024)])), 'bot_icon_too_large'],
      [await upload(boris, png), 'bot_invalid_request'],
      [`/uploads/${'0'.repeat(32)}.webp`, 'bot_invalid_request'],
    ]) {
      assert.deepEqual(await json(await patch(icon), 400), { error }, error);
    }
    const own = await upload(alice, png);
    assert.equal((await json(await patch(own), 200)).icon, own);
    const listed = await json(await call(alice, 'GET', `/channels/${GENERAL}/webhooks`), 200);
    assert.equal(listed.find((hook) => hook.id === created.id).icon, own);
    assert.equal((await json(await call(alice, 'PATCH', `/channels/${GENERAL}/webhooks/${created.id}`, { name: 'Значок 2' }), 200)).icon, own);
    assert.equal((await json(await patch(null), 200)).icon, null);
  });

  test('a channel holds at most 10 webhooks', async () => {
    const living = (await json(await call(alice, 'GET', `/channels/${GENERAL}/webhooks`), 200)).length;
    for (let at = living; at < 10; at += 1) assert.equal((await call(alice, 'POST', `/channels/${GENERAL}/webhooks`, { name: `Капитан Хук ${at}` })).status, 201);
    assert.deepEqual(await json(await call(alice, 'POST', `/channels/${GENERAL}/webhooks`, { name: 'Лишний' }), 429), { error: 'bot_quota' });
  });
});
