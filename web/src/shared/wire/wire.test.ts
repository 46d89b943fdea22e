// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import * as wire from './index';
import { fatMessage, slimMessage, безПустогоВКадре } from './slim';

const UUID = '3f2504e0-4f89-41d3-9a0c-0305e82c3301';
const U2 = '3f2504e0-4f89-41d3-9a0c-0305e82c3302';
const HEX32 = 'a'.repeat(32);
const session = { connection: { region: 'msk', generation: UUID, revision: '1' }, participantSid: 'PA_x' };
const message = { id: 'm1', channelId: 'c1', authorId: 'a1', authorName: 'Алиса', content: 'привет', createdAt: '2026-01-01T00:00:00.000Z' };
const attachment = { url: `/uploads/${HEX32}.webp`, thumbUrl: `/uploads/${HEX32}.webp`, width: 10, height: 10 };
const gif = {
  provider: 'klipy',
  slug: 'cat',
  mp4: 'https://gif-media1.quoval.ru/a/cat.mp4',
  webp: 'https://gif-media1.quoval.ru/a/cat.webp',
  jpg: 'https://gif-media1.quoval.ru/a/cat.jpg',
  width: 100,
  height: 100,
};
const invitation = {
  realmId: UUID,
  callId: UUID,
  invitationId: UUID,
  deliveryId: U2,
  channelId: 'dm1',
  callRevision: 2,
  revision: 3,
  ordinal: 1,
  state: 'ringing',
  deadlineMs: 10,
  remainingMs: 30_000,
  from: { id: 'u1', name: 'Борис', avatar: null },
};
const repeatRequest = { nonce: UUID, realmId: UUID, callId: UUID, claimId: UUID, channelId: 'dm1', target: 'u2', session };
const reply = {
  id: UUID,
  channelId: 'c1',
  interactionId: UUID,
  applicationId: UUID,
  installationId: UUID,
  installationVersion: 1,
  tokenVersion: 1,
  serviceId: `b${'a'.repeat(24)}`,
  sourceKind: 'bot',
  name: 'Бот',
  body: { content: 'ok' },
  policyRevision: UUID,
  expiresIn: 30,
};

type Case = [string, unknown];
const table: { schema: keyof typeof wire; accepted: Case[]; rejected: Case[] }[] = [
  {
    schema: 'messageSchema',
    accepted: [
      ['a slim message', message],
      ['with reactions and a digit revision', { ...message, reactions: [{ emoji: '👍', count: 2 }], reactionRevision: '0042' }],
      ['with a group invite', { ...message, invite: { groupId: 'g', groupName: null, groupIcon: null, code: null, memberCount: 3 } }],
      ['8000 characters', { ...message, content: 'x'.repeat(8000) }],
    ],
    rejected: [
      ['without createdAt', { ...message, createdAt: undefined }],
      ['8001 characters', { ...message, content: 'x'.repeat(8001) }],
      ['21 attachments', { ...message, attachments: Array(21).fill(attachment) }],
      ['a negative reaction count', { ...message, reactions: [{ emoji: '👍', count: -1 }] }],
    ],
  },
  {
    schema: 'incomingMessageSchema',
    accepted: [['8000 characters', { ...message, content: 'x'.repeat(8000) }]],
    rejected: [['8001 characters', { ...message, content: 'x'.repeat(8001) }]],
  },
  {
    schema: 'attachmentSchema',
    accepted: [
      ['a picture', attachment],
      ['a file in a folder of the uploads', { ...attachment, url: '/uploads/seed/m1.txt' }],
      ['a file with its signed query', { ...attachment, url: `/uploads/${HEX32}.f.mp4?e=1800000000&s=ab-c_d`, thumbUrl: `/m/${HEX32}.webp` }],
      ['an over-long mime is dropped', { ...attachment, mime: 'x'.repeat(200) }],
      ['a voice waveform', { ...attachment, voice: true, waveform: 'AAEC' }],
    ],
    rejected: [
      ...['javascript:alert(1)//a.png', 'file:///etc/passwd', 'https://elsewhere/a.png', '//elsewhere/a.png', '/\\elsewhere/a.png', '/api/me', 'blob:https://x/1', '/uploads/../api/me', '/m/./x'].flatMap(
        (address): Case[] => [
          [`a url of ${address}`, { ...attachment, url: address }],
          [`a thumbUrl of ${address}`, { ...attachment, thumbUrl: address }],
        ],
      ),
      ['a description with U+0007', { ...attachment, description: 'a\u0007b' }],
      ['a width of 0', { ...attachment, width: 0 }],
      ['a waveform without padding', { ...attachment, waveform: 'AAE' }],
      ['a frame count of 1', { ...attachment, кадров: 1 }],
    ],
  },
  {
    schema: 'sendMessageBody',
    accepted: [
      ['text', { channelId: 'c', content: 'hi' }],
      ['only a GIF', { channelId: 'c', gif }],
      ['8000 characters', { channelId: 'c', content: 'x'.repeat(8000) }],
    ],
    rejected: [
      ['nothing to send', { channelId: 'c', content: '   ' }],
      ['a GIF with an attachment', { channelId: 'c', gif, attachments: [attachment] }],
      ['8001 characters', { channelId: 'c', content: 'x'.repeat(8001) }],
      ['a GIF pointing mp4 at a webp file', { channelId: 'c', gif: { ...gif, mp4: 'https://gif-media1.quoval.ru/a/cat.webp' } }],
      ['a GIF path with ..', { channelId: 'c', gif: { ...gif, jpg: 'https://gif-media1.quoval.ru/a/../cat.jpg' } }],
    ],
  },
  {
    schema: 'pollVoteBody',
    accepted: [['option 99', { messageId: 'm', options: [99] }]],
    rejected: [
      ['option 100', { messageId: 'm', options: [100] }],
      ['101 entries', { messageId: 'm', options: Array(101).fill(0) }],
    ],
  },
  {
    schema: 'reactionKeySchema',
    accepted: [
      ['a unicode emoji', '👍'],
      ['a custom key of two letters', ':ab:'],
      ['an external key', '<:cat:abcdefgh>'],
    ],
    rejected: [
      ['a custom key of one letter', ':a:'],
      ['an external key with a 3-character id', '<:cat:abc>'],
    ],
  },
  {
    schema: 'editMessageBody',
    accepted: [['new text', { id: 'm', content: 'x' }]],
    rejected: [['an edit that leaves nothing', { id: 'm', content: ' ' }]],
  },
  {
    schema: 'threadServerFrameSchema',
    accepted: [['thread:delete', { t: 'thread:delete', d: { id: 't', parentId: 'c' } }]],
    rejected: [
      ['an unknown type', { t: 'thread:nope', d: {} }],
      ['an empty id', { t: 'thread:access-revoked', d: { id: '' } }],
    ],
  },
  {
    schema: 'voiceDmInvitationSchema',
    accepted: [['a ringing invitation', invitation]],
    rejected: [
      ['revision below callRevision', { ...invitation, revision: 1 }],
      ['remainingMs 30,001', { ...invitation, remainingMs: 30_001 }],
      ['an unknown key (strict)', { ...invitation, extra: 1 }],
    ],
  },
  {
    schema: 'voiceDmRepeatResultSchema',
    accepted: [
      ['created without a wait', { request: repeatRequest, status: 'created', retryAfterMs: 0 }],
      ['held with a wait', { request: repeatRequest, status: 'held', retryAfterMs: 5 }],
    ],
    rejected: [
      ['held with a wait of 0', { request: repeatRequest, status: 'held', retryAfterMs: 0 }],
      ['created with a wait', { request: repeatRequest, status: 'created', retryAfterMs: 5 }],
    ],
  },
  {
    schema: 'voiceProjectionCutSchema',
    accepted: [['a cut', { realm: UUID, revision: 4 }]],
    rejected: [['a negative revision', { realm: UUID, revision: -1 }]],
  },
  {
    schema: 'soundFrameSchema',
    accepted: [['a played sound', { ch: 'v', u: 'u', s: 'b:quack', v: 0.5, n: 'Кря' }]],
    rejected: [['j without k', { ch: 'v', u: 'u', s: 'b:quack', v: 0.5, n: 'Кря', j: UUID }]],
  },
  {
    schema: 'botMessageInput',
    accepted: [['text', { content: 'hi' }]],
    rejected: [
      ['empty', { content: '  ' }],
      ['a form field named __proto__', { components: [{ type: 'form', id: 'f', label: 'F', fields: [{ id: '__proto__', label: 'x' }] }] }],
    ],
  },
  {
    schema: 'botPrivateReplySchema',
    accepted: [['a reply', reply]],
    rejected: [['a reply that lives 901 s', { ...reply, expiresIn: 901 }]],
  },
  {
    schema: 'channelSchema',
    accepted: [['a text channel', { id: 'c', guildId: 'g', type: 'text', name: 'общий', position: 0, topic: null }]],
    rejected: [['a user limit of 31', { id: 'c', guildId: 'g', type: 'voice', name: 'v', position: 0, topic: null, userLimit: 31 }]],
  },
  {
    schema: 'guildOverviewPatchSchema',
    accepted: [['a name', { name: 'Сервер' }]],
    rejected: [
      ['only undefined values', { name: undefined }],
      ['a 30-character label', { memberListLabel: 'x'.repeat(30) }],
    ],
  },
  {
    schema: 'guildRailSchema',
    accepted: [['a folder and a server', [{ kind: 'folder', id: 'f', name: 'Папка', color: null, collapsed: false, guildIds: ['a'] }, { kind: 'guild', id: 'b' }]]],
    rejected: [['a server twice', [{ kind: 'guild', id: 'a' }, { kind: 'folder', id: 'f', name: 'П', color: null, collapsed: true, guildIds: ['a'] }]]],
  },
  {
    schema: 'dmSummarySchema',
    accepted: [['members without avatar or nickname', { id: 'd', type: 'dm', name: null, icon: null, members: [{ steamId64: '1', name: 'A' }] }]],
    rejected: [['an unknown type', { id: 'd', type: 'channel', name: null, icon: null, members: [] }]],
  },
  {
    schema: 'gifFavoritesFrameSchema',
    accepted: [['a removal', { op: 'remove', url: '/m/x.webp' }]],
    rejected: [['an unknown op', { op: 'move', url: '/m/x.webp' }]],
  },
];

describe('wire schemas', () => {
  for (const { schema, accepted, rejected } of table) {
    const parser = wire[schema] as unknown as { safeParse(v: unknown): { success: boolean; error?: { issues: { message: string }[] } } };
    it.each(accepted)(`${schema} accepts %s`, (_name, record) => {
      expect(parser.safeParse(record).success).toBe(true);
    });
    it.each(rejected)(`${schema} rejects %s`, (_name, record) => {
      expect(parser.safeParse(record).success).toBe(false);
    });
  }

  it.each([
    ['sendMessageBody', { channelId: 'c', gif, attachments: [attachment] }, 'a GIF travels alone'],
    ['sendMessageBody', { channelId: 'c', content: 'x'.repeat(8001) }, 'сообщение длиннее допустимого'],
    ['pollVoteBody', { messageId: 'm', options: [100] }, 'номер варианта не больше 99'],
    ['pollVoteBody', { messageId: 'm', options: Array(101).fill(0) }, 'не больше 100'],
    ['attachmentSchema', { ...attachment, description: '\u0007' }, 'Описание содержит управляющие символы'],
    ['editMessageBody', { id: 'm', content: '' }, 'после правки сообщение осталось бы пустым'],
    ['botMessageInput', { content: '' }, 'empty message'],
    ['guildRailSchema', [{ kind: 'guild', id: 'a' }, { kind: 'guild', id: 'a' }], 'duplicate guild'],
    ['guildOverviewPatchSchema', { memberListLabel: 'x'.repeat(30) }, 'не больше 24 знаков'],
  ])('%s refuses with its words', (schema, record, words) => {
    const result = (wire[schema as keyof typeof wire] as unknown as { safeParse(v: unknown): { error?: { issues: { message: string }[] } } }).safeParse(record);
    expect(result.error?.issues.map((issue) => issue.message)).toContain(words);
  });

  it.each([
    ['the required keys only', message],
    ['with an optional key', { ...message, edited: true }],
    ['with a key of no schema', { ...message, extra: 1 }],
    ['without a required key', Object.fromEntries(Object.entries(message).filter(([key]) => key !== 'content'))],
    ['with a required key of the wrong type', { ...message, createdAt: 5 }],
    ['a list', [message]],
    ['nothing', null],
  ])('a new message %s is read as the message schema reads it', (_, record) => {
    const quick = wire.incomingMessageSchema.safeParse(record);
    const full = wire.messageSchema.safeParse(record);
    expect([quick.success, quick.data, Object.keys(quick.data ?? {})]).toEqual([full.success, full.data, Object.keys(full.data ?? {})]);
  });

  it('drops an over-long mime instead of refusing the attachment', () => {
    const parsed = wire.attachmentSchema.parse({ ...attachment, mime: 'x'.repeat(200) });
    expect(parsed).not.toHaveProperty('mime');
  });
});

describe('slim form', () => {
  it('slim then fat gives every omittable key as null, the lists empty and edited false', () => {
    const full = fatMessage(
      slimMessage({ ...message, poll: { question: 'q', options: [], multi: false, closesAt: null, mine: [], total: 0 }, edited: false, reactions: [] }),
    );
    for (const key of wire.MESSAGE_OMITTABLE) if (key !== 'poll') expect(full[key as keyof typeof full]).toBeNull();
    expect(full).toMatchObject({ reactions: [], mentions: [], attachments: [], edited: false, poll: { closesAt: null, mine: [] } });
    expect(wire.messageSchema.safeParse(full).success).toBe(true);
  });

  it('a key held as undefined gets its default like an absent one; other undefined keys stay as they are', () => {
    const full = fatMessage({ ...message, authorAvatar: undefined, kind: undefined, mentions: undefined, attachments: undefined, edited: undefined, thread: undefined });
    expect(full).toMatchObject({ authorAvatar: null, kind: null, mentions: [], attachments: [], edited: false });
    expect(Object.keys(full)).toContain('thread');
    expect(full.thread).toBeUndefined();
  });

  it('a group invite is restored with its null keys and dead false; a server invite keeps dead absent', () => {
    const group = fatMessage({ ...message, invite: { groupId: 'g', memberCount: 1 } }).invite as Record<string, unknown>;
    expect(group).toEqual({ groupId: 'g', memberCount: 1, code: null, groupName: null, groupIcon: null, dead: false });
    const server = fatMessage({ ...message, invite: { guildId: 'g', guildName: 'G' } }).invite as Record<string, unknown>;
    expect(server).not.toHaveProperty('dead');
    expect(server.channelId).toBeNull();
  });

  it.each([
    ['guild:kicked', { guildId: 'g', reason: '' }, { guildId: 'g' }],
    ['guild:kicked', { guildId: 'g', reason: null }, { guildId: 'g' }],
    ['presence', { userId: 'u', idle: false }, { userId: 'u' }],
    ['voice:invite', { from: { id: 'u', avatar: null }, code: null }, { from: { id: 'u' } }],
    ['member:voice-restriction', { muted: false, deafened: true }, { deafened: true }],
  ])('%s frame drops its empty keys', (type, payload, expected) => {
    expect(безПустогоВКадре(type, payload)).toEqual(expected);
  });

  it('copies a frame only when something is removed', () => {
    const payload = { guildId: 'g', reason: 'спам' };
    expect(безПустогоВКадре('guild:kicked', payload)).toBe(payload);
  });

  it('reads attachments leniently, marking non-pictures as files', () => {
    const list = wire.вложенияСписком([attachment, { bad: true }, { ...attachment, url: `/uploads/${HEX32}.f.pdf` }]);
    expect(list).toHaveLength(2);
    expect(list[1].kind).toBe('file');
    expect(wire.первоеВложение(attachment)?.url).toBe(attachment.url);
  });
});
