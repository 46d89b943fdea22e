// A server's tag and public profile: revisions against lost updates, the rename pause, perks by
// level, pictures judged by their bytes, and what a stranger may see and do.
import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';
import { ALICE, BORIS, callAs, KIRA, standWithGuild } from './client.js';
import { drawPng } from '../src/pictures.js';

let stand;
let cookies;
before(async () => ({ stand, cookies } = await standWithGuild()));
after(() => stand.close());

const call = (who, method, path, body) => callAs(stand, cookies[who], method, path, body);
const guild = () => stand.state.guilds.get('g1');
const config = (change = {}) => ({ text: 'AB', icon: 'leaf', color: null, accent: null, letters: 'plain', font: 'обычный', enabled: true, ...change });
const putTag = async (who, change, expectedRevision) => {
  const revision = expectedRevision ?? (await (await call('alice', 'GET', '/api/guilds/g1/settings/tag')).json()).tag.revision;
  return call(who, 'PUT', '/api/guilds/g1/tag', { expectedRevision: revision, config: config(change) });
};

beforeEach(() => {
  Object.assign(guild(), { level: 'буст 1', tag: undefined, publicProfile: undefined, joinSettings: undefined, memberRoles: {}, roles: [] });
  stand.state.config.clockOffsetMs = 0;
});

test('a tag is saved against its revision, and only by someone who manages the server', async () => {
  assert.equal((await call('boris', 'GET', '/api/guilds/g1/settings/tag')).status, 403);
  assert.equal((await putTag('boris', {})).status, 403);
  assert.equal((await call('kira', 'GET', '/api/guilds/g1/settings/tag')).status, 403);
  const saved = await putTag('alice', { text: ' ab ' });
  assert.equal(saved.status, 200);
  const { tag } = await saved.json();
  assert.deepEqual([tag.config.text, tag.revision, tag.eligible], ['AB', 2, true]);
  const stale = await putTag('alice', { icon: 'heart' }, 1);
  assert.deepEqual([stale.status, (await stale.json()).error], [409, 'guild-tag-conflict']);
});

test('the letters change once a day, while the icon changes at any time', async () => {
  assert.equal((await putTag('alice', { text: 'AB' })).status, 200);
  const renamed = await putTag('alice', { text: 'CD' });
  assert.deepEqual([renamed.status, (await renamed.json()).error], [400, 'guild-tag-rename-too-soon']);
  assert.equal((await putTag('alice', { icon: 'heart' })).status, 200);
  stand.state.config.clockOffsetMs = 86_400_001;
  const later = await putTag('alice', { text: 'CD', icon: 'heart' });
  assert.equal(later.status, 200);
  assert.equal((await later.json()).tag.identityVersion, 2);
});

test('decorations above the level are refused, a saved one may stay, and a level without boosts cannot show a tag', async () => {
  for (const change of [{ icon: 'crown' }, { font: 'моно' }, { color: '#2691c4', accent: '#cb688a' }, { letters: 'gradient' }]) {
    assert.equal((await (await putTag('alice', change)).json()).error, 'guild-tag-perk-locked', JSON.stringify(change));
  }
  guild().level = 'буст 3';
  assert.equal((await putTag('alice', { icon: 'crown', letters: 'gradient' })).status, 200);
  guild().level = 'буст 1';
  assert.equal((await putTag('alice', { icon: 'crown', letters: 'gradient', enabled: false })).status, 200);
  guild().level = 'без буста';
  assert.equal((await (await putTag('alice', { icon: 'crown', letters: 'gradient' })).json()).error, 'guild-tag-unavailable');
});

test('a resolve retires the revision of a write whose answer was lost', async () => {
  const resolved = await call('alice', 'POST', '/api/guilds/g1/tag/resolve', { expectedRevision: 1 });
  const body = await resolved.json();
  assert.deepEqual([body.retiredRevision, body.tag.revision], [1, 2]);
  assert.equal((await putTag('alice', {}, 1)).status, 409);
});

const profile = async (who) => (await call(who, 'GET', '/api/guilds/g1/profile')).json();

test('a profile edit needs the revision it was made on; only the owner opens the profile', async () => {
  await stand.state.guilds.get('g1').roles.push({ id: 'r-m', guildId: 'g1', name: 'M', color: null, position: 1, permissions: Number((await import('../src/guildRights.js')).PERM.MANAGE_GUILD) });
  guild().memberRoles = { [BORIS.steamId64]: ['r-m'] };
  const first = await call('boris', 'PATCH', '/api/guilds/g1/profile', { expectedRevision: 1, patch: { description: '<img src=x onerror=alert(1)>' } });
  assert.equal(first.status, 200);
  const lost = await call('alice', 'PATCH', '/api/guilds/g1/profile', { expectedRevision: 1, patch: { traits: ['Рейды'] } });
  const conflict = await lost.json();
  assert.deepEqual([lost.status, conflict.error, conflict.profile.revision], [409, 'guild-profile-conflict', 2]);
  assert.equal((await call('boris', 'PATCH', '/api/guilds/g1/profile', { expectedRevision: 2, patch: { private: false } })).status, 403);
  assert.equal((await call('kira', 'PATCH', '/api/guilds/g1/profile', { expectedRevision: 2, patch: { description: 'x' } })).status, 403);
  assert.equal((await call('alice', 'PATCH', '/api/guilds/g1/profile', { expectedRevision: 2, patch: { private: false } })).status, 200);
  assert.equal((await profile('kira')).profile.description, '<img src=x onerror=alert(1)>');
});

test('a closed profile is not found for a stranger; an open one says how they may enter', async () => {
  assert.equal((await call('kira', 'GET', '/api/guilds/g1/profile')).status, 404);
  assert.equal((await profile('boris')).profile.member, true);
  guild().publicProfile.private = false;
  assert.equal((await profile('kira')).profile.entry, 'inviteRequired');
  guild().joinSettings = { mode: 'invite', discoverable: true };
  assert.equal((await profile('kira')).profile.entry, 'open');
  guild().joinSettings = { mode: 'apply' };
  assert.equal((await profile('kira')).profile.entry, 'apply');
  assert.equal((await call('kira', 'GET', '/api/guilds/g1/profile?surface=header')).status, 403);
});

test('the door gives a stranger a code only for a server open to everyone, with its profile open', async () => {
  stand.state.invites.set('DOOR1234', { code: 'DOOR1234', guildId: 'g1', uses: 0, maxUses: 0 });
  const door = async () => {
    const answer = await call('kira', 'POST', '/api/guilds/g1/door', {});
    return answer.status === 200 ? (await answer.json()).code : answer.status;
  };
  const card = async () => (await call('kira', 'GET', '/api/guilds/g1/door')).status;
  guild().joinSettings = { mode: 'invite', discoverable: true };
  assert.deepEqual([await door(), await card()], [404, 404], 'the profile is closed');
  guild().publicProfile = { ...guild().publicProfile, private: false };
  assert.deepEqual([await door(), await card()], ['DOOR1234', 200]);
  guild().joinSettings = { mode: 'invite', discoverable: false };
  assert.deepEqual([await door(), await card()], [404, 404], 'by invitation only');
  guild().joinSettings = { mode: 'apply', discoverable: true };
  assert.deepEqual([await door(), await card()], [404, 404], 'by application only');
  stand.state.invites.delete('DOOR1234');
});

test('the door hands out only a plain link, or makes one, and a stranger comes in by it with no roles', async () => {
  guild().joinSettings = { mode: 'invite', discoverable: true };
  guild().publicProfile = { ...guild().publicProfile, private: false };
  guild().roles = [{ id: 'r-mod', guildId: 'g1', name: 'Модератор', color: null, position: 1, permissions: 0 }];
  const past = new Date(Date.now() - 3_600_000).toISOString();
  const later = new Date(Date.now() + 3_600_000).toISOString();
  const kept = [
    ['ROLES001', { roleIds: ['r-mod'] }],
    ['ONCE0001', { maxUses: 1 }],
    ['TEMP0001', { temporary: true }],
    ['ENDS0001', { expiresAt: later }],
    ['GONE0001', { expiresAt: past }],
  ];
  for (const [code, invite] of stand.state.invites) if (invite.guildId === 'g1') stand.state.invites.delete(code);
  for (const [code, terms] of kept) stand.state.invites.set(code, { code, guildId: 'g1', uses: 0, maxUses: 0, createdBy: ALICE.steamId64, ...terms });
  const { code } = await (await call('kira', 'POST', '/api/guilds/g1/door', {})).json();
  assert.match(code, /^[A-Za-z0-9]{8}$/);
  assert.ok(!kept.some(([known]) => known === code), code);
  assert.equal((await (await call('kira', 'POST', '/api/guilds/g1/door', {})).json()).code, code, 'the same link the next time');
  assert.equal((await call('kira', 'POST', `/api/invites/${code}`, {})).status, 200);
  assert.deepEqual(guild().memberRoles[KIRA.steamId64] ?? [], []);
  assert.equal(stand.state.invites.get('ONCE0001').uses, 0, 'the one-use link is still there for whom it was meant');
  const list = await (await call('alice', 'GET', '/api/guilds/g1/invites')).json();
  assert.ok(!list.invites.some((row) => row.code === code), 'the door\'s own link is no manager\'s');
  guild().members.delete(KIRA.steamId64);
  for (const [known] of kept) stand.state.invites.delete(known);
  stand.state.invites.delete(code);
});

const upload = (kind, bytes, nonce, name = 'picture.png') => {
  const form = new FormData();
  form.append('file', new Blob([bytes], { type: 'image/png' }), name);
  return fetch(`${stand.origin}/api/guilds/g1/profile/images/${kind}?nonce=${nonce}`, { method: 'POST', headers: { cookie: cookies.alice }, body: form });
};

test('pictures are judged by their bytes and the level, and a nonce seen before gets its first receipt', async () => {
  const nonce = 'a'.repeat(32);
  const png = drawPng(1920, 1080, [10, 20, 30]);
  assert.equal((await (await upload('banner', png, nonce)).json()).error, 'guild-profile-level');
  const first = await upload('inviteSplash', png, nonce);
  const receipt = await first.json();
  assert.deepEqual([first.status, receipt.width, receipt.height], [200, 1920, 1080]);
  assert.deepEqual(await (await upload('inviteSplash', png, nonce)).json(), receipt);
  for (const fake of ['<svg xmlns="http://www.w3.org/2000/svg" onload="alert(1)"/>', '<html><script>alert(1)</script></html>']) {
    const refused = await upload('inviteSplash', Buffer.from(fake), 'b'.repeat(32), 'fake.png');
    assert.deepEqual([refused.status, (await refused.json()).error], [415, 'not-image']);
  }
  assert.equal((await (await upload('inviteSplash', drawPng(960, 540, [1, 2, 3]), 'c'.repeat(32))).json()).error, 'too-small');
  // The framed still the client sends is WebP.
  const framed = Buffer.alloc(30);
  framed.write('RIFF', 0, 'latin1');
  framed.writeUInt32LE(22, 4);
  framed.write('WEBPVP8X', 8, 'latin1');
  framed.writeUInt32LE(10, 16);
  framed.writeUIntLE(1919, 24, 3);
  framed.writeUIntLE(1079, 27, 3);
  assert.equal((await upload('inviteSplash', framed, 'e'.repeat(32), 'server-profile.webp')).status, 200);
  const saved = await call('alice', 'PATCH', '/api/guilds/g1/profile', { expectedRevision: 1, patch: { inviteSplash: receipt.url } });
  assert.equal(saved.status, 200);
  const foreign = await call('alice', 'PATCH', '/api/guilds/g1/profile', { expectedRevision: 2, patch: { banner: `/uploads/${'d'.repeat(32)}.webp` } });
  assert.equal((await foreign.json()).error, 'guild-profile-media-unknown');
  assert.equal(ALICE.steamId64, guild().ownerId);
});

test('a member wears a shown tag against their selection revision, and a resolve settles a lost choice', async () => {
  await putTag('alice', { text: 'КУР' });
  const options = await (await call('boris', 'GET', '/api/me/guild-tags')).json();
  assert.deepEqual(options.items.map((item) => [item.guildId, item.config.text]), [['g1', 'КУР']]);
  assert.deepEqual((await (await call('kira', 'GET', '/api/me/guild-tags')).json()).items, []);
  const { selection } = await (await call('boris', 'GET', '/api/me/guild-tag')).json();
  const choice = { guildId: 'g1', identityVersion: options.items[0].identityVersion };
  const worn = await call('boris', 'PUT', '/api/me/guild-tag', { expectedRevision: selection.revision, choice });
  assert.equal((await worn.json()).selection.status, 'active');
  assert.equal(stand.state.accounts.get(BORIS.steamId64).guildTag.config.text, 'КУР');
  const stale = await call('boris', 'PUT', '/api/me/guild-tag', { expectedRevision: selection.revision, choice: null });
  assert.deepEqual([stale.status, (await stale.json()).error], [409, 'guild-tag-choice-conflict']);
  const settled = await (await call('boris', 'POST', '/api/me/guild-tag/resolve', { expectedRevision: selection.revision + 1 })).json();
  assert.deepEqual([settled.retiredRevision, settled.selection.revision, settled.selection.choice], [selection.revision + 1, selection.revision + 2, choice]);
  assert.equal((await call('kira', 'PUT', '/api/me/guild-tag', { expectedRevision: 1, choice })).status, 400);
  await putTag('alice', { text: 'КУР', enabled: false });
  assert.equal(stand.state.accounts.get(BORIS.steamId64).guildTag, null);
});
