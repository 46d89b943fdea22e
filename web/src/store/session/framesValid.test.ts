// The frames the service sends, with the nulls and left-out keys of the slim form, pass the schemas
// their types are registered with.
import { beforeAll, describe, expect, it } from 'vitest';
import { loadWireValidation } from '../../shared/wireValidation';
import { frameSchemaOf } from '../core/frames';
import { installFrameHandlers } from './frames';

let bundle: Record<string, { safeParse(value: unknown): { success: boolean; error?: unknown } }>;

beforeAll(async () => {
  installFrameHandlers();
  bundle = (await loadWireValidation()) as unknown as typeof bundle;
});

const ID = '76561198000000001';
const UUID = '3f2504e0-4f89-41d3-9a0c-0305e82c3301';
const AT = '2026-12-17T10:00:00.000Z';
const message = { id: 'm1', channelId: 'c1', authorId: ID, authorName: 'Алиса', content: 'привет', createdAt: AT };
const channel = { id: 'c2', guildId: 'g1', categoryId: null, type: 'text', name: 'новый', position: 0, topic: null };
const member = { steamId64: ID, name: 'Алиса', avatar: null, nickname: null };

const FRAMES: [string, unknown][] = [
  ['msg:new', { message, nonce: UUID, channelName: 'общий', guildId: 'g1', nsfw: false }],
  ['msg:new', { message, nonce: null }],
  ['msg:edit', { message: { ...message, edited: true } }],
  ['msg:delete', { channelId: 'c1', id: 'm1' }],
  ['msg:bulk-delete', { channelId: 'c1', ids: ['m1', 'm2'], удалено: 1, пропущены: 1 }],
  ['send-refused', { channelId: 'c1', nonce: null, reason: 'slowmode', retryAfterMs: 4000 }],
  ['send-refused', { channelId: 'c1', guildId: 'g1', nonce: UUID, reason: 'timeout', until: AT, level: 'все', places: 3, всего: true }],
  ['rate', { retryAfterMs: 1200, dropped: 'typing' }],
  ['typing', { channelId: 'c1', user: { id: ID, name: 'Алиса' } }],
  ['read', { channelId: 'c1', at: AT, tab: 'a1' }],
  ['read:guild', { channelIds: ['c1'], at: AT }],
  ['pins:update', { channelId: 'c1', ids: [], jrev: '12-0' }],
  ['react:update', { channelId: 'c1', messageId: 'm1', jrev: '13-0', reactions: [] }],
  ['react-refused', { channelId: 'c1', messageId: 'm1', reason: 'no-perm' }],
  ['poll:update', { channelId: 'c1', messageId: 'm1', poll: { question: 'Куда?', options: [{ text: 'Туда', votes: 1 }], multi: false, closesAt: null, total: 1 } }],
  ['poll:mine', { messageId: 'm1', mine: [0] }],
  ['resume:delta', { channelId: 'c1', rev: '14-0', reactions: [], pinIds: ['m1'], threads: [] }],
  ['resume:stale', { channelId: 'c1' }],
  ['mute:set', { targetId: 'c1', level: 'mentions', until: null }],
  ['mute:clear', { targetId: 'c1' }],
  ['pong', { at: 1_700_000_000_000 }],
  ['ceilings:update', [{ ключ: 'символов в сообщении', уровень: 'все', значение: 4000 }]],
  ['capabilities:update', [{ key: 'стиль ника', level: 'все' }]],
  ['me:level', { user: ID, level: 'подписка', levelUntil: null }],
  ['me:ceilings', { ceilings: { 'символов в сообщении': 8000 } }],
  ['settings', { theme: 'ash' }],
  ['notice:new', { id: 'n1', title: 'Новость' }],
  ['notice:read', { id: 'n1' }],
  ['support:update', { kind: 'reply' }],
  ['admin:attention', { reports: 2, support: 0, alert: true, kind: 'report', itemId: 'r1' }],
  ['guild:update', { guildId: 'g1', name: 'Сервер', icon: null, ownerId: ID, level: null, boosts: 2, boostRevision: '3', header: null, emojiMax: 50 }],
  ['guild:banned', { guildId: 'g1', reason: '' }],
  ['guild:layout', { guildId: 'g1', categories: [{ id: 'k1', guildId: 'g1', name: 'Раздел', position: 0 }], channels: [channel] }],
  ['channel:create', { guildId: 'g1', channel }],
  ['channel:update', { channelId: 'c1', guildId: 'g1', name: 'общий', topic: null, pinned: true }],
  ['channel:perms', { guildId: 'g1', items: [{ channelId: 'c1', permissions: 1024 }] }],
  ['channel:perms', { guildId: 'g1', channelId: 'c1', permissions: 0 }],
  ['member:add', { guildId: 'g1', member }],
  ['member:add', { guildId: 'g1', member: { steamId64: ID, name: 'Алиса' } }],
  ['member:update', { guildId: 'g1', userId: ID, nickname: null, role: 'admin', look: null }],
  ['member:roles', { guildId: 'g1', changes: [{ userId: ID, roleIds: ['r1'] }] }],
  ['member:timeout', { guildId: 'g1', userId: ID, until: null }],
  ['member:voice-restriction', { guildId: 'g1', userId: ID, muted: true }],
  ['bans:changed', 'g1'],
  ['guild:order', { order: ['g1', 'g2'] }],
  ['guild:raid', { guildId: 'g1', by: 'Боб', byId: ID, until: null }],
  ['join-requests:changed', { guildId: 'g1', added: true }],
  ['join-request:decided', { guildId: 'g1', name: 'Сервер', status: 'approved', welcome: { rules: true } }],
  ['guilds:sync', {}],
  ['event:upsert', { event: { id: 'e1', guildId: 'g1', name: 'Встреча' } }],
  ['event:count', { guildId: 'g1', id: 'e1', n: 3 }],
  ['presence', { userId: ID, online: true, game: 'Шахматы' }],
  ['presence:snapshot', { users: [{ userId: ID, online: true }] }],
  ['friend:request', { from: { steamId64: ID, name: 'Алиса', avatar: null } }],
  ['friends:sync', { delta: { friends: [], remove: [{ id: ID, from: 'incoming' }], incomingTotal: 0, incomingTotalT: 5 } }],
  ['user:update', { userId: ID, name: 'Алиса', avatar: null, frame: null, badge: null, isAdmin: false }],
  ['profile:changed', ID],
  ['dm:left', { id: 'd1', userId: ID, createdBy: null }],
  ['dm:pins', { pins: [] }],
  ['voice:state', { channelId: 'v1', users: [{ id: ID, name: 'Алиса' }] }],
  ['voice:state', { channelId: 'v1', users: [], authority: { realm: UUID, revision: 4 } }],
  ['voice:activity', { states: { v1: [] }, ages: {}, channelGuild: { v1: 'g1' }, channelName: { v1: 'Голос' }, dmSnapshot: false }],
  ['voice:invite', { from: { id: ID, name: 'Алиса', avatar: null }, guildIcon: null, code: null, channelId: 'v1' }],
  ['voice:viewers', { channelId: 'v1', sharer: ID, epoch: 'e', revision: 2, viewers: {}, replace: true }],
  ['voice:kicked', { channelId: 'v1', channelName: null, reason: 'moved', session: null }],
  ['voice-refused', { channelId: 'v1', reason: 'full', limit: 5 }],
  ['screen-refused', { channelId: 'v1', reason: 'busy', users: [ID] }],
  ['voice:entry-ack', { ch: 'v1', r: UUID, custom: false }],
  ['call:ring', { channelId: 'd1', callId: 'k1', from: { id: ID, name: 'Алиса', avatar: null }, ringAt: 5 }],
  ['call:ring-held', { userId: null, channelId: 'd1', retryAfterMs: 3000 }],
  ['call:ring-missed', { channelId: 'd1', from: null }],
  ['call:drop', { channelId: 'd1', dm: true, minutes: 3 }],
];

describe('the frames the service sends', () => {
  it.each(FRAMES)('%s %j passes its schema', (type, d) => {
    const name = frameSchemaOf(type);
    const family = type.startsWith('event:') || type.startsWith('thread:');
    const result = bundle[name ?? '']?.safeParse(family ? { t: type, d } : d);
    expect(result?.error).toBeUndefined();
    expect(result?.success).toBe(true);
  });
});
