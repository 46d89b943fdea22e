// @vitest-environment jsdom
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadWireValidation } from '../../shared/wireValidation';
import { useSession } from '../../services/session/useSession';
import { installFrameHandlers, onEvent } from '../session/frames';
import { asideOf, resetFeeds } from './history';
import { send, resetOutbox } from './outboxSend';
import { useGuildEvents, засеять } from '../guilds/guildEvents';
import { stubVoice } from '../core/mediaStubForTests';
import { Feed } from './messageFeed';
import { attachmentListPreview, attachmentPreviewLabel } from '../../shared/attachments';
import { addPendingInteraction, usePrivateReplyStore } from './privateReplies';
import type { Message } from '../core/types';
import { app, initialAppState, setApp, useApp } from '../core/useApp';
import { useOverlayCardFeed } from '../../services/desktop/overlayCardFeed';

installFrameHandlers();

const ME = '76561198000000001';
const OTHER = '76561198000000002';
const U = '3f2504e0-4f89-41d3-9a0c-0305e82c3301';

let seq = 0;
function wire(extra: Partial<Message> & { channelId?: string } = {}) {
  seq += 1;
  return {
    id: `m${String(seq).padStart(6, '0')}`,
    channelId: 'c1',
    authorId: OTHER,
    authorName: 'Борис',
    content: `сообщение ${seq}`,
    createdAt: new Date(Date.UTC(2026, 0, 1, 0, 0, seq)).toISOString(),
    ...extra,
  };
}
const feed = (channelId = 'c1') => app().messages[channelId]?.toArray() ?? [];
const ids = (channelId = 'c1') => feed(channelId).map((message) => message.id);

beforeAll(async () => {
  await loadWireValidation();
});

beforeEach(() => {
  seq = 0;
  resetOutbox();
  resetFeeds();
  useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online' } });
  useApp.setState({ ...initialAppState(), messages: { c1: Feed.empty }, guilds: [{ id: 'g1', name: 'Сервер', icon: null, ownerId: OTHER }], channelGuild: { c1: 'g1' } });
  localStorage.clear();
});

describe('message frames', () => {
  it('a new message lands at the end of a held feed', () => {
    onEvent({ t: 'msg:new', d: { message: wire() } });
    expect(ids()).toEqual(['m000001']);
    expect(feed()[0]).toMatchObject({ reactions: [], mentions: [], attachments: [], edited: false, poll: null });
  });

  it.each([
    [8000, ['m000001']],
    [8001, []],
  ])('a new message of %i characters lands as %j', (length, expected) => {
    onEvent({ t: 'msg:new', d: { message: wire({ content: 'я'.repeat(length) }) } });
    expect(ids()).toEqual(expected);
  });

  it('the channel-to-guild map is replaced (and so saved again) only when a message names a new guild for its channel', () => {
    const known = app().channelGuild;
    onEvent({ t: 'msg:new', d: { message: wire(), guildId: 'g1' } });
    expect(app().channelGuild).toBe(known);
    onEvent({ t: 'msg:new', d: { message: wire({ channelId: 'c2' }), guildId: 'g1' } });
    expect(app().channelGuild).toEqual({ c1: 'g1', c2: 'g1' });
  });

  it('a bot’s public answer settles the call waiting for it, and only that one', () => {
    const bot = (interaction: string) => ({ app: U, ref: U, name: 'Погодник', via: { userId: ME, name: 'Алиса', interaction } });
    const other = '3f2504e0-4f89-41d3-9a0c-0305e82c3302';
    addPendingInteraction({ interactionId: U, accountId: ME, channelId: 'c1', name: 'Погодник' });
    addPendingInteraction({ interactionId: other, accountId: ME, channelId: 'c1', name: 'Погодник' });
    onEvent({ t: 'msg:new', d: { message: wire({ content: 'ответ', bot: bot(U) as Message['bot'] }) } });
    expect(usePrivateReplyStore.getState().ждут.map((item) => item.interactionId)).toEqual([other]);
  });

  it('an out-of-order message goes to its place in time, never past a pending row', () => {
    const first = wire();
    const second = wire();
    const third = wire();
    onEvent({ t: 'msg:new', d: { message: first } });
    onEvent({ t: 'msg:new', d: { message: third } });
    send({ content: 'мой черновик', channelId: 'c1' });
    onEvent({ t: 'msg:new', d: { message: second } });
    expect(ids().slice(0, 2)).toEqual(['m000001', 'm000003']);
    expect(ids()[2]).toMatch(/^pending-/);
    expect(ids()[3]).toBe('m000002');
  });

  it.each([
    ['as the service writes it', '2026-01-01T00:00:05.000Z', 'before'],
    ['with an offset', '2026-01-01T03:00:05+03:00', 'before'],
    ['without a fraction', '2026-01-01T00:00:05Z', 'before'],
    ['later, with an offset', '2026-01-01T03:00:15+03:00', 'after'],
  ])('a newer id whose time is earlier (%s) goes before the newest row by its time', (_, createdAt, place) => {
    const newest = wire({ createdAt: '2026-01-01T00:00:10.000Z' });
    const late = wire({ createdAt });
    onEvent({ t: 'msg:new', d: { message: newest } });
    onEvent({ t: 'msg:new', d: { message: late } });
    expect(ids()).toEqual(place === 'before' ? [late.id, newest.id] : [newest.id, late.id]);
  });

  it('an echo with the nonce replaces the pending row; a repeated frame does not duplicate', () => {
    const nonce = send({ content: 'привет', channelId: 'c1' }) as string;
    expect(feed()[0]).toMatchObject({ id: `pending-${nonce}`, pending: true });
    const echo = wire({ authorId: ME, content: 'привет' });
    onEvent({ t: 'msg:new', d: { message: echo, nonce } });
    onEvent({ t: 'msg:new', d: { message: echo, nonce } });
    expect(ids()).toEqual([echo.id]);
  });

  it('a message for a channel without a feed goes to the side cache, counts as unread and raises a toast', () => {
    onEvent({ t: 'msg:new', d: { message: wire({ channelId: 'c9' }), guildId: 'g1', channelName: 'флуд' } });
    expect(app().messages.c9).toBeUndefined();
    expect(asideOf('c9')).toHaveLength(1);
    expect(app().unread.c9).toBe(1);
    expect(app().toasts[0]).toMatchObject({ authorName: 'Борис', where: '#флуд · Сервер', target: { kind: 'guild', guildId: 'g1', channelId: 'c9' } });
  });

  it('a direct message that raises a toast reaches the game overlay\'s cards, a server message does not, and a deleted one leaves', () => {
    useOverlayCardFeed.setState({ cards: [], count: 0 });
    onEvent({ t: 'msg:new', d: { message: wire({ channelId: 'c9' }), guildId: 'g1', channelName: 'флуд' } });
    const direct = wire({ channelId: 'd1', content: 'зайдёшь в игру?' });
    onEvent({ t: 'msg:new', d: { message: direct } });
    expect(useOverlayCardFeed.getState().cards).toMatchObject([{ id: direct.id, kind: 'dm', channel: 'd1', author: 'Борис', authorId: OTHER, text: 'зайдёшь в игру?' }]);
    onEvent({ t: 'msg:delete', d: { channelId: 'd1', id: direct.id } });
    expect(useOverlayCardFeed.getState().cards).toEqual([]);
  });

  it('the toasts of one channel follow its server renamed between two of its messages', () => {
    onEvent({ t: 'msg:new', d: { message: wire({ channelId: 'c9', content: 'раз' }), guildId: 'g1', channelName: 'флуд' } });
    setApp((state) => ({ guilds: state.guilds.map((guild) => ({ ...guild, name: 'Клуб' })) }));
    onEvent({ t: 'msg:new', d: { message: wire({ channelId: 'c9', content: 'два' }), guildId: 'g1', channelName: 'флуд' } });
    expect(app().toasts.map((toast) => [toast.preview, toast.where])).toEqual([
      ['раз', '#флуд · Сервер'],
      ['два', '#флуд · Клуб'],
    ]);
  });

  it('a record that fails its schema is dropped whole', () => {
    onEvent({ t: 'msg:new', d: { message: { ...wire(), createdAt: 5 } } });
    onEvent({ t: 'msg:new', d: { message: { ...wire(), attachments: Array(21).fill({ url: 'x', thumbUrl: 'x', width: 1, height: 1 }) } } });
    expect(ids()).toEqual([]);
    expect(app().unread.c1).toBeUndefined();
  });

  it('the 501st message drops the oldest unless that history is being read', () => {
    setApp({ messages: { c1: Feed.of(Array.from({ length: 500 }, () => ({ ...wire(), attachments: [], reactions: [], replyTo: null }) as Message)) } });
    onEvent({ t: 'msg:new', d: { message: wire() } });
    expect(feed()).toHaveLength(500);
    expect(ids()[0]).toBe('m000002');
    expect(app().обрезкиЛенты.c1).toBe(1);
    setApp({ читаетИсторию: 'c1' });
    onEvent({ t: 'msg:new', d: { message: wire() } });
    expect(feed()).toHaveLength(501);
  });

  it('a message into a long feed copies only the newest chunk: the older ones are shared', () => {
    setApp({ читаетИсторию: 'c1' });
    for (let n = 0; n < 2000; n += 1) onEvent({ t: 'msg:new', d: { message: wire() } });
    const before = app().messages.c1;
    onEvent({ t: 'msg:new', d: { message: wire() } });
    const after = app().messages.c1;
    expect(after.length).toBe(2001);
    expect(after.chunks.filter((chunk, c) => chunk !== before.chunks[c])).toHaveLength(1);
  });

  it('an edit replaces the text and its reply quotes; a delete marks them deleted', () => {
    const original = wire();
    onEvent({ t: 'msg:new', d: { message: original } });
    onEvent({ t: 'msg:new', d: { message: wire({ replyTo: { id: original.id, authorName: 'Борис', content: original.content } }) } });
    onEvent({ t: 'msg:edit', d: { message: { ...original, content: 'исправлено', edited: true } } });
    expect(feed()[0]).toMatchObject({ content: 'исправлено', edited: true });
    expect(feed()[1].replyTo).toMatchObject({ content: 'исправлено' });
    onEvent({ t: 'msg:delete', d: { channelId: 'c1', id: original.id } });
    expect(ids()).toEqual(['m000002']);
    expect(feed()[0].replyTo).toMatchObject({ deleted: true });
    expect(app().deletedMessageIds.has(original.id)).toBe(true);
  });

  it('an edit gives a shown toast its new line, except one that stood for an 18+ channel', () => {
    const plain = wire({ channelId: 'c9' });
    const adult = wire({ channelId: 'c8' });
    onEvent({ t: 'msg:new', d: { message: plain, guildId: 'g1', channelName: 'флуд' } });
    onEvent({ t: 'msg:new', d: { message: adult, guildId: 'g1', channelName: 'взрослый', nsfw: true } });
    const attachment = { url: '/uploads/0123456789abcdef0123456789abcdef.f.ogg', thumbUrl: '', width: 1, height: 1, voice: true };
    onEvent({ t: 'msg:edit', d: { message: { ...plain, content: '', attachments: [attachment], edited: true } } });
    onEvent({ t: 'msg:edit', d: { message: { ...adult, content: 'откровенно', edited: true } } });
    const preview = (id: string) => app().toasts.find((toast) => toast.id === id)?.preview;
    expect(preview(plain.id)).toBe(attachmentPreviewLabel(attachmentListPreview([attachment])));
    expect(preview(plain.id)).not.toBe('');
    expect(preview(adult.id)).toBe('Сообщение в канале 18+');
    onEvent({ t: 'msg:edit', d: { message: { ...plain, content: '**исправлено**', edited: true } } });
    expect(preview(plain.id)).toBe('исправлено');
  });

  it('message toasts of one author and place merge when their lines read the same', () => {
    for (const content of ['**привет**', 'привет', 'пока', 'пока']) onEvent({ t: 'msg:new', d: { message: wire({ content }), guildId: 'g1' } });
    onEvent({ t: 'msg:new', d: { message: wire({ content: 'пока', channelId: 'c2' }), guildId: 'g1' } });
    expect(app().toasts.map((toast) => [toast.preview, toast.повторов, toast.where])).toEqual([
      ['привет', 2, '#канал · Сервер'],
      ['пока', 2, '#канал · Сервер'],
      ['пока', 1, '#канал · Сервер'],
    ]);
    expect(app().toasts[0].id).toBe('m000001');
  });

  it('a partial bulk delete says what it skipped', () => {
    onEvent({ t: 'msg:new', d: { message: wire() } });
    onEvent({ t: 'msg:bulk-delete', d: { channelId: 'c1', ids: ['m000001', 'x'], удалено: 1, пропущены: 1 } });
    expect(ids()).toEqual([]);
    expect(app().toasts.at(-1)).toMatchObject({ id: 'bulk-delete-partial', preview: 'Удалено 1, пропущено 1 — на них не хватило прав или они уже удалены.' });
  });

  it('edits and deletes for unknown channels change nothing', () => {
    const before = app().messages;
    onEvent({ t: 'msg:edit', d: { message: wire({ channelId: 'nope' }) } });
    onEvent({ t: 'msg:delete', d: { channelId: 'nope', id: 'm1' } });
    expect(app().messages).toEqual(before);
  });
});

describe('reactions and read state', () => {
  it('takes a newer reaction revision and ignores an older one that arrives late', () => {
    onEvent({ t: 'msg:new', d: { message: wire() } });
    onEvent({ t: 'react:update', d: { channelId: 'c1', messageId: 'm000001', rev: '5', reactions: [{ emoji: '👍', count: 3 }], mine: ['👍'] } });
    onEvent({ t: 'react:update', d: { channelId: 'c1', messageId: 'm000001', rev: '4', reactions: [{ emoji: '👍', count: 1 }], mine: [] } });
    expect(feed()[0]).toMatchObject({ reactionRevision: '5', reactions: [{ emoji: '👍', count: 3, mine: true }] });
  });

  it('a reaction frame with gone is a delete', () => {
    onEvent({ t: 'msg:new', d: { message: wire() } });
    onEvent({ t: 'react:update', d: { channelId: 'c1', messageId: 'm000001', gone: true } });
    expect(ids()).toEqual([]);
  });

  it.each([
    ['another device', undefined, null],
    ['this tab', 'own', '2026-01-01T00:00:00.000Z'],
  ])('a read frame from %s clears the count; the unread line stays only for this tab', async (_who, tab, line) => {
    const { TAB_ID } = await import('../core/tabId');
    setApp({ unread: { c1: 3 }, mentioned: { c1: true }, readMarks: { c1: '2026-01-01T00:00:00.000Z' } });
    onEvent({ t: 'read', d: { channelId: 'c1', at: '2026-02-01T00:00:00.000Z', ...(tab ? { tab: TAB_ID } : {}) } });
    expect(app().unread.c1).toBe(0);
    expect(app().mentioned.c1).toBeUndefined();
    expect(app().readMarks.c1).toBe(line);
    expect(app().lastRead.c1).toBe('2026-02-01T00:00:00.000Z');
  });

  it('typing lists the person until their message arrives', () => {
    onEvent({ t: 'typing', d: { channelId: 'c1', user: { id: OTHER, name: 'Борис' } } });
    expect(app().typing.c1).toEqual([expect.objectContaining({ id: OTHER, name: 'Борис' })]);
    onEvent({ t: 'msg:new', d: { message: wire() } });
    expect(app().typing.c1).toEqual([]);
  });

  it('the message of a typing person lands and takes them off the list in one store update', () => {
    onEvent({ t: 'typing', d: { channelId: 'c1', user: { id: OTHER, name: 'Борис' } } });
    const states: unknown[] = [];
    const stop = useApp.subscribe((state) => states.push(state));
    onEvent({ t: 'msg:new', d: { message: wire() } });
    stop();
    expect(states).toEqual([app()]);
    expect([app().typing.c1, ids()]).toEqual([[], ['m000001']]);
  });

  it('pins and polls follow their frames', () => {
    onEvent({ t: 'msg:new', d: { message: wire({ kind: 'poll', poll: { question: 'Q', options: [{ text: 'a', votes: 0 }], multi: false, closesAt: null, total: 0, mine: [0] } }) } });
    onEvent({ t: 'pins:update', d: { channelId: 'c1', ids: ['m000001'] } });
    onEvent({ t: 'poll:update', d: { channelId: 'c1', messageId: 'm000001', poll: { question: 'Q', options: [{ text: 'a', votes: 7 }], multi: false, total: 7 } } });
    expect(app().pins.c1).toEqual(['m000001']);
    expect(feed()[0].poll).toMatchObject({ options: [{ votes: 7 }], closesAt: null, mine: [0] });
  });

  it.each([
    ['poll:update', { channelId: 'c1', messageId: 'm000001', poll: { question: 'Q', options: 'a', multi: false, total: 1 } }],
    ['poll:update', { channelId: 'c1', messageId: 'm000001', poll: { question: 'Q', options: [{ text: 'a', votes: 'много' }], multi: false, total: 1 } }],
    ['poll:update', { channelId: 'c1', messageId: 'm000001', poll: { options: [], multi: false, total: 0 } }],
    ['poll:mine', { messageId: 'm000001', mine: ['0'] }],
    ['poll:mine', { messageId: 'm000001', mine: [-1] }],
  ])('a malformed %s leaves the poll as it was', (t, d) => {
    const poll = { question: 'Q', options: [{ text: 'a', votes: 0 }], multi: false, closesAt: null, total: 0, mine: [0] };
    onEvent({ t: 'msg:new', d: { message: wire({ kind: 'poll', poll }) } });
    onEvent({ t, d });
    expect(feed()[0].poll).toEqual(poll);
  });

  it('a vote of the user moves to every copy of the poll', () => {
    onEvent({ t: 'msg:new', d: { message: wire({ kind: 'poll', poll: { question: 'Q', options: [{ text: 'a', votes: 0 }, { text: 'b', votes: 0 }], multi: true, closesAt: null, total: 0 } }) } });
    onEvent({ t: 'poll:mine', d: { messageId: 'm000001', mine: [0, 1] } });
    expect(feed()[0].poll?.mine).toEqual([0, 1]);
  });
});

describe('refusals and link frames', () => {
  it('a link preview lands on the message; a malformed one or one with a malformed digest leaves it as it was', () => {
    onEvent({ t: 'msg:new', d: { message: wire() } });
    const preview = { url: 'https://example.com/a', title: 'Страница' };
    for (const bad of [{ preview: { url: 'https://example.com/a' } }, { preview, sourceDigest: 'не хэш' }, { preview: { ...preview, title: 7 } }]) {
      onEvent({ t: 'msg:preview', d: { channelId: 'c1', messageId: 'm000001', ...bad } });
    }
    expect(feed()[0].preview).toBeNull();
    onEvent({ t: 'msg:preview', d: { channelId: 'c1', messageId: 'm000001', preview: { ...preview, extra: 'x' } } });
    expect(feed()[0].preview).toEqual(preview);
  });

  it.each([
    [{ reason: 'slowmode', channelId: 'c1', retryAfterMs: 1500 }, 'slowmode-c1', 'В этом канале можно писать реже. Ещё 2 с.'],
    [{ reason: 'too-fast', retryAfterMs: 200 }, 'too-fast', 'Вы отправляете сообщения слишком часто. Ещё 1 с.'],
    [{ reason: 'empty' }, 'send-empty', 'В этом сообщении нет ни текста, ни вложения.'],
    [{ reason: 'fanout', places: 3, retryAfterMs: 60_000 }, 'send-fanout', 'Одно и то же сообщение ушло в 3 разных чата подряд. Тот же текст сюда можно будет через 1 мин — или напишите своими словами прямо сейчас.'],
    [{ reason: 'fanout', places: 0 }, 'send-fanout', 'Одно и то же сообщение ушло во много разных мест подряд. Тот же текст сюда можно будет позже — или напишите своими словами прямо сейчас.'],
    [{ reason: 'forward-many', places: 2, всего: true }, 'send-forward-many', 'Ваши пересылки ушли уже в 2 разных места за последние минуты. Продолжить можно позже.'],
    [{ reason: 'unverified', level: 'settled' }, 'send-unverified', 'Владелец сервера просит освоиться перед первым сообщением. Можно будет позже.'],
    [{ reason: 'unverified', level: 'age', retryAfterMs: 90_000 }, 'send-unverified', 'На этом сервере пишут только аккаунты постарше. Ваш сможет через 2 мин.'],
    [{ reason: 'mystery' }, 'send-refused', 'Сообщение не удалось доставить.'],
  ])('send-refused %o raises its toast', (d, id, preview) => {
    onEvent({ t: 'send-refused', d });
    expect(app().toasts.at(-1)).toMatchObject({ id, preview });
  });

  it('a refusal with a nonce fails the row with the final words', () => {
    const nonce = send({ content: 'пишу', channelId: 'c1' }) as string;
    onEvent({ t: 'send-refused', d: { channelId: 'c1', nonce, reason: 'i-blocked' } });
    expect(feed()[0]).toMatchObject({
      pending: false,
      failed: true,
      finalFail: 'Вы заблокировали этого человека. Снимите блокировку в настройках, чтобы написать.',
    });
  });

  it('a rate frame toasts unless the dropped type is a quiet one', () => {
    onEvent({ t: 'rate', d: { retryAfterMs: 100, dropped: 'typing' } });
    expect(app().toasts).toHaveLength(0);
    onEvent({ t: 'rate', d: { retryAfterMs: 2100, dropped: 'msg:send' } });
    expect(app().toasts[0]).toMatchObject({ id: 'rate-limited', preview: 'Подождите 3 с и попробуйте снова.' });
  });

  it('identical toasts merge with a repeat count', () => {
    onEvent({ t: 'mod:log', d: { text: 'Бан' } });
    onEvent({ t: 'mod:log', d: { text: 'Бан' } });
    expect(app().toasts).toEqual([expect.objectContaining({ id: 'mod-Бан', повторов: 2 })]);
  });

  it('pong sets the round trip; unknown and malformed frames are ignored', () => {
    onEvent({ t: 'pong', d: { at: Date.now() - 40 } });
    expect(app().wsPing).toBeGreaterThanOrEqual(40);
    const before = useApp.getState();
    onEvent({ t: 'nothing:here', d: {} });
    onEvent({ t: 'msg:new', d: null });
    onEvent({ t: 'typing', d: { channelId: 'c1' } });
    expect(useApp.getState()).toBe(before);
  });
});

describe('voice frames', () => {
  const users = [{ id: OTHER, name: 'Борис', muted: true }];

  it('a full roster then a partial one change the flags', () => {
    onEvent({ t: 'voice:state', d: { channelId: 'v1', users } });
    onEvent({ t: 'voice:state', d: { channelId: 'v1', upd: [{ id: OTHER, muted: false, sharing: true }] } });
    expect(app().voiceStates.v1).toEqual([expect.objectContaining({ id: OTHER, muted: false, sharing: true, cam: false })]);
    expect(app().liveMediaVersion).toBe(1);
  });

  it('an authoritative roster adopts the realm; an older or equal revision and later unstamped frames are ignored', () => {
    onEvent({ t: 'voice:state', d: { channelId: 'v1', users, authority: { realm: U, revision: 5 } } });
    expect(app()).toMatchObject({ voiceProjectionRealm: U, voiceStateCuts: { v1: 5 } });
    onEvent({ t: 'voice:state', d: { channelId: 'v1', users: [], authority: { realm: U, revision: 5 } } });
    onEvent({ t: 'voice:state', d: { channelId: 'v1', users: [] } });
    expect(app().voiceStates.v1).toHaveLength(1);
    onEvent({ t: 'voice:state', d: { channelId: 'v1', users: [], authority: { realm: U, revision: 6 } } });
    expect(app().voiceStates.v1).toEqual([]);
  });

  it('a refused voice entry says the room is full', () => {
    setApp({ voiceNames: { v1: 'Лобби' } });
    onEvent({ t: 'voice-refused', d: { channelId: 'v1', reason: 'full', limit: 5 } });
    expect(app().toasts[0]).toMatchObject({ authorName: 'Канал заполнен', preview: 'В «Лобби» уже 5 из 5 — подождите, пока кто-нибудь выйдет.' });
  });
});

describe('guild frames', () => {
  const guild = {
    id: 'g1',
    name: 'Сервер',
    icon: null,
    ownerId: OTHER,
    categories: [],
    channels: [{ id: 'c1', guildId: 'g1', type: 'text' as const, name: 'общий', position: 0, topic: null }],
    members: [],
    channelPerms: { c1: 1024 },
  };

  it('a new channel joins the open guild; a deleted one leaves it and its feed', () => {
    setApp({ guild, currentGuildId: 'g1', currentChannelId: 'c1', view: 'guild' });
    onEvent({ t: 'channel:create', d: { guildId: 'g1', channel: { id: 'v1', guildId: 'g1', type: 'voice', name: 'Голос', position: 1 } } });
    expect(app().guild?.channels.map((channel) => channel.id)).toEqual(['c1', 'v1']);
    expect(app().voiceNames.v1).toBe('Голос');
    onEvent({ t: 'channel:delete', d: { channelId: 'c1' } });
    expect(app().messages.c1).toBeUndefined();
    expect(app().guild?.channels.map((channel) => channel.id)).toEqual(['v1']);
  });

  it('losing the view permission purges the channel', () => {
    setApp({ guild, currentGuildId: 'g1', currentChannelId: 'c1', view: 'guild', unread: { c1: 2 } });
    onEvent({ t: 'channel:perms', d: { guildId: 'g1', channelId: 'c1', permissions: 0 } });
    expect(app().messages.c1).toBeUndefined();
    expect(app().unread.c1).toBeUndefined();
    onEvent({ t: 'msg:new', d: { message: wire() } });
    expect(app().unread.c1).toBeUndefined();
  });

  it.each([
    ['guild:kicked', { guildId: 'g1', reason: '' }, 'Вас удалили с сервера «Сервер»'],
    ['guild:banned', { guildId: 'g1' }, 'Вернуться по приглашению не получится.'],
    ['guild:delete', { guildId: 'g1' }, 'Сервер «Сервер» удалён'],
  ])('%s removes the guild with its toast', (t, d, preview) => {
    setApp({ guild, currentGuildId: 'g1', view: 'guild' });
    onEvent({ t, d });
    expect(app().guilds).toEqual([]);
    expect(app()).toMatchObject({ guild: null, view: 'home' });
    expect(app().toasts[0].preview).toBe(preview);
  });

  it('a level change puts role styles in force and brings the stored choice back', () => {
    const reply = { current: () => true, lifetime: {}, send: () => true };
    const role = { id: 'r1', guildId: 'g1', name: 'VIP', color: '#aabbcc', position: 1, permissions: 0, style: 'голограмма' };
    setApp({ guild: { ...guild, level: 'буст 2', roles: [role] } as never, currentGuildId: 'g1' });
    onEvent({ t: 'guild:update', d: { guildId: 'g1', level: 'без буста' } }, reply);
    expect(app().guild?.roles?.[0]).toMatchObject({ style: 'одноцветный', styleSaved: 'голограмма' });
    onEvent({ t: 'guild:update', d: { guildId: 'g1', level: 'буст 2' } }, reply);
    expect(app().guild?.roles?.[0]).toMatchObject({ style: 'голограмма' });
    expect(app().guild?.roles?.[0].styleSaved).toBeUndefined();
  });

  it('member frames change the open guild only', () => {
    setApp({ guild });
    onEvent({ t: 'member:add', d: { guildId: 'g1', member: { steamId64: OTHER, name: 'Борис' } } });
    onEvent({ t: 'member:add', d: { guildId: 'g2', member: { steamId64: ME, name: 'Алиса' } } });
    onEvent({ t: 'member:voice-restriction', d: { guildId: 'g1', userId: OTHER, muted: true } });
    expect(app().guild?.members).toEqual([{ steamId64: OTHER, name: 'Борис', avatar: null, nickname: null }]);
    expect(app().guild?.memberCount).toBe(1);
    expect(app().voiceRestrictions[OTHER]).toEqual({ muted: true, deafened: false });
  });

  it('a guild event reminder arriving twice shows one toast', () => {
    засеять('g1', []);
    const event = { id: 'e1', guildId: 'g1', name: 'Игра', startsAt: '2026-05-01T18:00:00Z', status: 'scheduled', revision: 1, occurrence: 1 };
    onEvent({ t: 'event:remind', d: { event, phase: 'soon' } });
    onEvent({ t: 'event:remind', d: { event, phase: 'soon' } });
    expect(app().toasts).toEqual([expect.objectContaining({ preview: 'Игра · через 15 минут · Голосовой канал', повторов: 1 })]);
    expect(useGuildEvents.getState().сервера.g1.events).toHaveLength(1);
    onEvent({ t: 'event:upsert', d: { event: { ...event, revision: 0, name: 'старое' } } });
    expect(useGuildEvents.getState().сервера.g1.events[0].name).toBe('Игра');
  });
});

describe('people frames', () => {
  it('an offline presence clears the person\'s activity', () => {
    onEvent({ t: 'presence', d: { userId: OTHER, online: true, game: 'Дота' } });
    expect(app().activity[OTHER]).toMatchObject({ game: 'Дота', idle: false });
    onEvent({ t: 'presence:check', d: { offline: [OTHER] } });
    expect(app().presence[OTHER]).toBe(false);
    expect(app().activity[OTHER]).toBeUndefined();
  });

  it('a friend delta moves people between the lists', () => {
    setApp({ incoming: [{ steamId64: OTHER, name: 'Борис' }], incomingTotal: 1 });
    onEvent({ t: 'friends:sync', d: { delta: { friends: [{ steamId64: OTHER, name: 'Борис' }], remove: [{ id: OTHER, from: 'incoming' }] } } });
    expect(app().friends).toEqual([{ steamId64: OTHER, name: 'Борис' }]);
    expect(app().incoming).toEqual([]);
    expect(app().incomingTotal).toBe(0);
  });

  it('a gone direct conversation closes when open', () => {
    setApp({ dms: [{ id: 'd1', type: 'dm', name: null, icon: null, members: [] }], currentDmId: 'd1', view: 'dm' });
    onEvent({ t: 'dm:gone', d: { id: 'd1' } });
    expect(app()).toMatchObject({ dms: [], currentDmId: null, view: 'home' });
  });
});

describe('a new message in the desktop shell', () => {
  it.each([
    { name: 'out of sight', focused: false, onScreen: false, shown: ['toast-show', 'taskbar-flash'] },
    { name: 'in the open channel of a focused window', focused: true, onScreen: true, shown: [] },
  ])('$name: $shown', async ({ focused, onScreen, shown }) => {
    const { installFakeShell } = await import('../../services/bridge/fakeShellForTests');
    const shell = installFakeShell();
    const agent = vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (X11; Linux x86_64) Chrome/102.0');
    const focus = vi.spyOn(document, 'hasFocus').mockReturnValue(focused);
    try {
      if (onScreen) setApp({ view: 'guild', currentGuildId: 'g1', currentChannelId: 'c1' });
      onEvent({ t: 'msg:new', d: { message: wire() } });
      expect(shell.emitted.map((entry) => entry.event)).toEqual(shown);
    } finally {
      agent.mockRestore();
      focus.mockRestore();
      shell.remove();
    }
  });
});

describe('resume of the channel on screen', () => {
  it('a reconnect reports the viewed channel with a cursor 2000 back; the delta applies and a stale answer reloads', async () => {
    const { setGatewayConnection } = await import('../core/connection');
    const { noteCursor, afterConnect, курсор } = await import('./resume');
    const sent: { t: string; d?: unknown }[] = [];
    setGatewayConnection({ send: (frame) => (sent.push(frame), true), отозвать: () => 0, isQueued: () => false, поколение: () => 1, close: () => undefined });
    const hasFocus = document.hasFocus;
    document.hasFocus = () => true;
    try {
      onEvent({ t: 'msg:new', d: { message: wire() } });
      setApp({ view: 'guild', currentGuildId: 'g1', currentChannelId: 'c1', wsUp: true, подписаноВ: { c1: Date.now() } });
      noteCursor('c1', '5000-7', true);
      noteCursor('c1', '4000-9', false);
      expect(курсор('c1')).toBe('5000-7');
      afterConnect();
      expect(sent.at(-1)).toEqual({ t: 'presence:viewing', d: { channelId: 'c1', guildId: 'g1', since: '3000-0' } });
      onEvent({ t: 'resume:delta', d: { channelId: 'c1', rev: '5100-0', pinIds: ['m000001'], reactions: [{ messageId: 'm000001', rev: '9', reactions: [{ emoji: '🔥', count: 1 }], mine: [] }] } });
      expect(app().pins.c1).toEqual(['m000001']);
      expect(feed()[0].reactions).toEqual([{ emoji: '🔥', count: 1, mine: false }]);
      expect(курсор('c1')).toBe('5100-0');
      onEvent({ t: 'resume:delta', d: { channelId: 'c1', rev: '9999-0', pinIds: [] } });
      expect(app().pins.c1).toEqual(['m000001']);
    } finally {
      document.hasFocus = hasFocus;
      setGatewayConnection(null);
    }
  });
});

describe('older ring protocol and other frames', () => {
  const from = { id: OTHER, name: 'Борис', avatar: null };
  beforeEach(() => {
    stubVoice({ channelId: 'd9', connected: true });
    // A ring counts only from a conversation that holds both the user and the caller.
    const person = (steamId64: string) => ({ steamId64, name: steamId64, avatar: null });
    useApp.setState({ dms: [{ id: 'd1', type: 'dm', members: [person(ME), person(OTHER)] }] as never });
  });

  it('a ring after its cancel with the same ring time shows nothing; a newer ring shows', () => {
    onEvent({ t: 'call:ring-cancel', d: { channelId: 'd1', ringAt: 1000 } });
    onEvent({ t: 'call:ring', d: { channelId: 'd1', callId: 'x', from, ringAt: 1000 } });
    expect(app().incomingCall).toBeNull();
    onEvent({ t: 'call:ring', d: { channelId: 'd1', callId: 'y', from, ringAt: Date.now() } });
    expect(app().incomingCall).toMatchObject({ channelId: 'd1', callId: 'y' });
    onEvent({ t: 'call:ring-cancel', d: { channelId: 'd1' } });
    expect(app().incomingCall).toBeNull();
  });

  it.each([
    ['call:drop', { channelId: 'd9', dm: true, minutes: 5, session: 's1' }, () => app().ephemeral.d9?.text, 'Вы оставались в звонке одни больше 5 минут, поэтому мы его завершили.'],
    ['call:declined', { channelId: 'd1' }, () => app().ephemeral.d1?.text, 'Звонок отклонён.'],
    ['join-request:decided', { guildId: 'g1', name: 'Клуб', status: 'rejected', reason: 'мест нет' }, () => app().toasts[0]?.preview, 'Заявку отклонили: мест нет'],
    ['call:ring-blocked', {}, () => app().toasts[0]?.preview, 'Звонок не доставлен — собеседник недоступен для вызовов.'],
  ])('%s', (t, d, read, expected) => {
    onEvent({ t, d });
    expect(read()).toBe(expected);
  });
});

describe('typing', () => {
  it.each([
    [['Аня'], 'Аня печатает…'],
    [['Аня', 'Борис'], 'Аня и Борис печатают…'],
    [['Аня', 'Борис', 'Вера'], 'Аня, Борис и Вера печатают…'],
    [['Аня', 'Борис', 'Вера', 'Глеб'], 'Несколько человек печатают…'],
  ])('%o reads "%s"', async (list, text) => {
    const { typingText } = await import('./typing');
    expect(typingText(list.map((name) => ({ name })))).toBe(text);
  });
});
