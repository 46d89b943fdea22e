// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import type { Message } from '../../../store';
import { editableMessage, mayEdit } from '../composer/editing';
import { underPointer, withPointerEntries } from './pointerEntries';
import { DM_RIGHTS } from './rights';
import { replyFallback } from './replyFallback';
import { buildMsgActions, можноОтметить, type MsgHandlers } from './msgActions';
import { reactionLabel } from './ReactionChips';
import { swipeAxis, swipeOffset, swipeReplies } from './swipe';
import { callDuration, systemLine } from './systemText';
import { authorLook } from './useAuthor';
import type { Member } from '../../../shared/wire/people';
import { useApp } from '../../../store/core/useApp';
import { rowHandlers } from './rowHandlers';

const message = (extra: Partial<Message> = {}): Message => ({
  id: '100',
  channelId: 'c',
  authorId: 'a',
  authorName: 'Аня',
  content: 'привет',
  createdAt: '2026-12-10T12:00:00.000Z',
  attachments: [],
  reactions: [],
  replyTo: null,
  ...extra,
});

const handlers = (): MsgHandlers => ({
  react: vi.fn(),
  showReactions: vi.fn(),
  edit: vi.fn(),
  reply: vi.fn(),
  forward: vi.fn(),
  thread: null,
  copyText: vi.fn(),
  copyLink: vi.fn(),
  pin: vi.fn(),
  closePoll: vi.fn(),
  report: vi.fn(),
  select: vi.fn(),
  clearEmojiReactions: vi.fn(),
  clearReactions: vi.fn(),
  del: vi.fn(),
});

const labels = (items: { label: string }[]) => items.map((item) => item.label);

describe('the message menu', () => {
  it('an own message in a guild with moderation offers everything but a report, in order', () => {
    const items = buildMsgActions(message({ reactions: [{ emoji: '👍', count: 2 }] }), true, true, handlers(), false);
    expect(labels(items)).toEqual([
      'Добавить реакцию',
      'Показать реакции',
      'Редактировать',
      'Ответить',
      'Переслать',
      'Скопировать текст',
      'Скопировать ссылку на сообщение',
      'Закрепить',
      'Выбрать',
      'Удалить реакции',
      'Удалить все реакции',
      'Удалить',
    ]);
    expect(items.find((item) => item.label === 'Удалить реакции')?.submenu?.map((item) => item.label)).toEqual(['👍 2']);
    expect(items.find((item) => item.label === 'Удалить')).toMatchObject({ danger: true, sep: false });
  });

  it.each([
    ['a poll offers no forwarding', message({ poll: { question: 'q', options: [], total: 0, closesAt: null } as unknown as Message['poll'] }), false, 'Переслать', false],
    ['the author never sees a report', message(), true, 'Пожаловаться', false],
    ['someone else’s message can be reported', message(), false, 'Пожаловаться', true],
    ['a system message cannot be reported', message({ kind: 'member:join' }), false, 'Пожаловаться', false],
    ['a system message cannot be pinned', message({ kind: 'member:join' }), true, 'Закрепить', false],
    ['a system message has no link to copy', message({ kind: 'member:join' }), true, 'Скопировать ссылку на сообщение', false],
    ['a system message cannot be selected', message({ kind: 'member:join' }), true, 'Выбрать', false],
  ])('%s', (_, shown, mine, label, present) => {
    expect(labels(buildMsgActions(shown, mine, true, handlers(), false)).includes(label)).toBe(present);
  });

  it('a direct conversation offers pinning but never reaction removal', () => {
    const items = labels(buildMsgActions(message({ reactions: [{ emoji: '👍', count: 1 }] }), false, false, handlers(), false, true, false));
    expect(items).toContain('Закрепить');
    expect(items).not.toContain('Удалить реакции');
    expect(items).not.toContain('Удалить');
  });

  it('a pinned message offers unpinning, and "Удалить" runs the delete handler', () => {
    const all = handlers();
    const items = buildMsgActions(message(), true, false, all, true, true);
    expect(labels(items)).toContain('Открепить');
    items.find((item) => item.label === 'Удалить')?.onClick?.();
    expect(all.del).toHaveBeenCalledOnce();
  });

  it('only confirmed, non-system messages of the user or of a manager can be selected', () => {
    expect(можноОтметить(message(), true, false)).toBe(true);
    expect(можноОтметить(message(), false, false)).toBe(false);
    expect(можноОтметить(message({ id: 'pending-1' }), true, true)).toBe(false);
    expect(можноОтметить(message({ kind: 'call:start' }), true, true)).toBe(false);
  });
});

describe('system lines', () => {
  const text = (kind: string, content = '', extra: { mine?: boolean; missedByMe?: boolean } = {}) =>
    systemLine({ kind, content, authorName: 'Аня', mine: false, missedByMe: false, ...extra })
      .pieces.map((piece) => ('text' in piece ? piece.text : 'bold' in piece ? piece.bold : piece.author))
      .join('');
  it.each([
    ['call:start', '', {}, 'Аня начал(а) звонок'],
    ['call:missed', '', { mine: true }, 'Звонок без ответа'],
    ['call:missed', '', {}, 'Пропущенный звонок'],
    ['call:end', '125', {}, 'Звонок завершён · 2 мин 5 сек'],
    ['call:end', '59', { missedByMe: true }, 'Пропущенный звонок · 59 сек'],
    ['member:join', '', {}, 'Аня теперь на сервере'],
    ['member:leave', '', {}, 'Аня больше не на сервере'],
    ['member:kick', '', {}, 'Аня удалён(а) с сервера'],
    ['boost:2', 'Уровень 2', {}, 'Сервер вышел на Уровень 2 — открытое досталось всем'],
    ['group:add', 'Борис\nВера', {}, 'Аня добавил(а) Борис и Вера'],
    ['group:kick', 'Борис\nВера\nГлеб\nДина\nЕгор', {}, 'Аня удалил(а) Борис, Вера, Глеб и ещё 2 человека из группы'],
    ['group:rename', '', {}, 'Аня переименовал(а) группу в без названия'],
    ['group:owner', '', {}, 'Группой владеет никто'],
  ])('%s %j', (kind, content, extra, line) => expect(text(kind, content, extra)).toBe(line));

  it.each([
    [45, '45 сек'],
    [120, '2 мин'],
    [3725, '1 ч 2 мин'],
  ])('a call of %i s lasts %s', (seconds, words) => expect(callDuration(seconds)).toBe(words));
});

describe('reaction chips', () => {
  it.each([
    [{ emoji: '👍', count: 1 }, ['Аня'], 'Аня отреагировал(а) 👍'],
    [{ emoji: '👍', count: 5 }, ['Аня', 'Борис'], 'Аня, Борис и ещё 3 отреагировали 👍'],
    [{ emoji: '<:party:12345678>', count: 4 }, [], '4 человек отреагировали party'],
  ])('%j', (reaction, names, label) => expect(reactionLabel(reaction, names)).toBe(label));
});

describe('swipe to reply', () => {
  it('follows the finger, arms at 50 px and takes a quick 40 px flick', () => {
    expect([swipeOffset(25), swipeOffset(50), swipeOffset(100)]).toEqual([12, 24, 30]);
    expect(swipeReplies(40, 50)).toBe(true);
    expect(swipeReplies(40, 200)).toBe(false);
    expect(swipeReplies(50, 1000)).toBe(true);
    expect([swipeAxis(-5, 0), swipeAxis(-20, 5), swipeAxis(-10, 10), swipeAxis(20, 0)]).toEqual([null, 'reply', 'drop', 'drop']);
  });
});

describe('which messages may be edited in place', () => {
  const voice = { url: '/uploads/0123456789abcdef0123456789abcdef.f.ogg', thumbUrl: '', width: 1, height: 1, voice: true };
  it.each([
    ['an own text', {}, true, true],
    ['someone else’s text', {}, false, false],
    ['a pending send', { id: 'pending-n1', pending: true }, true, false],
    ['a poll', { poll: { question: 'Когда?', options: [], multi: false, closesAt: null, total: 0 } }, true, false],
    ['a system line', { kind: 'member:join' }, true, false],
    ['a forward with its first author', { forwardedFrom: 'Борис' }, true, false],
    ['a forward whose first author is unnamed', { forwardedFrom: '' }, true, true],
    ['a voice note', { attachments: [voice] }, true, false],
  ] as const)('%s: %s', (_, extra, mine, expected) => {
    expect(editableMessage(message(extra as Partial<Message>), mine)).toBe(expected);
    expect(mayEdit(message(extra as Partial<Message>), mine ? 'a' : 'b')).toBe(expected);
  });

  it('an archived thread takes editing away', () => {
    expect(editableMessage(message(), true, true)).toBe(false);
  });
});

describe('what a right click adds before the actions', () => {
  const actions = [{ label: 'Ответить', onClick: vi.fn() }, { label: 'Переслать', onClick: vi.fn() }];
  it.each([
    ['nothing under the pointer', { selected: null, link: null }, ['Ответить', 'Переслать'], [undefined, undefined]],
    ['a selection', { selected: 'текст', link: null }, ['Копировать', 'Ответить', 'Переслать'], [undefined, true, undefined]],
    ['a link', { selected: null, link: 'https://example.com/' }, ['Открыть ссылку', 'Скопировать ссылку', 'Ответить', 'Переслать'], [false, undefined, true, undefined]],
    ['both', { selected: 'текст', link: 'https://example.com/' }, ['Копировать', 'Открыть ссылку', 'Скопировать ссылку', 'Ответить', 'Переслать'], [undefined, true, undefined, true, undefined]],
    [
      'a picture in a link',
      { selected: null, link: 'https://example.com/', image: { address: 'https://elsewhere.test/cat.png', name: 'cat.png' } },
      ['Открыть картинку', 'Копировать адрес картинки', 'Открыть ссылку', 'Скопировать ссылку', 'Ответить', 'Переслать'],
      [undefined, undefined, true, undefined, true, undefined],
    ],
  ])('%s', (_, under, expected, seps) => {
    const items = withPointerEntries(under, actions, { copy: vi.fn(), open: vi.fn() });
    expect(labels(items)).toEqual(expected);
    expect(items.map((item) => item.sep)).toEqual(seps);
  });

  it('the entries copy the selection and open or copy the link they were made for', () => {
    const act = { copy: vi.fn(), open: vi.fn() };
    const items = withPointerEntries({ selected: 'текст', link: 'https://example.com/' }, actions, act);
    for (const item of items.slice(0, 3)) item.onClick?.();
    expect(act.copy.mock.calls).toEqual([['текст'], ['https://example.com/']]);
    expect(act.open).toHaveBeenCalledWith('https://example.com/');
  });

  it('a picture under the pointer: an outside one is opened or its address copied, one of ours is saved', () => {
    const row = document.createElement('div');
    row.className = 'msg';
    row.innerHTML = `<img src="https://elsewhere.test/cat.png"><img src="/m/${'ab'.repeat(16)}.webp?thumb" data-address="/m/${'ab'.repeat(16)}.webp" data-name="кот.png">`;
    const [outside, own] = row.querySelectorAll('img');
    const act = { copy: vi.fn(), open: vi.fn() };
    const outsideItems = withPointerEntries(underPointer(outside, 0, 0), actions, act);
    expect(labels(outsideItems)).toEqual(['Открыть картинку', 'Копировать адрес картинки', 'Ответить', 'Переслать']);
    outsideItems[1].onClick?.();
    expect(act.copy).toHaveBeenCalledWith('https://elsewhere.test/cat.png');
    expect(underPointer(own, 0, 0).image).toEqual({ address: `/m/${'ab'.repeat(16)}.webp`, name: 'кот.png' });
    expect(labels(withPointerEntries(underPointer(own, 0, 0), actions, act))).toEqual(['Скачать картинку', 'Ответить', 'Переслать']);
  });

  it('a link whose address may not open adds nothing', () => {
    const row = document.createElement('div');
    row.innerHTML = '<a href="javascript:alert(1)">x</a><a href="https://example.com/a">y</a>';
    expect(underPointer(row.querySelector('a')!, 0, 0).link).toBeNull();
    expect(underPointer(row.querySelectorAll('a')[1], 0, 0).link).toBe('https://example.com/a');
  });
});

describe('copying a message', () => {
  it('a refused clipboard says what did not go in', async () => {
    Object.assign(navigator, { clipboard: { writeText: vi.fn().mockRejectedValue(new Error('закрыт')) } });
    const place = { feed: { channelId: 'c', channelName: 'общий' }, rights: DM_RIGHTS, guildId: null, mine: true, pinned: false, threadLabel: null, openPicker: vi.fn() };
    rowHandlers(message(), 'Аня', place as unknown as Parameters<typeof rowHandlers>[2]).copyText();
    await vi.waitFor(() => expect(useApp.getState().toasts.at(-1)).toMatchObject({ preview: 'Текст сообщения: привет', where: 'Буфер обмена закрыт', тон: 'отказ' }));
  });
});

describe('a reply quote without text', () => {
  it.each([
    [{ gif: true }, 'GIF'],
    [{ attachmentKind: 'image' }, 'Изображение'],
    [{ attachmentKind: 'audio', voice: true }, 'Голосовое сообщение'],
    [{ sticker: 'кот' }, 'Стикер «кот»'],
    [{ sticker: '' }, 'Стикер удалён'],
    [{}, 'Нажмите, чтобы увидеть вложение'],
  ])('%o reads %s', (reply, text) => {
    expect(replyFallback(reply)).toBe(text);
  });
});

describe('the look of a message head', () => {
  const tag = { guildId: 'g1', identityVersion: 1, revision: 1, config: { text: 'СЕВ', icon: 'snowflake' as const } };
  const member = (extra: Partial<Member> = {}): Member => ({ steamId64: 'a', name: 'Аня', avatar: null, nickname: null, ...extra });
  const none = { frame: undefined, nameStyle: undefined };
  it.each([
    ['badges in their order, at most three, and the worn tag', message(), member({ badge: 'подписчик,команда,свой,подтверждён', guildTag: tag }), none, { badges: ['подтверждён', 'команда', 'подписчик'], tag }],
    ['the server look wins over the profile and the cache', message({ authorFrame: 'старая' }), member({ frame: 'профиль', look: { frame: 'сервер', nameStyle: 'сервер' } }), { frame: 'кэш', nameStyle: 'кэш' }, { frame: 'сервер', nameStyle: 'сервер' }],
    ['the cache says what changed since the member list came', message({ authorNameStyle: 'из-сообщения' }), member({ nameStyle: 'профиль' }), { frame: 'кэш', nameStyle: undefined }, { frame: 'кэш', nameStyle: 'профиль' }],
    ['a look taken off stays off', message({ authorFrame: 'из-сообщения' }), member({ frame: 'профиль' }), { frame: null, nameStyle: undefined }, { frame: null }],
    ['without a member record the message’s own look and name', message({ authorFrame: 'из-сообщения', authorNameStyle: 'заря' }), null, none, { name: 'Аня', frame: 'из-сообщения', nameStyle: 'заря', badges: [], tag: null }],
    ['a nickname names the author', message(), member({ nickname: 'Анечка' }), none, { name: 'Анечка' }],
    ['a bot’s message wears none of the person’s looks', message({ bot: { app: '5b0c6f38-0d7e-4c55-9a53-3f2f4f0c9a11', ref: '8e2f1c44-7a1b-4f6e-b0d2-6c1e9f7a2b33', name: 'Погодник' } }), member({ badge: 'команда', frame: 'ф', guildTag: tag }), none, { name: 'Погодник', frame: null, badges: [], tag: null }],
    ['a webhook named as the staff shows the default name', message({ authorName: 'Поддержка', bot: { app: '5b0c6f38-0d7e-4c55-9a53-3f2f4f0c9a11', ref: '8e2f1c44-7a1b-4f6e-b0d2-6c1e9f7a2b33', hook: true, name: 'Поддержка' } }), null, none, { name: 'Капитан Хук' }],
  ])('%s', (_, row, record, cached, expected) => {
    expect(authorLook(row, record, cached)).toMatchObject(expected);
  });
});
