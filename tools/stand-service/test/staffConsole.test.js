import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, BORIS, GUILD_CHANNEL, KIRA, signIn, standWithGuild, totpNow } from './client.js';
import { botAppsOf, createApp } from '../src/botApps.js';
import { digestOf } from '../src/botPlatform.js';
import { startEventReceiver } from './eventReceiver.js';

// Secrets of the founder (Alice) and of an ordinary operator (Boris); Kira is nobody on staff.
const FOUNDER_SECRET = 'JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP';
const OPERATOR_SECRET = 'KRSXG5CTMVRXEZLUKRSXG5CTMVRXEZLU';

describe('the staff console on the stand-in', () => {
  let stand;
  let cookies;
  const grants = {};
  const control = (path, body) => fetch(`${stand.origin}${path}`, { method: 'POST', headers: { 'x-stand-token': stand.controlToken, 'content-type': 'application/json' }, body: JSON.stringify(body) }).then((r) => r.json());
  const call = async (who, method, path, body, grant = grants[who]) => {
    const headers = { cookie: cookies[who], ...(grant ? { 'x-quorin-admin-mfa': grant } : {}), ...(body ? { 'content-type': 'application/json' } : {}) };
    const response = await fetch(`${stand.origin}${path}`, { method, headers, ...(body ? { body: JSON.stringify(body) } : {}) });
    return { status: response.status, body: await response.json() };
  };
  const journal = () => fetch(`${stand.origin}/__stand/admin-journal`, { headers: { 'x-stand-token': stand.controlToken } }).then((r) => r.json());

  before(async () => {
    ({ stand, cookies } = await standWithGuild());
    await control('/__stand/admin', { steamId64: ALICE.steamId64, isAdmin: true, protected: true, mfaSecret: FOUNDER_SECRET });
    await control('/__stand/admin', { steamId64: BORIS.steamId64, isAdmin: true, mfaSecret: OPERATOR_SECRET });
    grants.alice = (await call('alice', 'POST', '/api/admin/access', { code: totpNow(FOUNDER_SECRET) })).body.grant;
    grants.boris = (await call('boris', 'POST', '/api/admin/access', { code: totpNow(OPERATOR_SECRET) })).body.grant;
  });
  after(() => stand.close());

  test('a person who is not an operator is refused every console route, and grants only for a real code', async () => {
    const routes = [
      ['GET', '/api/admin/overview'], ['GET', '/api/admin/attention'], ['GET', '/api/admin/users'], ['GET', `/api/admin/users/${ALICE.steamId64}`],
      ['POST', `/api/admin/users/${BORIS.steamId64}/ban`, { banned: true }], ['GET', '/api/admin/guilds'], ['DELETE', '/api/admin/guilds/g1'],
      ['GET', '/api/admin/reports'], ['GET', '/api/admin/messages'], ['GET', '/api/admin/audit'], ['GET', '/api/admin/support'],
      ['GET', '/api/admin/configuration/runtime'], ['POST', '/api/admin/siege', { on: true }], ['POST', '/api/admin/access', { code: '000000' }],
      ['GET', '/api/admin/emoji'], ['DELETE', '/api/admin/stickers/s1'], ['GET', '/api/admin/versions'], ['GET', '/api/admin/cosmetics'],
      ['PUT', '/api/admin/cosmetics/shelf', { kind: 'frame', item: 'neon', hidden: true }], ['PUT', `/api/admin/users/${BORIS.steamId64}/looks`, { kind: 'frame', item: null }],
      ['POST', '/api/admin/guilds/g1/badge', { ключ: 'официальный', причина: 'проверен' }], ['DELETE', '/api/admin/guilds/g1/badge', { причина: 'ошибка' }],
    ];
    for (const [method, path, body] of routes) {
      // Even with an operator's grant in hand.
      const answer = await call('kira', method, path, body, grants.boris);
      assert.deepEqual([answer.status, answer.body.error], [403, 'forbidden'], `${method} ${path}`);
    }
    assert.equal((await call('boris', 'GET', '/api/admin/overview', undefined, null)).body.error, 'admin-mfa-required');
    assert.equal((await call('boris', 'GET', '/api/admin/overview', undefined, grants.alice)).body.error, 'admin-mfa-required');
    assert.deepEqual(await call('boris', 'POST', '/api/admin/access', { code: '123456' }, null).then((a) => [a.status, a.body.error]), [403, 'bad code']);
    assert.equal((await call('boris', 'GET', '/api/admin/overview')).status, 200);
  });

  test('a cursor no page gave is refused by every console list, never read as the first page', async () => {
    await control('/__stand/admin', { steamId64: BORIS.steamId64, bots: true });
    const { app } = createApp(stand.state, KIRA.steamId64, 'Курсорный');
    const lists = [
      ['/api/admin/reports?after=', 'invalid'],
      ['/api/admin/notices?cursor=', 'invalid'],
      ['/api/admin/messages?before=', 'invalid'],
      ['/api/admin/audit?cursor=', 'invalid'],
      ['/api/admin/appeals?after=', 'invalid'],
      ['/api/admin/ceilings/history?cursor=', 'invalid'],
      ['/api/admin/configuration/runtime/history?cursor=', 'invalid'],
      ['/api/admin/support?cursor=', 'invalid'],
      ['/api/admin/bots?cursor=', 'bot_invalid_request'],
      [`/api/admin/bots/${app.id}/installations?cursor=`, 'bot_invalid_request'],
      [`/api/admin/bots/${app.id}/deliveries?cursor=`, 'bot_invalid_request'],
      [`/api/admin/bots/${app.id}/activity?cursor=`, 'bot_invalid_request'],
    ];
    const got = [];
    for (const [path, error] of lists) {
      for (const cursor of ['нет-такого', '-5', '99999']) {
        const answer = await call('boris', 'GET', `${path}${encodeURIComponent(cursor)}`);
        if (answer.status !== 400 || answer.body.error !== error) got.push(`${path}${cursor}: ${answer.status}`);
      }
      assert.equal((await call('boris', 'GET', path.slice(0, path.lastIndexOf(path.includes('&') ? '&' : '?')))).status, 200, path);
    }
    botAppsOf(stand.state).delete(app.id);
    await control('/__stand/admin', { steamId64: BORIS.steamId64, bots: false });
    assert.deepEqual(got, []);
  });

  test('a grant holds only in the session that bought it', async () => {
    // Another session of the same operator, as a second sign-in opens it.
    const elsewhere = `quoval_session=${stand.state.openSession(stand.state.accounts.get(BORIS.steamId64))}`;
    const overview = (cookie) => fetch(`${stand.origin}/api/admin/overview`, { headers: { cookie, 'x-quorin-admin-mfa': grants.boris } }).then(async (r) => [r.status, (await r.json()).error]);
    assert.deepEqual(await overview(elsewhere), [403, 'admin-mfa-required']);
    assert.deepEqual(await overview(cookies.boris), [200, undefined]);
  });

  test('an operator can neither act on themselves nor on the founder nor on a peer; only the founder changes operators', async () => {
    const cases = [
      ['boris', BORIS.steamId64, 'ban', { banned: true }, 403, 'cannot ban yourself'],
      ['boris', BORIS.steamId64, 'admin', { admin: false }, 403, 'cannot change your own admin'],
      ['boris', BORIS.steamId64, 'revoke-sessions', {}, 403, 'use your own settings'],
      ['boris', ALICE.steamId64, 'ban', { banned: true }, 403, 'protected admin'],
      ['boris', ALICE.steamId64, 'disconnect', {}, 403, 'protected admin'],
      ['boris', KIRA.steamId64, 'admin', { admin: true }, 403, 'env admin only'],
      ['alice', ALICE.steamId64, 'ban', { banned: true }, 403, 'cannot ban yourself'],
      ['boris', KIRA.steamId64, 'ban', { banned: 'yes' }, 400, 'invalid'],
    ];
    const journalled = (await journal()).length;
    for (const [who, target, action, body, status, error] of cases) {
      const answer = await call(who, 'POST', `/api/admin/users/${target}/${action}`, body);
      assert.deepEqual([answer.status, answer.body.error], [status, error], `${who} ${action} ${target}`);
    }
    assert.equal((await journal()).length, journalled, 'a refusal is not journalled');
    assert.equal((await call('alice', 'POST', `/api/admin/users/${KIRA.steamId64}/admin`, { admin: true })).status, 200);
    assert.deepEqual(await call('boris', 'POST', `/api/admin/users/${KIRA.steamId64}/ban`, { banned: true }).then((a) => [a.status, a.body.error]), [403, 'peer admin']);
    assert.equal((await call('alice', 'POST', `/api/admin/users/${KIRA.steamId64}/admin`, { admin: false })).status, 200);
    assert.equal((await call('boris', 'POST', `/api/admin/users/${KIRA.steamId64}/ban`, { banned: true })).status, 200);
    assert.equal((await call('kira', 'GET', '/api/support/tickets')).status, 401);
    assert.equal((await call('boris', 'POST', `/api/admin/users/${KIRA.steamId64}/ban`, { banned: false })).status, 200);
    cookies.kira = await signIn(stand.origin, KIRA);
  });

  test('a password reset link and reading someone\'s messages leave journal entries', async () => {
    const link = await call('boris', 'POST', `/api/admin/users/${KIRA.steamId64}/reset-link`);
    assert.match(link.body.url, /^\/reset-password\?token=/);
    await call('boris', 'GET', `/api/admin/messages?limit=60&authorId=${KIRA.steamId64}`);
    const entries = (await journal()).filter((entry) => entry.targetId === KIRA.steamId64).map((entry) => [entry.actorId, entry.action]);
    assert.deepEqual(entries.slice(0, 2), [[BORIS.steamId64, 'message.read'], [BORIS.steamId64, 'user.reset_link']]);
    const audit = await call('boris', 'GET', `/api/admin/audit?limit=50&targetId=${KIRA.steamId64}`);
    assert.equal(audit.body.items[1].action, 'user.reset_link');
  });

  test('guild emoji and stickers are deleted once and journaled; a person\'s looks and versions read back; the founder\'s looks are no peer\'s', async () => {
    stand.state.guilds.get('g1').emoji = [{ id: 'e1', name: 'кот', url: '/uploads/00000000000000000000000000000000.webp', createdAt: '2026-01-01T00:00:00.000Z' }];
    const seeded = await fetch(`${stand.origin}/__stand/stickers`, { method: 'POST', headers: { 'x-stand-token': stand.controlToken, 'content-type': 'application/json' }, body: JSON.stringify({ guildId: 'g1', stickers: [{ name: 'привет', emoji: '👋' }] }) }).then((r) => r.json());
    const stickerId = seeded.stickers[0].id;
    assert.deepEqual((await call('boris', 'GET', '/api/admin/emoji')).body.emoji.map((row) => [row.id, row.guildName]), [['e1', 'Курилка']]);
    assert.deepEqual((await call('boris', 'GET', '/api/admin/stickers')).body.stickers.map((row) => [row.id, row.emoji]), [[stickerId, '👋']]);
    for (const path of ['/api/admin/emoji/e1', `/api/admin/stickers/${stickerId}`]) {
      assert.equal((await call('boris', 'DELETE', path)).status, 200, path);
      assert.deepEqual(await call('boris', 'DELETE', path).then((a) => [a.status, a.body.error]), [404, 'gone'], path);
    }
    assert.deepEqual((await journal()).slice(0, 2).map((entry) => entry.action), ['sticker.delete', 'emoji.delete']);

    const looks = `/api/admin/users/${KIRA.steamId64}/looks`;
    const cases = [
      ['boris', `/api/admin/users/${ALICE.steamId64}/looks`, { kind: 'frame', item: 'neon' }, 403],
      ['boris', looks, { kind: 'shoes', item: 'neon' }, 400],
      ['boris', looks, { kind: 'frame', item: '<b>' }, 400],
      ['boris', looks, { kind: 'frame', item: 'neon', guildId: 'g1' }, 404],
      ['boris', looks, { kind: 'namePalette', item: '#ff0000' }, 200],
    ];
    for (const [who, path, body, status] of cases) assert.equal((await call(who, 'PUT', path, body)).status, status, JSON.stringify(body));
    assert.deepEqual((await call('boris', 'GET', looks)).body.профиль, { namePalette: '#ff0000' });
    assert.ok((await call('boris', 'GET', '/api/admin/cosmetics')).body.строки.some((row) => row.вид === 'namePalette' && row.вещь === 'custom' && row.погасло === 1));
    assert.equal((await call('boris', 'PUT', looks, { kind: 'namePalette', item: null })).status, 200);
    assert.deepEqual((await call('boris', 'PUT', '/api/admin/cosmetics/shelf', { kind: 'frame', item: 'neon', hidden: true })).body.полка.map((entry) => entry.вещь), ['neon']);

    await control('/__stand/admin', { steamId64: KIRA.steamId64, appVersion: '2.4.1+1733900000000' });
    const versions = await call('boris', 'GET', '/api/admin/versions');
    assert.deepEqual(versions.body.app.map((row) => [row.версия, row.люди]), [['2.4.1+1733900000000', 1]]);
    const people = await call('boris', 'GET', '/api/admin/versions/people?client=app&version=2.4.1%2B1733900000000');
    assert.deepEqual([people.body.всего, people.body.люди[0].steamId64], [1, KIRA.steamId64]);
    assert.equal((await call('boris', 'GET', `/api/admin/users/${KIRA.steamId64}`)).body.appVersion, '2.4.1+1733900000000');

    const report = (daysAgo, over) => ({ начат: new Date(Date.now() - daysAgo * 86_400_000).toISOString(), сек: 60, оболочка: 'web', версия: null, движок: null, платформа: null, окончен: true, почему: 'leave', кто: null, плохо: [], потериСрPm: 10, потериМаксPm: null, задержкаМедМс: 80, задержкаМаксМс: null, буферP95Мс: null, замазкаСрPm: null, переподключений: 0, возобновлений: 0, ...over });
    await control('/__stand/admin', { steamId64: KIRA.steamId64, calls: [report(1, {}), report(2, { почему: 'drop', плохо: ['обрыв'], потериСрPm: 30 }), report(40, {})] });
    const calls = (await call('boris', 'GET', `/api/admin/users/${KIRA.steamId64}/calls`)).body;
    assert.deepEqual([calls.всего, calls.плохих, calls.оборвалось, calls.потериМедPm, calls.звонки.length], [2, 1, 1, 30, 2]);
  });

  test('an expired grant is told apart from a missing one', async () => {
    await control('/__stand/admin-desk', { expireGrants: true });
    assert.deepEqual(await call('boris', 'GET', '/api/admin/users').then((a) => [a.status, a.body.error]), [403, 'admin-mfa-expired']);
    // The code of the next step buys a new grant (the step used before is never taken twice).
    const fresh = await call('boris', 'POST', '/api/admin/access', { code: totpNow(OPERATOR_SECRET, Date.now() + 30_000) }, null);
    assert.equal(fresh.status, 200);
    grants.boris = fresh.body.grant;
    const founder = await call('alice', 'POST', '/api/admin/access', { code: totpNow(FOUNDER_SECRET, Date.now() + 30_000) }, null);
    grants.alice = founder.body.grant;
    assert.equal((await call('boris', 'GET', '/api/admin/users')).status, 200);
  });

  test('only the founder saves the configuration, and only on the revision read', async () => {
    const read = await call('boris', 'GET', '/api/admin/configuration/runtime');
    assert.equal(read.body.canEdit, false);
    const change = { revision: read.body.revision, reason: 'проверка', changes: [{ key: 'voice.native', value: 0 }] };
    assert.equal((await call('boris', 'PUT', '/api/admin/configuration/runtime', change)).status, 403);
    const saved = await call('alice', 'PUT', '/api/admin/configuration/runtime', change);
    assert.equal(saved.body.entries.find((entry) => entry.key === 'voice.native').value, 0);
    assert.equal((await call('alice', 'PUT', '/api/admin/configuration/runtime', change)).status, 409);
    const bad = { revision: saved.body.revision, reason: 'проверка', changes: [{ key: 'voice.native', value: 2 }] };
    assert.equal((await call('alice', 'PUT', '/api/admin/configuration/runtime', bad)).status, 400);
  });

  test('ceilings only rise, the founder applies a preview once, and an operator may only look', async () => {
    const config = await call('boris', 'GET', '/api/admin/ceilings');
    assert.equal(config.body.canEdit, false);
    const now = config.body.потолки['символов в сообщении'].подписка;
    const changes = [{ ключ: 'символов в сообщении', уровень: 'подписка', значение: now + 1000 }];
    const peek = await call('boris', 'POST', '/api/admin/ceilings/impact-preview', { changes });
    assert.deepEqual([peek.status, peek.body.canApply, peek.body.tiers[0].before], [200, false, now]);
    assert.equal((await call('boris', 'POST', '/api/admin/ceilings/impact-apply', { impactEdit: { previewToken: peek.body.previewToken, changes, reason: 'рост' } })).status, 403);
    const preview = await call('alice', 'POST', '/api/admin/ceilings/impact-preview', { changes });
    const edit = { impactEdit: { previewToken: preview.body.previewToken, changes, reason: 'рост' } };
    assert.equal((await call('alice', 'POST', '/api/admin/ceilings/impact-apply', edit)).body.ok, true);
    assert.equal((await call('alice', 'POST', '/api/admin/ceilings/impact-apply', edit)).status, 409);
    const lower = await call('alice', 'PUT', '/api/admin/ceilings', { правки: [{ ключ: 'символов в сообщении', уровень: 'подписка', значение: now }] });
    assert.deepEqual([lower.status, lower.body.причины.length], [400, 1]);
    assert.equal((await call('boris', 'PUT', '/api/admin/ceilings', { правки: changes })).status, 403);
  });

  test('an operator records, appeals are decided, and nobody touches their own standing', async () => {
    assert.equal((await call('boris', 'POST', `/api/admin/standing/${BORIS.steamId64}/violations`, { severity: 'light', reason: 'спам' })).status, 403);
    assert.equal((await call('boris', 'POST', `/api/admin/standing/${KIRA.steamId64}/violations`, { severity: 'light', reason: 'x' })).status, 400);
    const recorded = await call('boris', 'POST', `/api/admin/standing/${KIRA.steamId64}/violations`, { severity: 'light', reason: 'спам', details: 'рассылка' });
    assert.equal((await call('kira', 'POST', `/api/me/violations/${recorded.body.id}/appeal`, { text: 'Это был не спам, а объявление.' })).status, 200);
    const appeals = await call('boris', 'GET', '/api/admin/appeals');
    assert.deepEqual(appeals.body.items.map((item) => [item.id, item.userId]), [[recorded.body.id, KIRA.steamId64]]);
    assert.equal((await call('boris', 'POST', `/api/admin/appeals/${recorded.body.id}`, { decision: 'overturned' })).status, 200);
    assert.equal((await call('boris', 'POST', `/api/admin/appeals/${recorded.body.id}`, { decision: 'overturned' })).body.error, 'gone');
    const card = await call('boris', 'GET', `/api/admin/standing/${KIRA.steamId64}`);
    assert.deepEqual([card.body.userId, card.body.действующихВсего, card.body.violations[0].active, card.body.violations[0].createdBy], [KIRA.steamId64, 0, false, 'Борис']);
  });

  test('the voice tab and a guild card see who sits in a room and who shares a screen', async () => {
    const room = 'c-voice';
    stand.state.guilds.set('g-voice', { id: 'g-voice', name: 'Эфирная', ownerId: ALICE.steamId64, members: new Set([ALICE.steamId64, BORIS.steamId64]), channels: [{ id: room, guildId: 'g-voice', name: 'Болталка', type: 'voice', position: 0 }] });
    stand.state.voiceRooms.set(room, [{ id: ALICE.steamId64, name: 'Алиса', avatar: null, muted: true, deafened: false }, { id: BORIS.steamId64, name: 'Борис', avatar: null, muted: false, deafened: false, sharing: true }]);
    try {
      const { rooms } = (await call('boris', 'GET', '/api/admin/voice')).body;
      const listed = rooms.find((item) => item.channelId === room);
      assert.deepEqual([listed.channelName, listed.guildName, listed.dm, listed.count], ['Болталка', 'Эфирная', false, 2]);
      assert.deepEqual(listed.users.map((user) => [user.id, user.name, user.muted, user.sharing]), [[ALICE.steamId64, 'Алиса', true, false], [BORIS.steamId64, 'Борис', false, true]]);
      const card = (await call('boris', 'GET', '/api/admin/guilds/g-voice')).body;
      assert.deepEqual(card.liveVoice, [{ channelId: room, count: 2, sharers: 1, cams: 0 }]);
    } finally {
      stand.state.voiceRooms.delete(room);
    }
  });

  test('a standing card holds the newest 50 violations and pages the older ones by their cursor', async () => {
    const yana = '76561198000000088';
    const at = (n) => new Date(Date.UTC(2026, 0, 1, 0, n)).toISOString();
    const violations = Array.from({ length: 52 }, (_, n) => ({ id: `y${n}`, severity: 'light', reason: `нарушение ${n}`, createdAt: at(n), expiresAt: '2099-01-01T00:00:00.000Z', revokedAt: null, appeal: 'none' }));
    stand.state.accounts.set(yana, { steamId64: yana, name: 'Яна', violations });
    const first = (await call('boris', 'GET', `/api/admin/standing/${yana}`)).body;
    assert.deepEqual([first.violations.length, first.violations[0].id, first.курсорНарушений, first.действующихВсего], [50, 'y51', 'y2', 52]);
    const rest = (await call('boris', 'GET', `/api/admin/standing/${yana}?cursor=y2`)).body;
    assert.deepEqual([rest.violations.map((item) => item.id), rest.курсорНарушений], [['y1', 'y0'], null]);
    assert.deepEqual(await call('boris', 'GET', `/api/admin/standing/${yana}?cursor=чужой`).then((a) => [a.status, a.body.error]), [400, 'invalid']);
  });

  test('a guild card gives the first 50 of its channels, roles and members, and pages each after the cursor of its last row', async () => {
    const ids = Array.from({ length: 60 }, (_, index) => `7656119900000${String(index).padStart(4, '0')}`);
    const joinedAt = Object.fromEntries(ids.map((id, index) => [id, new Date(Date.UTC(2025, 0, 1) + index * 3_600_000).toISOString()]));
    const channels = Array.from({ length: 55 }, (_, index) => ({ id: `c-big-${index}`, guildId: 'g-big', name: `канал ${index}`, type: index % 5 === 0 ? 'voice' : 'text', position: Math.floor(index / 2), private: index === 3 }));
    const roles = [{ id: 'r-admin', name: 'Админы', color: '#ff0000', permissions: 2 ** 3, position: 2 }, { id: 'r-mod', name: 'Модеры', color: null, permissions: 2 ** 10, position: 1 }];
    stand.state.guilds.set('g-big', { id: 'g-big', name: 'Большой', ownerId: ids[0], members: new Set(ids), joinedAt, channels, roles, memberRoles: { [ids[1]]: ['r-mod'], [ids[2]]: ['r-mod', 'r-admin'] } });
    const card = (await call('boris', 'GET', '/api/admin/guilds/g-big')).body;
    assert.deepEqual([card.memberCount, card.channelCount, card.voiceChannelCount, card.privateChannelCount, card.roleCount], [60, 55, 11, 1, 2]);
    assert.deepEqual([card.channels.length, card.members.length, card.roles.map((role) => [role.id, role.members])], [50, 50, [['r-mod', 2], ['r-admin', 1]]]);
    assert.equal(card.members[0].id, ids[59], 'newest first');
    const rest = async (kind, rows, last) => (await call('boris', 'GET', `/api/admin/guilds/g-big/rows?вид=${encodeURIComponent(kind)}&cursor=${encodeURIComponent(last(rows.at(-1)))}`)).body;
    const members = await rest('members', card.members, (row) => `${row.joinedAt}|${row.id}`);
    const more = await rest('channels', card.channels, (row) => `${row.position}|${row.id}`);
    assert.deepEqual([members.строки.map((row) => row.id), members.курсор], [ids.slice(0, 10).reverse(), null]);
    assert.deepEqual([more.строки.length, more.курсор, new Set([...card.channels, ...more.строки].map((row) => row.id)).size], [5, null, 55]);
    for (const query of ['вид=roles', 'вид=guilds&cursor=0%7Cx', 'вид=channels&cursor=x%7Cy', 'вид=members&cursor=%7C']) {
      assert.deepEqual(await call('boris', 'GET', `/api/admin/guilds/g-big/rows?${query}`).then((a) => [a.status, a.body.error]), [400, 'invalid'], query);
    }
    assert.equal((await call('boris', 'GET', '/api/admin/guilds/нет/rows?вид=roles&cursor=0%7Cx')).status, 404);
    stand.state.guilds.delete('g-big');
  });

  test('a guild and a channel are deleted once; a second delete reads as gone', async () => {
    const cases = [['DELETE', '/api/admin/guilds/g1/channels/c-guild'], ['DELETE', '/api/admin/guilds/g1']];
    for (const [method, path] of cases) {
      assert.equal((await call('boris', method, path)).status, 200, path);
      assert.deepEqual(await call('boris', method, path).then((a) => [a.status, a.body.error]), [404, 'gone'], path);
    }
    assert.equal(stand.state.guilds.has('g1'), false);
  });

  test('a person keeps at most three tickets open, and the operator\'s answer comes back in the thread', async () => {
    const ticket = (n) => ({ category: 'bug', subject: `Тема ${n}`, message: `Описание ${n}` });
    const ids = [];
    for (const n of [1, 2, 3]) ids.push((await call('kira', 'POST', '/api/support/tickets', ticket(n))).body.id);
    assert.deepEqual(await call('kira', 'POST', '/api/support/tickets', ticket(4)).then((a) => [a.status, a.body.error]), [429, 'too many open tickets']);
    const queue = await call('boris', 'GET', '/api/admin/support?status=open');
    assert.equal(queue.body.строки.filter((row) => row.userId === KIRA.steamId64).length, 3);
    assert.equal((await call('boris', 'POST', `/api/admin/support/${ids[0]}/messages`, { message: '<b>Ответ</b>' })).status, 200);
    const thread = await call('kira', 'GET', `/api/support/tickets/${ids[0]}`);
    assert.deepEqual(thread.body.messages.map((m) => [m.authorRole, m.body]), [['user', 'Описание 1'], ['admin', '<b>Ответ</b>']]);
    assert.equal(thread.body.ticket.status, 'waiting_user');
    // Another person's ticket is not theirs to read.
    assert.equal((await call('alice', 'GET', `/api/support/tickets/${ids[0]}`)).status, 404);
    assert.equal((await call('boris', 'POST', `/api/admin/support/${ids[1]}/status`, { status: 'closed' })).status, 200);
    assert.equal((await call('kira', 'POST', '/api/support/tickets', ticket(4))).status, 200);
  });

  test('badges: at most three with one end, none for oneself, none on an operator but by the founder', async () => {
    const badge = (who, target, method, body) => call(who, method, `/api/admin/users/${target}/badge`, body).then((a) => [a.status, a.body.error ?? a.body.badgeUntil === null]);
    const kira = KIRA.steamId64;
    const cases = [
      ['boris', ALICE.steamId64, 'POST', { ключ: 'команда', причина: 'своя' }, [403, 'protected admin']],
      ['boris', BORIS.steamId64, 'POST', { ключ: 'команда', причина: 'своя' }, [403, 'cannot badge yourself']],
      ['boris', kira, 'POST', { ключ: 'официальный', причина: 'проверен' }, [400, 'unknown-badge']],
      ['boris', kira, 'POST', { ключ: 'команда', причина: 'x' }, [400, 'invalid']],
      ['boris', kira, 'POST', { ключ: 'команда', причина: 'в команде', дней: 7 }, [200, false]],
      ['boris', kira, 'POST', { ключ: 'поддержка', причина: 'в поддержке' }, [200, true]],
      ['boris', kira, 'POST', { ключ: 'свой', причина: 'из своих', дней: 30 }, [200, true]],
      ['boris', kira, 'POST', { ключ: 'разработчик', причина: 'пишет ботов' }, [409, 'too-many']],
      ['boris', kira, 'DELETE', { ключ: 'свой', причина: 'ошибка' }, [200, true]],
      ['alice', ALICE.steamId64, 'POST', { ключ: 'основатель', причина: 'основала' }, [200, true]],
    ];
    for (const [who, target, method, body, answer] of cases) assert.deepEqual(await badge(who, target, method, body), answer, `${who} ${method} ${JSON.stringify(body)}`);
    assert.equal((await call('boris', 'GET', `/api/admin/users/${kira}`)).body.badge, 'команда,поддержка');
    assert.deepEqual((await journal()).slice(0, 2).map((entry) => entry.action), ['user.badge.grant', 'user.badge.remove']);
  });

  test('a guild carries one badge of a guild\'s kind: a new one replaces the old, and every change needs a reason and is journalled', async () => {
    stand.state.guilds.set('g-badge', { id: 'g-badge', name: 'Клуб', ownerId: KIRA.steamId64, members: new Set([KIRA.steamId64]), channels: [] });
    const path = '/api/admin/guilds/g-badge/badge';
    const cases = [
      ['POST', { ключ: 'подтверждён', причина: 'проверен' }, 400, 'unknown-badge'],
      ['POST', { ключ: 'официальный', причина: 'x' }, 400, 'invalid'],
      ['POST', { ключ: 'официальный', причина: 'проверен', дней: -1 }, 400, 'invalid'],
      ['DELETE', {}, 400, 'invalid'],
    ];
    for (const [method, body, status, error] of cases) assert.deepEqual(await call('boris', method, path, body).then((a) => [a.status, a.body.error]), [status, error], JSON.stringify(body));
    assert.deepEqual(await call('boris', 'POST', '/api/admin/guilds/нет/badge', { ключ: 'официальный', причина: 'проверен' }).then((a) => [a.status, a.body.error]), [404, 'gone']);
    await call('boris', 'POST', path, { ключ: 'официальный', причина: 'проверен' });
    const replaced = await call('boris', 'POST', path, { ключ: 'партнёр', причина: 'договор', дней: 30 });
    assert.deepEqual([replaced.body.badge, Date.parse(replaced.body.badgeUntil) > Date.now()], ['партнёр', true]);
    const card = (await call('boris', 'GET', '/api/admin/guilds/g-badge')).body;
    assert.deepEqual([card.badge, card.badgeUntil], ['партнёр', replaced.body.badgeUntil]);
    assert.deepEqual((await call('boris', 'DELETE', path, { причина: 'договор кончился' })).body, { ok: true, badge: null, badgeUntil: null });
    const entries = (await journal()).filter((entry) => entry.targetId === 'g-badge').map((entry) => entry.action);
    assert.deepEqual(entries, ['guild.badge.remove', 'guild.badge.grant', 'guild.badge.grant']);
  });

  test('taking parts off a profile is refused on oneself, the founder and a peer, checks the whole request, and is journalled', async () => {
    const zoya = '76561198000000077';
    stand.state.accounts.set(zoya, { steamId64: zoya, name: 'Зоя', username: 'zoya', bio: 'реклама казино' });
    const strip = (who, id, body) => call(who, 'POST', `/api/admin/users/${id}/strip-identity`, body).then((a) => [a.status, a.body.error]);
    const ok = { снять: ['bio'], причина: 'реклама' };
    const cases = [
      ['boris', BORIS.steamId64, ok, 403, 'use your own settings'],
      ['boris', ALICE.steamId64, ok, 403, 'protected admin'],
      ['boris', zoya, { снять: [], причина: 'реклама' }, 400, 'invalid'],
      ['boris', zoya, { снять: ['bio'], причина: 'x' }, 400, 'invalid'],
      ['boris', zoya, { снять: ['bio'], причина: 'реклама', запретДней: 2 }, 400, 'invalid'],
      ['boris', zoya, { снять: ['username'], причина: 'реклама', логин: '1ab' }, 400, 'invalid'],
      ['boris', zoya, { снять: ['bio'], причина: 'реклама', логин: 'zoya_new' }, 400, 'invalid'],
      ['boris', zoya, { снять: ['avatar'], причина: 'реклама', аватар: '/uploads/00000000000000000000000000000000.webp' }, 400, 'invalid'],
      ['boris', zoya, { снять: ['username'], причина: 'реклама', логин: 'kira' }, 409, 'username-taken'],
    ];
    for (const [who, id, body, status, error] of cases) assert.deepEqual(await strip(who, id, body), [status, error], `${who} ${JSON.stringify(body)}`);
    const onlyBan = await call('boris', 'POST', `/api/admin/users/${zoya}/strip-identity`, { снять: [], причина: 'реклама', запретДней: 3 });
    assert.deepEqual(onlyBan.body, { снято: [], наказание: { дней: 3 } });
    const renamed = await call('boris', 'POST', `/api/admin/users/${zoya}/strip-identity`, { снять: ['name', 'username'], причина: 'оскорбление', логин: 'zoya_two' });
    assert.deepEqual([renamed.status, renamed.body.снято, renamed.body.логин, /^quorinuser\d+$/.test(renamed.body.имя)], [200, ['name', 'username'], 'zoya_two', true]);
    assert.equal((await call('boris', 'GET', `/api/admin/users/${zoya}`)).body.username, 'zoya_two');
    assert.deepEqual((await journal())[0], { ...(await journal())[0], action: 'user.strip_identity', targetId: zoya });
  });

  test('a look-change ban set in the console closes every road that puts on a name or a look, leaves taking off open, and lapses on its day', async () => {
    const kira = stand.state.accounts.get(KIRA.steamId64);
    kira.level = 'подписка';
    stand.state.guilds.set('g-looks', { id: 'g-looks', name: 'Витрина', ownerId: ALICE.steamId64, members: new Set([ALICE.steamId64, KIRA.steamId64]), channels: [] });
    const banned = await call('boris', 'POST', `/api/admin/users/${KIRA.steamId64}/strip-identity`, { снять: [], причина: 'реклама в имени', запретДней: 1 });
    assert.deepEqual(banned.body.наказание, { дней: 1 });
    const puttingOn = [
      ['PATCH', '/api/me/profile', { displayName: 'Кира Казино' }],
      ['PUT', '/api/me/frame', { frame: 'эфир' }],
      ['PATCH', '/api/me/settings', { bio: 'лучшее казино' }],
      ['PATCH', '/api/guilds/g-looks/members/me/look', { frame: 'эфир' }],
    ];
    const takingOff = [
      ['PUT', '/api/me/frame', { frame: null }],
      ['PATCH', '/api/me/settings', { bio: '', theme: 'dark' }],
      ['PATCH', '/api/guilds/g-looks/members/me/look', { frame: null }],
    ];
    const refusal = { error: 'standing', message: 'Смена имени, аватарки и оформления профиля сейчас недоступна' };
    for (const [method, path, body] of puttingOn) assert.deepEqual(await call('kira', method, path, body), { status: 403, body: refusal }, `${method} ${path}`);
    for (const [method, path, body] of takingOff) assert.ok((await fetch(`${stand.origin}${path}`, { method, headers: { cookie: cookies.kira, 'content-type': 'application/json' }, body: JSON.stringify(body) })).ok, `${method} ${path}`);
    assert.deepEqual([kira.name, kira.frame, kira.settings.bio], ['Кира', undefined, '']);
    kira.lookBanUntil = new Date(Date.now() - 1000).toISOString();
    for (const [method, path, body] of puttingOn) assert.ok((await fetch(`${stand.origin}${path}`, { method, headers: { cookie: cookies.kira, 'content-type': 'application/json' }, body: JSON.stringify(body) })).ok, `after the ban: ${method} ${path}`);
    assert.deepEqual([kira.name, kira.frame, kira.settings.bio], ['Кира Казино', 'эфир', 'лучшее казино']);
    Object.assign(kira, { name: 'Кира', level: undefined, lookBanUntil: undefined, frame: undefined });
  });

  test('personal ceilings are set only within the rules, never on oneself or a peer by an ordinary operator, and each change is journalled', async () => {
    const kira = KIRA.steamId64;
    const key = 'символов в сообщении';
    const set = (who, id, body) => call(who, 'POST', `/api/admin/users/${id}/ceilings`, body).then((a) => [a.status, a.body.error, a.body.message]);
    const cases = [
      ['boris', BORIS.steamId64, { ключ: key, значение: 9000, причина: 'флуд' }, 403, 'use your own settings'],
      ['boris', ALICE.steamId64, { ключ: key, значение: 9000, причина: 'флуд' }, 403, 'protected admin'],
      ['boris', kira, { ключ: key, значение: 9000, причина: 'x' }, 400, 'invalid'],
      ['boris', kira, { ключ: 'эмодзи на сервер', значение: 9, причина: 'флуд' }, 400, 'invalid'],
    ];
    for (const [who, id, body, status, error] of cases) assert.deepEqual((await set(who, id, body)).slice(0, 2), [status, error], `${who} ${JSON.stringify(body)}`);
    const zero = await set('boris', kira, { ключ: key, значение: 0, причина: 'флуд' });
    assert.deepEqual([zero[0], typeof zero[2]], [400, 'string']);
    assert.deepEqual((await call('boris', 'POST', `/api/admin/users/${kira}/ceilings`, { ключ: key, значение: 500, причина: 'флуд простынями' })).body, { было: null, стало: 500 });
    const row = (await call('boris', 'GET', `/api/admin/users/${kira}/ceilings`)).body.строки.find((item) => item.ключ === key);
    assert.deepEqual([row.итог, row.личное.значение, row.личное.кто, row.личное.причина], [500, 500, BORIS.steamId64, 'флуд простынями']);
    assert.deepEqual((await call('alice', 'POST', `/api/admin/users/${ALICE.steamId64}/ceilings`, { ключ: key, значение: 7000, причина: 'себе' })).status, 200);
    assert.deepEqual((await call('boris', 'POST', `/api/admin/users/${kira}/ceilings`, { ключ: key, значение: null, причина: 'исправился' })).body, { было: 500, стало: null });
    const history = await call('boris', 'GET', `/api/admin/audit?targetId=${kira}&action=user.ceiling&limit=30`);
    assert.deepEqual(history.body.items.map((entry) => [entry.metadata.было, entry.metadata.стало]), [[500, null], [null, 500]]);
  });

  test('the bot desk is for operators with the bot platform, decides on the revision read, and deletes only with the id typed again', async () => {
    const { app } = createApp(stand.state, KIRA.steamId64, 'Помощник');
    const path = `/api/admin/bots/${app.id}`;
    assert.deepEqual(await call('boris', 'GET', '/api/admin/bots').then((a) => [a.status, a.body.error]), [403, 'bot_forbidden']);
    await control('/__stand/admin', { steamId64: BORIS.steamId64, bots: true });
    const list = await call('boris', 'GET', `/api/admin/bots?status=active&ownerId=${KIRA.steamId64}`);
    assert.deepEqual(list.body.items.map((item) => [item.id, item.ownerName, item.revision]), [[app.id, 'Кира', 1]]);
    const cases = [
      [`${path}/moderation`, { action: 'ban', expectedRevision: 1, reason: ' ' }, 400, 'bot_invalid_request'],
      [`${path}/moderation`, { action: 'ban', expectedRevision: 7, reason: 'спам' }, 409, 'bot_conflict'],
      [`${path}/moderation`, { action: 'restore', expectedRevision: 1, reason: 'спам' }, 409, 'bot_conflict'],
      [`${path}/catalog`, { blocked: true, official: true, reason: 'спам' }, 400, 'bot_invalid_request'],
    ];
    for (const [where, body, status, error] of cases) assert.deepEqual(await call('boris', 'POST', where, body).then((a) => [a.status, a.body.error]), [status, error], JSON.stringify(body));
    const banned = await call('boris', 'POST', `${path}/moderation`, { action: 'ban', expectedRevision: 1, reason: 'спам' });
    assert.deepEqual([banned.body.status, banned.body.tokenActive, app.tokenActive], ['banned', false, false]);
    assert.deepEqual((await call('boris', 'POST', `${path}/catalog`, { official: true, reason: 'проверен' })).body, { applicationId: app.id, blocked: false, official: true });
    assert.equal((await call('boris', 'POST', `${path}/moderation`, { action: 'delete', expectedRevision: 2, reason: 'спам', confirmation: 'x' })).status, 400);
    assert.equal((await call('boris', 'POST', `${path}/moderation`, { action: 'delete', expectedRevision: 2, reason: 'спам', confirmation: app.id })).body.status, 'deleted');
    const card = await call('boris', 'GET', path);
    assert.deepEqual([card.body.decisions.map((d) => d.action), card.body.catalogDecisions.map((d) => d.action)], [['delete', 'ban'], ['official']]);
  });

  test('the bot card\'s sections need the same operator and grant, show revoked installations, and reading the bot\'s messages is journalled', async () => {
    const { app } = createApp(stand.state, KIRA.steamId64, 'Сторож');
    const path = `/api/admin/bots/${app.id}`;
    await control('/__stand/admin', { steamId64: ALICE.steamId64, bots: true });
    stand.state.guilds.set('g-bots', { id: 'g-bots', name: 'Мастерская', ownerId: ALICE.steamId64, members: new Set([ALICE.steamId64]), channels: [{ id: GUILD_CHANNEL, guildId: 'g-bots', name: 'общий', type: 'text', position: 0, topic: null }] });
    const place = await fetch(`${stand.origin}/api/bot-platform/guilds/g-bots/installations/${app.id}`, {
      method: 'PUT',
      headers: { cookie: cookies.alice, 'content-type': 'application/json', 'x-quorin-bot-portal': '1' },
      body: JSON.stringify({ permissions: 2 ** 10 + 2 ** 11, readMessages: false, listenVoice: false, events: ['interaction.created'], channelIds: [GUILD_CHANNEL], roleIds: [], managedRoleIds: [] }),
    }).then((r) => r.json());
    const install = `${path}/installations/${place.id}`;
    const sections = [`${path}/installations`, `${install}/permissions?channelId=${GUILD_CHANNEL}`, `${install}/messages`, `${path}/activity?kind=actions`, `${path}/deliveries`];
    await control('/__stand/admin', { steamId64: BORIS.steamId64, bots: false });
    for (const section of sections) {
      assert.deepEqual(await call('kira', 'GET', section, undefined, grants.boris).then((a) => [a.status, a.body.error]), [403, 'forbidden'], section);
      assert.deepEqual(await call('alice', 'GET', section, undefined, null).then((a) => [a.status, a.body.error]), [403, 'admin-mfa-required'], section);
      assert.deepEqual(await call('boris', 'GET', section).then((a) => [a.status, a.body.error]), [403, 'bot_forbidden'], section);
      assert.equal((await call('alice', 'GET', section)).status, 200, section);
    }
    const refusals = [
      [`${install}/permissions?channelId=elsewhere`, 400, 'bot_invalid_request'],
      [`${path}/activity?kind=everything`, 400, 'bot_invalid_request'],
      [`${path}/installations/00000000-0000-4000-8000-000000000000/messages`, 404, 'bot_not_found'],
      ['/api/admin/bots/00000000-0000-4000-8000-000000000000/installations', 404, 'bot_not_found'],
    ];
    for (const [where, status, error] of refusals) assert.deepEqual(await call('alice', 'GET', where).then((a) => [a.status, a.body.error]), [status, error], where);
    const rights = await call('alice', 'GET', `${install}/permissions?channelId=${GUILD_CHANNEL}`);
    assert.deepEqual([rights.body.state, rights.body.effectivePermissions, rights.body.channelName], ['current', 2 ** 10 + 2 ** 11, 'общий']);
    assert.equal((await journal())[0].action, 'bot.messages');
    await call('alice', 'POST', `${path}/moderation`, { action: 'ban', expectedRevision: 1, reason: 'спам' });
    const listed = await call('alice', 'GET', `${path}/installations`);
    assert.deepEqual(listed.body.items.map((item) => [item.id, item.guildName, item.active, item.revokedAt !== null]), [[place.id, 'Мастерская', false, true]]);
    assert.equal((await call('alice', 'GET', `${install}/permissions?channelId=${GUILD_CHANNEL}`)).body.state, 'disabled');
    const activity = await call('alice', 'GET', `${path}/activity?kind=actions`);
    assert.deepEqual(activity.body.items.map((item) => item.action), ['moderation.ban', 'moderation.messages_viewed', 'installation.created']);
    assert.deepEqual((await call('alice', 'GET', `${path}/activity?kind=roles`)).body.items, []);
  });

  test('a command called in a subscribed installation is delivered to the bot\'s address, and the bot card lists what became of it', async (t) => {
    const receiver = await startEventReceiver();
    if (!receiver) return t.skip('port 443 cannot be bound here');
    t.after(() => receiver.close());
    // A host whose name leads to the receiver, whose certificate does not hold that name: the bot that never answers.
    stand.state.resolveHost = async (host) => (host === 'silent.example' ? [{ address: receiver.host, family: 4 }] : []);
    t.after(() => delete stand.state.resolveHost);
    await control('/__stand/admin', { steamId64: ALICE.steamId64, bots: true });
    const guildId = 'g-hooks';
    stand.state.guilds.set(guildId, { id: guildId, name: 'Причал', ownerId: ALICE.steamId64, members: new Set([ALICE.steamId64]), channels: [{ id: GUILD_CHANNEL, guildId, name: 'общий', type: 'text', position: 0, topic: null }] });
    const command = { name: 'ping', description: 'Проверка', options: [] };
    const installed = async (name, url, events) => {
      const { app } = createApp(stand.state, KIRA.steamId64, name);
      Object.assign(app, { eventsUrl: url, eventsSecret: 'секрет', eventsVersion: 1, commands: { revision: 2, items: [command] } });
      const place = await fetch(`${stand.origin}/api/bot-platform/guilds/${guildId}/installations/${app.id}`, {
        method: 'PUT',
        headers: { cookie: cookies.alice, 'content-type': 'application/json', 'x-quorin-bot-portal': '1' },
        body: JSON.stringify({ permissions: 2 ** 10 + 2 ** 11, readMessages: false, listenVoice: false, events, channelIds: [GUILD_CHANNEL], roleIds: [], managedRoleIds: [] }),
      }).then((r) => r.json());
      const receipt = await fetch(`${stand.origin}/api/bot-platform/apps/${app.id}/installations/${place.id}/interactions`, {
        method: 'POST',
        headers: { cookie: cookies.alice, 'content-type': 'application/json', 'x-quorin-bot-portal': '1', 'idempotency-key': crypto.randomUUID(), 'x-quorin-bot-token-version': String(app.tokenVersion), 'x-quorin-bot-installation-version': String(place.version) },
        body: JSON.stringify({ channelId: GUILD_CHANNEL, command: 'ping', values: {}, definitionDigest: digestOf(command) }),
      }).then((r) => r.json());
      return { app, place, receipt };
    };
    const settled = async (app) => {
      for (let tries = 0; tries < 100; tries += 1) {
        const { items } = (await call('alice', 'GET', `/api/admin/bots/${app.id}/deliveries`)).body;
        if (items.every((item) => item.state !== 'sending')) return items;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      throw new Error('the delivery never settled');
    };
    const cases = [
      ['слушает', receiver.url, ['interaction.created'], [['acknowledged', 'acknowledged', 1]]],
      ['молчит', 'https://silent.example/events', ['interaction.created'], [['unknown', 'unknown', 1]]],
      ['не подписан', receiver.url, [], []],
    ];
    for (const [name, url, events, expected] of cases) {
      const { app, place, receipt } = await installed(name, url, events);
      const items = await settled(app);
      assert.deepEqual(items.map((item) => [item.state, item.lastOutcome, item.attempts]), expected, name);
      for (const item of items) assert.deepEqual([item.installationId, item.event, item.resourceId, item.channelId, item.endpointVersion], [place.id, 'interaction.created', receipt.id, GUILD_CHANNEL, 1]);
      const actions = (await call('alice', 'GET', `/api/admin/bots/${app.id}/activity?kind=actions`)).body.items.map((item) => item.action);
      assert.deepEqual(actions.filter((action) => action.startsWith('delivery.')), expected.map(([, outcome]) => `delivery.${outcome}`), name);
    }
    const got = receiver.received.filter((entry) => entry.event.type === 'interaction.created');
    assert.equal(got.length, 1);
    assert.deepEqual([got[0].event.data.command, got[0].event.data.userId, got[0].headers['x-quorin-signature'].startsWith('v1=')], ['ping', ALICE.steamId64, true]);
  });

  test('report evidence opens through signed addresses that end; the files of a message an operator removed open only through them', async () => {
    const png = Buffer.from('89504e470d0a1a0a0000000d49484452000000070000000300000000', 'hex');
    const form = new FormData();
    form.append('file', new Blob([png], { type: 'image/png' }), 'улика.png');
    const picture = await fetch(`${stand.origin}/api/upload`, { method: 'POST', headers: { cookie: cookies.alice }, body: form }).then((r) => r.json());
    stand.state.guilds.set('g-evidence', { id: 'g-evidence', name: 'Курилка', ownerId: ALICE.steamId64, members: new Set([ALICE.steamId64, BORIS.steamId64]), channels: [{ id: 'c-evidence', guildId: 'g-evidence', name: 'общий', type: 'text', position: 0, topic: null }] });
    const message = { id: 'm-evidence', channelId: 'c-evidence', authorId: ALICE.steamId64, authorName: 'Алиса', content: 'смотри <b>сюда</b>', createdAt: new Date().toISOString(), attachments: [picture] };
    stand.state.chat.channels.set('c-evidence', [message]);
    const filed = await fetch(`${stand.origin}/api/messages/${message.id}/reports`, { method: 'POST', headers: { cookie: cookies.boris, 'content-type': 'application/json' }, body: JSON.stringify({ reason: 'spam' }) });
    assert.equal(filed.status, 201);
    const pending = async () => (await call('alice', 'GET', '/api/admin/reports?status=pending')).body.items.find((item) => item.targetId === message.id);
    const report = await pending();
    assert.deepEqual([report.subjectLabel, report.reportedUserId, report.messageContent, report.context, report.reporterReviewed], ['Алиса', ALICE.steamId64, 'смотри <b>сюда</b>', '#общий · Курилка', 0]);
    const [evidence] = report.attachments;
    assert.ok(evidence.evidenceTtlMs > 0 && evidence.evidenceTtlMs <= 10 * 60_000);
    const get = (address) => fetch(`${stand.origin}${address}`).then((r) => r.status);
    const signed = new URL(evidence.url, stand.origin);
    const later = new URL(signed);
    later.searchParams.set('e', String(Number(signed.searchParams.get('e')) + 3600));
    assert.deepEqual([await get(evidence.url), await get(later.pathname + later.search), await get(picture.url)], [200, 403, 200], 'signed, with a changed expiry, plain');
    // Removing the message takes its files out of plain reach; the evidence still opens.
    assert.equal((await call('alice', 'POST', `/api/admin/reports/${report.id}/resolve`, { action: 'delete' })).status, 200);
    assert.deepEqual([await get(picture.url), await get(evidence.url)], [404, 200]);
    const resolved = (await call('alice', 'GET', '/api/admin/reports?status=resolved')).body.items.find((item) => item.id === report.id);
    assert.deepEqual([resolved.messageContent, resolved.attachments.length, resolved.reviewerName], ['смотри <b>сюда</b>', 1, 'Алиса']);
    // Addresses issued with no life left do not open; reading again after the life is restored does.
    await control('/__stand/admin-desk', { evidenceLifeMs: 0 });
    const expired = (await call('alice', 'GET', '/api/admin/reports?status=resolved')).body.items.find((item) => item.id === report.id).attachments[0];
    assert.deepEqual([expired.evidenceTtlMs, await get(expired.url)], [0, 410]);
    await control('/__stand/admin-desk', { evidenceLifeMs: 10 * 60_000 });
    const fresh = (await call('alice', 'GET', '/api/admin/reports?status=resolved')).body.items.find((item) => item.id === report.id).attachments[0];
    assert.equal(await get(fresh.url), 200);
    assert.equal((await call('kira', 'GET', '/api/admin/reports?status=resolved', undefined, grants.alice)).status, 403);
  });

  test('a banned account gets no session by any door: password, a code asked before the ban, a saved account', async () => {
    const post = (path, body) => fetch(`${stand.origin}${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
    stand.state.accounts.get(KIRA.steamId64).mfaSecret = FOUNDER_SECRET;
    const { ticket } = await post('/auth/local/login', { identifier: KIRA.identifier, password: KIRA.password }).then((r) => r.json());
    stand.state.savedAccounts.push(KIRA.steamId64);
    assert.equal((await call('boris', 'POST', `/api/admin/users/${KIRA.steamId64}/ban`, { banned: true })).status, 200);
    const doors = [
      ['/auth/local/login', { identifier: KIRA.identifier, password: KIRA.password }, 403, { error: 'banned' }],
      ['/auth/local/login/mfa', { ticket, code: totpNow(FOUNDER_SECRET) }, 200, { ok: false, fail: { error: 'banned' } }],
      ['/auth/accounts/switch', { id: KIRA.steamId64 }, 403, { error: 'banned' }],
    ];
    for (const [path, body, status, answer] of doors) {
      const response = await post(path, body);
      assert.deepEqual([response.status, await response.json(), response.headers.get('set-cookie')], [status, answer, null], path);
    }
    assert.equal((await call('kira', 'GET', '/auth/me')).status, 401);
  });
});
