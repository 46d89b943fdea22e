// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { GatewayFrame } from '../../services/gateway/frame';
import { Feed } from './messageFeed';
import { installFrameHandlers, onEvent } from '../session/frames';
import { loadOlderMessages, подтянутьЛенту, resetFeeds } from './history';
import { markRead, takeReadMark } from './readState';
import { selectChannel } from './channelSelection';
import { головаНачалоКанала } from './channelStarts';
import { видимаяЛента } from './visibleFeed';
import { loadAroundMessage, loadNewerMessages, reserveOf, разложитьОкно } from './historyWindow';
import { setGatewayConnection } from '../core/connection';
import { stubVoice } from '../core/mediaStubForTests';
import { send, resetOutbox } from './outboxSend';
import { rest, setupRestStub } from '../core/restStubForTests';
import { открытьЧатГолосового, отметитьЧатГолосовогоНаЭкране, показатьЧатГолосового } from '../calls/voiceChat';
import type { Message } from '../core/types';
import { app, setApp } from '../core/useApp';

installFrameHandlers();

setupRestStub();

const OTHER = '76561198000000002';
const id = (n: number) => `m${String(n).padStart(6, '0')}`;
const at = (n: number) => new Date(Date.UTC(2026, 0, 1) + n * 1000).toISOString();
const wire = (n: number, channelId = 'c1') => ({ id: id(n), channelId, authorId: OTHER, authorName: 'Борис', content: `сообщение ${n}`, createdAt: at(n) });
const row = (n: number, channelId = 'c1') => ({ ...wire(n, channelId), attachments: [], reactions: [], replyTo: null }) as unknown as Message;

/** A channel of `count` messages served like the service pages them: 50 at a time. */
function serve(count: number, extra: (url: URL) => Record<string, unknown> | null = () => null) {
  rest.answer = (raw) => {
    const url = new URL(raw, 'http://stand.invalid');
    const channelId = decodeURIComponent(url.pathname.split('/')[3] ?? '');
    const all = Array.from({ length: count }, (_, index) => wire(index + 1, channelId));
    const before = url.searchParams.get('before');
    const after = url.searchParams.get('after');
    const around = url.searchParams.get('around');
    let page = all.slice(-50);
    if (before) page = all.filter((message) => message.id < before).slice(-50);
    if (after) page = all.filter((message) => message.id > after).slice(0, 50);
    if (around) {
      const index = all.findIndex((message) => message.id === around);
      page = index < 0 ? [] : all.slice(Math.max(0, index - 25), index + 25);
    }
    return { status: 200, body: url.searchParams.get('with') === 'pins' ? { messages: page, pinIds: [], ...extra(url) } : page };
  };
}

const ids = (channelId = 'c1') => (app().messages[channelId] ?? []).map((message) => message.id);
const gets = () => rest.fetches.filter((fetch) => fetch.method === 'GET' && fetch.url.includes('/messages'));

let sent: GatewayFrame[] = [];
beforeEach(() => {
  resetFeeds();
  resetOutbox();
  sent = [];
  setGatewayConnection({ send: (frame: GatewayFrame) => (sent.push(frame), true), отозвать: () => 0, поколение: () => 1, close() {} } as never);
  setApp({ view: 'guild', currentGuildId: 'g1', wsUp: true });
});

describe('feeds kept in memory', () => {
  it('with 12 channels visited in turn only the last 10, the one on screen and those with pending rows keep feeds', async () => {
    serve(3);
    for (let n = 1; n <= 12; n += 1) {
      selectChannel(`c${n}`);
      await vi.waitFor(() => expect(app().messages[`c${n}`]).toHaveLength(3));
      if (n === 1) send({ content: 'не ушло', channelId: 'c1' });
    }
    expect(Object.keys(app().messages).sort()).toEqual(['c1', 'c10', 'c11', 'c12', 'c3', 'c4', 'c5', 'c6', 'c7', 'c8', 'c9']);
    expect(app().currentChannelId).toBe('c12');
  });

  it('a channel refused with 403 shows what arrived live and counts as closed', async () => {
    onEvent({ t: 'msg:new', d: { message: wire(7, 'c5') } });
    rest.answer = () => ({ status: 403, body: { error: 'forbidden' } });
    await подтянутьЛенту('c5');
    expect(ids('c5')).toEqual([id(7)]);
    expect(app().историяНеПришла.get('c5')).toBe('закрыта');
    expect(app().лентаВПути.c5).toBeUndefined();
  });

  it('a latest page that never comes leaves an empty feed marked as a network failure after 20 s', async () => {
    vi.stubGlobal('fetch', vi.fn(() => new Promise(() => {})));
    const load = подтянутьЛенту('c2');
    expect(подтянутьЛенту('c2')).toBe(load);
    await vi.advanceTimersByTimeAsync(20_000);
    await load;
    expect(app().messages.c2.toArray()).toEqual([]);
    expect(app().историяНеПришла.get('c2')).toBe('сеть');
  });
});

describe('pages of history', () => {
  it('a page of 49 marks the beginning of the channel and no older page is asked for', async () => {
    serve(49);
    await подтянутьЛенту('c1');
    expect(головаНачалоКанала('c1', id(1))).toBe(true);
    const before = gets().length;
    expect(await loadOlderMessages('c1')).toEqual({ added: 0, full: false, ok: true });
    expect(gets()).toHaveLength(before);
  });

  it('older pages are prepended until a short one marks the head', async () => {
    serve(120);
    await подтянутьЛенту('c1');
    expect(await loadOlderMessages('c1')).toEqual({ added: 50, full: true, ok: true });
    expect(await loadOlderMessages('c1')).toEqual({ added: 20, full: false, ok: true });
    expect(ids()[0]).toBe(id(1));
    expect(головаНачалоКанала('c1', id(1))).toBe(true);
  });

  it('an older page is dropped when the feed changed meanwhile, and a refusal is handed back', async () => {
    serve(120);
    await подтянутьЛенту('c1');
    const older = loadOlderMessages('c1');
    setApp((state) => ({ messages: { ...state.messages, c1: Feed.of(state.messages.c1.toArray().slice(1)) } }));
    expect(await older).toEqual({ added: 0, full: false, ok: false });
    rest.answer = () => ({ status: 500, body: { error: 'internal' } });
    const refused = await loadOlderMessages('c1');
    expect(refused).toMatchObject({ ok: false, отказ: { status: 500 } });
    rest.answer = () => ({ status: 200, body: { nothing: true } });
    const unreadable = loadOlderMessages('c1');
    setApp((state) => ({ messages: { ...state.messages, c1: Feed.of(state.messages.c1.toArray().slice(1)) } }));
    expect(await unreadable).toEqual({ added: 0, full: false, ok: false });
  });
});

describe('detached feeds', () => {
  it('a jump far back detaches the feed; new messages wait aside; newer pages lead back down', async () => {
    serve(200);
    await подтянутьЛенту('c1');
    expect(await loadAroundMessage('c1', id(60))).toEqual({ итог: 'есть' });
    expect(ids()).toEqual(Array.from({ length: 50 }, (_, index) => id(35 + index)));
    expect(app().оторвано.c1).toBe(true);
    expect(reserveOf('c1')).toHaveLength(50);
    expect(app().обрезкиЛенты.c1).toBeGreaterThan(0);

    onEvent({ t: 'msg:new', d: { message: wire(201) } });
    expect(ids()).not.toContain(id(201));
    expect(reserveOf('c1')?.at(-1)?.id).toBe(id(201));

    const pages = [];
    while (app().оторвано.c1) pages.push(await loadNewerMessages('c1'));
    expect(pages).toEqual([
      { added: 50, full: true, ok: true },
      { added: 50, full: true, ok: true },
      { added: 17, full: false, ok: true },
    ]);
    expect(reserveOf('c1')).toBeUndefined();
    expect(ids()).toEqual(Array.from({ length: 167 }, (_, index) => id(35 + index)));
  });

  it('sending from a detached feed returns to the latest messages first', async () => {
    serve(2000);
    await подтянутьЛенту('c1');
    await loadAroundMessage('c1', id(10));
    expect(app().оторвано.c1).toBe(true);
    send({ content: 'вернулся', channelId: 'c1' });
    expect(app().оторвано.c1).toBeUndefined();
    expect(ids().slice(0, 2)).toEqual([id(1951), id(1952)]);
    expect(ids().at(-1)).toMatch(/^pending-/);
    await vi.waitFor(() => expect(app().лентаВПути.c1).toBeUndefined());
    expect(ids().at(-2)).toBe(id(2000));
  });

  it('a jump to a message that is not in the page says so and changes nothing', async () => {
    serve(60);
    await подтянутьЛенту('c1');
    expect(await loadAroundMessage('c1', 'm999999')).toEqual({ итог: 'нет' });
    expect(app().оторвано.c1).toBeUndefined();
    expect(ids()).toHaveLength(50);
  });

  it('laying out the window', () => {
    const feed = [row(100), row(101), { ...row(0), id: 'pending-x', pending: true }];
    const page = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, index) => row(from + index));
    const cases: [string, ReturnType<typeof разложитьОкно>, string[], number | null, string | undefined][] = [
      ['overlapping page merged', разложитьОкно(feed, null, page(60, 100), id(90)), [...page(60, 101).map((m) => m.id), 'pending-x'], null, undefined],
      ['near the end stays attached', разложитьОкно(feed, null, page(20, 60), id(50)), [...page(20, 60).map((m) => m.id), id(100), id(101), 'pending-x'], null, undefined],
      ['far back detaches', разложитьОкно(feed, null, page(10, 59), id(35)), [...page(10, 59).map((m) => m.id), 'pending-x'], 2, undefined],
      ['start of the channel', разложитьОкно(feed, null, page(1, 50), id(5)), [...page(1, 50).map((m) => m.id), 'pending-x'], 2, id(1)],
    ];
    for (const [name, окно, expected, reserve, начало] of cases) {
      expect(окно.feed.map((m) => m.id), name).toEqual(expected);
      expect(окно.reserve?.length ?? null, name).toBe(reserve);
      expect(окно.начало, name).toBe(начало);
    }
    const inReserve = разложитьОкно(page(10, 59), page(100, 120), page(70, 105), id(100));
    expect(inReserve.feed.map((m) => m.id)).toEqual([...page(10, 59), ...page(70, 105)].map((m) => m.id));
    expect(inReserve.reserve?.map((m) => m.id)).toEqual(page(106, 120).map((m) => m.id));
  });
});

describe('read state', () => {
  it.each([
    ['this tab', 'tab-own', false, true],
    ['another tab of this device', 'a1b2c3d4e5f6', false, true],
    ['another device', undefined, false, false],
    ['the echo of an own send', undefined, true, true],
  ])('a read from %s clears the count; the unread line stays: %s', (_, tab, ownRecently, keepsLine) => {
    setApp({ unread: { c1: 3 }, mentioned: { c1: true }, lastRead: { c1: at(1) }, readMarks: { c1: at(1) } });
    takeReadMark('c1', at(9), tab, ownRecently);
    expect(app().unread.c1).toBe(0);
    expect(app().mentioned.c1).toBeUndefined();
    expect(app().lastRead.c1).toBe(at(9));
    expect(app().readMarks.c1).toBe(keepsLine ? at(1) : null);
  });

  it('a thread is marked read only once its history is no longer being read', () => {
    setApp({ threads: { t1: { id: 't1' } } as never, threadUnread: { t1: 2 }, unread: { t1: 2 }, читаетИсторию: 't1' });
    markRead('t1');
    expect([app().unread.t1, sent.filter((frame) => frame.t === 'read')]).toEqual([2, []]);
    setApp({ читаетИсторию: null });
    markRead('t1');
    expect([app().unread.t1, sent.filter((frame) => frame.t === 'read')]).toEqual([0, [{ t: 'read', d: { channelId: 't1', tab: expect.any(String) } }]]);
  });

  it('a message seen while the gateway is down is marked read over REST 2 s after the last one', async () => {
    serve(1);
    setApp({ currentChannelId: 'c1', messages: { c1: Feed.empty }, wsUp: false });
    vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    onEvent({ t: 'msg:new', d: { message: wire(5) } });
    vi.advanceTimersByTime(1500);
    onEvent({ t: 'msg:new', d: { message: wire(6) } });
    vi.advanceTimersByTime(1500);
    expect(rest.fetches.filter((fetch) => fetch.url.includes('/api/me/read'))).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(500);
    const marks = rest.fetches.filter((fetch) => fetch.url.includes('/api/me/read'));
    expect(marks).toEqual([expect.objectContaining({ method: 'POST', body: expect.objectContaining({ channelId: 'c1', tab: expect.any(String), at: expect.any(String) }) })]);
    expect(sent.filter((frame) => frame.t === 'read')).toEqual([]);
  });
});

describe('typing', () => {
  it('names whose time ran out while the tab was hidden go as soon as it is seen again', () => {
    onEvent({ t: 'typing', d: { channelId: 'c1', user: { id: OTHER, name: 'Борис' } } });
    expect(app().typing.c1).toHaveLength(1);
    vi.setSystemTime(Date.now() + 10_000);
    document.dispatchEvent(new Event('visibilitychange'));
    expect(app().typing.c1).toBeUndefined();
  });
});

describe('resume', () => {
  it('a resumable feed loaded 11 hours ago is kept when the delta arrives within 3 s', async () => {
    serve(30, () => ({ jrev: '5000-3' }));
    selectChannel('c1');
    await vi.waitFor(() => expect(ids()).toHaveLength(30));
    vi.advanceTimersByTime(11 * 3_600_000);
    selectChannel('c2');
    await vi.waitFor(() => expect(ids('c2')).toHaveLength(30));
    vi.advanceTimersByTime(1000);
    const before = gets().length;
    selectChannel('c1');
    const viewing = sent.filter((frame) => frame.t === 'presence:viewing').at(-1);
    expect(viewing?.d).toMatchObject({ channelId: 'c1', since: '3000-0' });
    onEvent({ t: 'resume:delta', d: { channelId: 'c1', rev: '5001-0' } });
    await vi.advanceTimersByTimeAsync(3000);
    expect(gets()).toHaveLength(before);
    expect(ids()).toHaveLength(30);
  });
});

describe('denied channels', () => {
  it('a channel that becomes unreadable loses its feed, reserve, read state, typing, jump, topic and staged uploads', async () => {
    serve(2000);
    setApp({ guild: { id: 'g1', name: 'Сервер', channels: [{ id: 'c1', name: 'общий', type: 'text', position: 0, categoryId: null, topic: 'тема' }] } as never, currentChannelId: 'c1' });
    await подтянутьЛенту('c1');
    await loadAroundMessage('c1', id(100));
    setApp({
      unread: { c1: 2, c2: 1 },
      typing: { c1: [{ id: OTHER, name: 'Борис', at: Date.now() }] },
      jumpTo: { channelId: 'c1', messageId: id(5), nonce: 1 },
      staged: { c1: [{ url: `/m/${'ab'.repeat(16)}.webp`, clientAttachmentId: 'x' }] },
    });
    onEvent({ t: 'channel:perms', d: { guildId: 'g1', channelId: 'c1', permissions: 0 } });
    expect(app().jumpTo).toBeNull();
    expect(app().guild?.channels[0].topic).toBeNull();
    expect(app().staged.c1).toBeUndefined();
    expect(rest.fetches.filter((fetch) => fetch.url.includes('/api/upload/release'))).toHaveLength(1);
    expect(app().messages.c1).toBeUndefined();
    expect(app().оторвано.c1).toBeUndefined();
    expect(reserveOf('c1')).toBeUndefined();
    expect(app().unread).toEqual({ c2: 1 });
    expect(app().typing.c1).toBeUndefined();
  });
});

describe('voice channel chat', () => {
  it.each([
    ['in that call', 'v1', 1, 0],
    ['in another call', 'v2', 0, 1],
  ])('showing it while %s opens the lobby and then the call overlay or the chat', (_, callChannel, overlays, shown) => {
    serve(1);
    setApp({ guild: { id: 'g1', name: 'Сервер', channels: [{ id: 'v1', name: 'голос', type: 'voice', position: 0, categoryId: null, topic: null }] } as never });
    stubVoice({ channelId: callChannel, connected: true, kind: 'channel' });
    const before = app();
    показатьЧатГолосового('v1');
    expect(app().прихожие.g1).toEqual({ channelId: 'v1', причина: null });
    expect(app().callOverlayNonce - before.callOverlayNonce).toBe(overlays);
    expect(app().voiceChatShownNonce - before.voiceChatShownNonce).toBe(shown);
    expect(app().чатГолосового).toBe('v1');
  });


  it('is held, visible while on screen, and read when shown', async () => {
    serve(4);
    setApp({
      guild: { id: 'g1', name: 'Сервер', channels: [{ id: 'v1', name: 'голос', type: 'voice', position: 0, categoryId: null, topic: null }] } as never,
      currentChannelId: 'c1',
      unread: { v1: 2 },
    });
    selectChannel('v1');
    expect(app().currentChannelId).toBe('c1');
    открытьЧатГолосового('v1');
    await vi.waitFor(() => expect(ids('v1')).toHaveLength(4));
    expect(app().чатГолосового).toBe('v1');
    expect(видимаяЛента(app())).toBe('c1');
    отметитьЧатГолосовогоНаЭкране(true);
    expect(видимаяЛента(app())).toBe('v1');
    expect(app().unread.v1).toBe(0);
    expect(sent).toContainEqual({ t: 'read', d: { channelId: 'v1', tab: expect.any(String) } });
  });
});
