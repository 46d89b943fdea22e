// The gateway refuses a send, edit or removal of a message as the service does: by the writing and
// attaching rights of the channel, by ban and time-out, by the person's own ceilings, and a frame
// carrying what the page never sends is not read at all.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { BORIS, linkedGuildSuite, roundTrip, signedInSocket, standControl } from './client.js';

const suite = linkedGuildSuite();
const CHANNEL = 'c-guild';
const PICTURE = { url: `/m/${'a'.repeat(32)}.webp`, thumbUrl: `/m/${'a'.repeat(32)}.webp`, width: 10, height: 10 };
let nonces = 0;

/** Boris's send: 'sent' with the message, or the refusal's fields. */
async function borisSends(d) {
  nonces += 1;
  const nonce = `w-${nonces}`;
  suite.links.boris.send({ t: 'msg:send', d: { channelId: CHANNEL, content: 'текст', ...d, nonce } });
  const frame = await suite.links.boris.next((item) => (item.t === 'msg:new' || item.t === 'send-refused') && item.d.nonce === nonce);
  return frame.t === 'msg:new' ? { sent: frame.d.message } : { reason: frame.d.reason, ...(frame.d.max ? { max: frame.d.max } : {}) };
}

/** Boris's channel mask: every default right, less those named. */
function denyBoris(...names) {
  const { PERM } = suite;
  const guild = suite.stand.state.guilds.get('g1');
  guild.overwrites = names.length === 0 ? {} : { [CHANNEL]: [{ targetType: 'member', targetId: BORIS.steamId64, allow: 0, deny: names.reduce((sum, name) => sum + PERM[name], 0) }] };
}

test('a send is refused without the writing right, files without the attaching right, and beyond the ceilings', async () => {
  const rows = [
    ['no writing right', ['SEND_MESSAGES'], {}, { reason: 'no-access' }],
    ['a file without the attaching right', ['ATTACH_FILES'], { attachments: [PICTURE] }, { reason: 'no-attach' }],
    ['text without the attaching right', ['ATTACH_FILES'], {}, 'sent'],
    ['a poll without the polling right', ['SEND_POLLS'], { content: '', poll: { question: 'Куда?', options: ['Сюда', 'Туда'] } }, { reason: 'no-poll' }],
    ['text of 4000 characters', [], { content: 'я'.repeat(4000) }, 'sent'],
    ['text of 4001 characters', [], { content: 'я'.repeat(4001) }, { reason: 'too-long', max: 4000 }],
    ['text of 300,000 characters', [], { content: 'я'.repeat(300_000) }, { reason: 'too-long', max: 4000 }],
    ['a comment beyond the ceiling', [], { comment: 'я'.repeat(4001) }, { reason: 'too-long', max: 4000 }],
    ['eleven files', [], { attachments: Array.from({ length: 11 }, () => PICTURE) }, { reason: 'too-many-attachments', max: 10 }],
    ['ten files', [], { attachments: Array.from({ length: 10 }, () => PICTURE) }, 'sent'],
  ];
  const got = {};
  for (const [name, denied, d] of rows) {
    denyBoris(...denied);
    const outcome = await borisSends(d);
    got[name] = outcome.sent ? 'sent' : outcome;
  }
  denyBoris();
  assert.deepEqual(got, Object.fromEntries(rows.map(([name, , , expected]) => [name, expected])));
});

test('a personal ceiling holds for the text of that person', async () => {
  const account = suite.stand.state.accounts.get(BORIS.steamId64);
  account.ceilings = { 'символов в сообщении': 6000 };
  try {
    assert.ok((await borisSends({ content: 'я'.repeat(6000) })).sent);
    assert.deepEqual(await borisSends({ content: 'я'.repeat(6001) }), { reason: 'too-long', max: 6000 });
  } finally {
    delete account.ceilings;
  }
});

test('a frame with a key the page never sends, or an attachment that is no upload, is not read', async () => {
  const forged = { id: 'st-1', guildId: 'g-other', name: 'чужой', url: '/uploads/x.png', width: 1, height: 1 };
  for (const d of [{ sticker: forged }, { attachments: [{ ...PICTURE, url: 'javascript:alert(1)' }] }]) {
    const link = await signedInSocket(suite.stand.origin, suite.cookies.boris);
    link.send({ t: 'msg:send', d: { channelId: CHANNEL, content: 'текст', nonce: 'forged', ...d } });
    assert.equal(await link.closed, 1007, JSON.stringify(d));
  }
  const stored = suite.stand.state.chat.channels.get(CHANNEL) ?? [];
  assert.equal(stored.some((message) => message.sticker || message.attachments?.some((item) => !item.url.startsWith('/m/'))), false);
});

test('a sticker of a server the sender is not in is refused', async () => {
  const { stand } = suite;
  stand.state.guilds.set('g-stickers', { id: 'g-stickers', name: 'Чужие', ownerId: 'x', members: new Set(), channels: [] });
  const seeded = await standControl(stand, 'stickers', { guildId: 'g-stickers', stickers: [{ name: 'волна', emoji: '👋' }] });
  const { stickers } = await seeded.json();
  assert.deepEqual(await borisSends({ stickerId: stickers[0].id }), { reason: 'sticker-not-member' });
});

test('a banned author, or one in a time-out, neither edits nor removes their old messages; an edit\'s new files need the attaching right', async () => {
  const { stand, links } = suite;
  const guild = stand.state.guilds.get('g1');
  const editable = async () => (await borisSends({ content: 'старое' })).sent;
  /** Whether Alice saw the change, or the reason Boris was refused. */
  async function change(frame) {
    links.alice.frames.length = 0;
    links.boris.send(frame);
    const answer = await links.boris.next((item) => item.t === 'send-refused' || item.t === 'msg:edit' || item.t === 'msg:delete');
    await roundTrip(links.alice);
    const seen = links.alice.frames.some((item) => item.t === 'msg:edit' || item.t === 'msg:delete');
    return answer.t === 'send-refused' ? answer.d.reason : seen ? 'seen' : 'unseen';
  }

  let message = await editable();
  denyBoris('ATTACH_FILES');
  assert.equal(await change({ t: 'msg:edit', d: { id: message.id, content: 'с файлом', attachments: [PICTURE] } }), 'no-attach');
  assert.equal(await change({ t: 'msg:edit', d: { id: message.id, content: 'я'.repeat(4001) } }), 'too-long');
  denyBoris();
  assert.equal(await change({ t: 'msg:edit', d: { id: message.id, content: 'новое' } }), 'seen');

  guild.timeouts = { [BORIS.steamId64]: new Date(Date.now() + 3_600_000).toISOString() };
  assert.equal(await change({ t: 'msg:edit', d: { id: message.id, content: 'в тайм-ауте' } }), 'timeout');
  assert.equal(await change({ t: 'msg:delete', d: { id: message.id } }), 'timeout');
  guild.timeouts = {};

  message = await editable();
  guild.members.delete(BORIS.steamId64);
  guild.bans = [{ userId: BORIS.steamId64, name: 'Борис', at: new Date().toISOString() }];
  try {
    assert.equal(await change({ t: 'msg:edit', d: { id: message.id, content: 'после бана' } }), 'no-access');
    assert.equal(await change({ t: 'msg:delete', d: { id: message.id } }), 'no-access');
    assert.equal(stand.state.chat.channels.get(CHANNEL).find((item) => item.id === message.id).content, 'старое');
  } finally {
    guild.bans = [];
    guild.members.add(BORIS.steamId64);
  }
});
