// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadWireValidation } from '../../shared/wireValidation';
import { useSession } from '../../services/session/useSession';
import { sessionCore } from '../../services/session/sessionCore';
import { подтянутьЛенту, resetFeeds } from './history';
import { setGatewayConnection } from '../core/connection';
import { lookupByNonce, onGatewayUp, restoreOutbox, send, resetOutbox } from './outboxSend';
import { OUTBOX_KEY } from './outboxStorage';
import { deleteMessagesBulk, editMessage, retrySend } from './messageActions';
import { save, takeSettingsFrame, resetSettingsSync } from '../session/settingsSync';
import { moveChannelSoon } from '../guilds/guildActions';
import { toggleDmPin } from '../people/social';
import { useGuildEvents, засеять, отметитьИнтерес } from '../guilds/guildEvents';
import { takePrivateReply, usePrivateReplyStore, clearPrivateReplies } from './privateReplies';
import { uploadImage, вернутьЗагрузку, uploadRefusalText } from './uploads';
import { Feed } from './messageFeed';
import type { Message } from '../core/types';
import { app, initialAppState, setApp, useApp } from '../core/useApp';
import { flushLocalWrites, закрытьЗаписиВкладки, openTabWrites } from '../core/localWrites';
import { FakeLink } from '../core/fakeLinkForTests';

const ME = '76561198000000001';
const U = (n: number) => `3f2504e0-4f89-41d3-9a0c-${String(n).padStart(12, '0')}`;

type Answer = { status: number; body?: unknown };
let fetches: { url: string; init: RequestInit }[] = [];
let answer: (url: string, init: RequestInit) => Answer | Promise<Answer> = () => ({ status: 404, body: { error: 'not-found' } });
let link: FakeLink;

beforeAll(async () => {
  await loadWireValidation();
});

beforeEach(() => {
  vi.useFakeTimers();
  fetches = [];
  answer = () => ({ status: 404, body: { error: 'not-found' } });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      fetches.push({ url, init });
      const { status, body } = await answer(url, init);
      return new Response(status === 204 ? null : JSON.stringify(body ?? {}), { status, headers: { 'content-type': 'application/json' } });
    }),
  );
  resetOutbox();
  resetFeeds();
  resetSettingsSync();
  clearPrivateReplies();
  закрытьЗаписиВкладки();
  openTabWrites();
  localStorage.clear();
  link = new FakeLink();
  setGatewayConnection(link);
  const lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
  sessionCore.lifetime = lifetime;
  useSession.setState({ status: 'in', выходим: false, user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: { theme: 'ash' } } });
  useApp.setState({ ...initialAppState(), messages: { c1: Feed.empty }, wsUp: true });
});

afterEach(() => {
  setGatewayConnection(null);
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const sends = () => link.sent.filter((frame) => frame.t === 'msg:send');
const stored = (nonce: string, id = '17000000000000009') => ({
  nonces: { [nonce]: id },
  messages: [{ id, channelId: 'c1', authorId: ME, authorName: 'Алиса', content: 'привет', createdAt: new Date().toISOString() }],
});

describe('outbox', () => {
  it('a row whose echo was lost fails after 10 s and is replaced by the stored message after the by-nonce check', async () => {
    const nonce = send({ content: 'привет', channelId: 'c1' }) as string;
    let release: () => void = () => undefined;
    answer = (url) =>
      url.endsWith('/api/messages/by-nonce') ? new Promise<Answer>((resolve) => (release = () => resolve({ status: 200, body: stored(nonce) }))) : { status: 404 };
    await vi.advanceTimersByTimeAsync(9_999);
    expect(app().messages.c1.at(0)!).toMatchObject({ pending: true });
    await vi.advanceTimersByTimeAsync(1);
    expect(app().messages.c1.at(0)!).toMatchObject({ pending: false, failed: true });
    expect(fetches.map((call) => call.url)).toContain('/api/messages/by-nonce');
    release();
    await vi.advanceTimersByTimeAsync(10);
    expect(app().messages.c1.map((row) => row.id)).toEqual(['17000000000000009']);
  });

  it('after a reconnect the same body goes once more with retry, no earlier than 3 s after the first send', async () => {
    const nonce = send({ content: 'привет', channelId: 'c1' }) as string;
    await vi.advanceTimersByTimeAsync(500);
    link.generation = 2;
    onGatewayUp();
    onGatewayUp();
    await vi.advanceTimersByTimeAsync(2_499);
    expect(sends()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(sends()).toHaveLength(2);
    expect(sends()[1].d).toEqual({ ...(sends()[0].d as object), retry: true });
    expect((sends()[1].d as { nonce: string }).nonce).toBe(nonce);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(sends()).toHaveLength(2);
  });

  it('a frame that waited in the connection\'s queue is not sent twice after the open', async () => {
    link.accept = false;
    send({ content: 'привет', channelId: 'c1' });
    link.accept = true;
    link.generation = 2;
    onGatewayUp();
    await vi.advanceTimersByTimeAsync(5000);
    expect(sends()).toHaveLength(0);
  });

  it.each([
    ['the offline queue was full', () => ((link.accept = false), (link.queueFull = true))],
    ['there was no link', () => setGatewayConnection(null)],
  ])('a frame that could not be queued because %s is sent at the next open, once, by its nonce', async (_, withoutQueue) => {
    withoutQueue();
    const nonce = send({ content: 'привет', channelId: 'c1' }) as string;
    await vi.advanceTimersByTimeAsync(1000);
    Object.assign(link, { accept: true, queueFull: false, generation: 2 });
    setGatewayConnection(link);
    onGatewayUp();
    await vi.advanceTimersByTimeAsync(3000);
    onGatewayUp();
    await vi.advanceTimersByTimeAsync(3000);
    expect(sends().map((frame) => frame.d)).toEqual([{ channelId: 'c1', content: 'привет', nonce, retry: true }]);
    expect(app().messages.c1.at(0)!).toMatchObject({ pending: true });
  });

  it('a bulk delete of 150 ids sends the first 100 distinct ones', () => {
    const ids = [...Array.from({ length: 150 }, (_, i) => `m${i}`), 'm0'];
    deleteMessagesBulk('c1', ids);
    expect((link.sent[0].d as { ids: string[] }).ids).toEqual(ids.slice(0, 100));
  });

  it('retrying a failed poll sends the minutes left, at least one', () => {
    const row = (closesIn: number): Message =>
      ({
        id: `pending-${U(closesIn + 1000)}`,
        channelId: 'c1',
        authorId: ME,
        authorName: 'Алиса',
        content: '',
        attachments: [],
        reactions: [],
        replyTo: null,
        createdAt: new Date().toISOString(),
        kind: 'poll',
        poll: { question: 'Q', options: [{ text: 'a', votes: 0 }, { text: 'b', votes: 0 }], multi: false, closesAt: new Date(Date.now() + closesIn).toISOString(), mine: [], total: 0 },
        failed: true,
      }) as Message;
    retrySend(row(90_000));
    retrySend(row(-5_000));
    retrySend(row(80_000));
    expect(sends().map((frame) => (frame.d as { poll: { minutes: number } }).poll.minutes)).toEqual([2, 1, 1]);
    expect(sends().every((frame) => (frame.d as { retry?: boolean }).retry === true)).toBe(true);
  });

  it('a retry withdraws the queued frame of its nonce and sends a sticker only with its picture', () => {
    const withdraw = vi.fn<(matches: (frame: { t: string; d?: unknown }) => boolean) => number>(() => 0);
    Object.assign(link, { отозвать: withdraw });
    const failed = (n: number, sticker: Record<string, unknown>): Message =>
      ({ id: `pending-${U(n)}`, channelId: 'c1', authorId: ME, authorName: 'Алиса', content: 'смотри', attachments: [], reactions: [], replyTo: null, createdAt: new Date().toISOString(), sticker, failed: true }) as unknown as Message;
    retrySend(failed(1, { id: 's1', gone: true }));
    retrySend(failed(2, { id: 's2', name: 'кот', url: '/m/s2.webp' }));
    const matches = withdraw.mock.calls[0][0];
    expect([matches({ t: 'msg:send', d: { nonce: U(1) } }), matches({ t: 'msg:send', d: { nonce: U(2) } })]).toEqual([true, false]);
    expect(sends().map((frame) => (frame.d as { stickerId?: string }).stickerId)).toEqual([undefined, 's2']);
  });

  it('a by-nonce reply whose body arrives after the account changed is dropped', async () => {
    const nonce = send({ content: 'привет', channelId: 'c1' }) as string;
    let finish: () => void = () => undefined;
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        finish = () => {
          controller.enqueue(new TextEncoder().encode(JSON.stringify(stored(nonce))));
          controller.close();
        };
      },
    });
    vi.mocked(fetch).mockImplementationOnce(async () => new Response(body, { status: 200, headers: { 'content-type': 'application/json' } }));
    const check = lookupByNonce([nonce]);
    await vi.waitFor(() => expect(fetch).toHaveBeenCalled());
    await vi.advanceTimersByTimeAsync(0);
    useSession.setState({ user: { steamId64: '76561198000000002', name: 'Борис', avatar: null, status: 'online', settings: {} } });
    finish();
    await check;
    expect(app().messages.c1.at(0)!).toMatchObject({ pending: true });
  });

  it('a by-nonce record that fails the message schema settles nothing', async () => {
    const nonce = send({ content: 'привет', channelId: 'c1' }) as string;
    const reply = stored(nonce);
    answer = () => ({ status: 200, body: { ...reply, messages: [{ ...reply.messages[0], attachments: 'файл' }] } });
    await lookupByNonce([nonce]);
    expect(app().messages.c1.map((row) => row.id)).toEqual([`pending-${nonce}`]);
    expect(app().messages.c1.at(0)!).toMatchObject({ pending: true });
  });

  it('a by-nonce reply without a nonce map changes nothing', async () => {
    const nonce = send({ content: 'привет', channelId: 'c1' }) as string;
    answer = () => ({ status: 200, body: { nonces: null, messages: [] } });
    await expect(lookupByNonce([nonce])).resolves.toBeUndefined();
    expect(app().messages.c1.at(0)!).toMatchObject({ pending: true });
  });

  it('after a reload the saved rows come back as failed rows of their channel; another account\'s do not', async () => {
    const row = { id: `pending-${U(7)}`, channelId: 'c2', authorId: ME, authorName: 'Алиса', content: 'не ушло', createdAt: new Date().toISOString() };
    localStorage.setItem(OUTBOX_KEY, JSON.stringify({ владелец: ME, строки: [row] }));
    answer = (url) =>
      url.endsWith('/by-nonce') ? { status: 200, body: { nonces: {}, messages: [] } } : { status: 200, body: { messages: [], pinIds: [], jrev: '1-0' } };
    restoreOutbox();
    await подтянутьЛенту('c2');
    expect(app().messages.c2.toArray()).toEqual([expect.objectContaining({ id: row.id, failed: true, pending: false })]);
    localStorage.setItem(OUTBOX_KEY, JSON.stringify({ владелец: '76561198000000002', строки: [{ ...row, channelId: 'c3' }] }));
    restoreOutbox();
    await подтянутьЛенту('c3');
    expect(app().messages.c3.toArray()).toEqual([]);
  });

  it('the saved outbox holds the unsent rows under the signed-in user', async () => {
    send({ content: 'в очереди', channelId: 'c1' });
    flushLocalWrites();
    const saved = JSON.parse(localStorage.getItem(OUTBOX_KEY) as string);
    expect(saved.владелец).toBe(ME);
    expect(saved.строки).toEqual([expect.objectContaining({ content: 'в очереди', pending: true })]);
  });

  it('an edit queued while offline survives a reload and is sent once, with its latest text', async () => {
    link.accept = false;
    expect(editMessage('m1', 'первая правка')).toBe(true);
    expect(editMessage('m1', 'вторая правка', [{ url: `/m/${'a'.repeat(32)}.webp` }])).toBe(true);
    flushLocalWrites();
    const text = localStorage.getItem(OUTBOX_KEY) as string;
    // The page is loaded again: fresh memory and a fresh link over the same storage.
    resetOutbox();
    localStorage.setItem(OUTBOX_KEY, text);
    link = new FakeLink();
    link.accept = false;
    setGatewayConnection(link);
    restoreOutbox();
    onGatewayUp();
    link.accept = true;
    link.sent.push(...link.queued.splice(0));
    onGatewayUp();
    onGatewayUp();
    expect(link.sent.filter((frame) => frame.t === 'msg:edit').map((frame) => frame.d)).toEqual([
      { id: 'm1', content: 'вторая правка', attachments: [{ url: `/m/${'a'.repeat(32)}.webp` }] },
    ]);
    flushLocalWrites();
    expect(localStorage.getItem(OUTBOX_KEY)).toBeNull();
  });

  it('an edit that went out with the open leaves the saved outbox and is not sent again', () => {
    link.accept = false;
    editMessage('m1', 'правка');
    link.accept = true;
    link.sent.push(...link.queued.splice(0));
    onGatewayUp();
    flushLocalWrites();
    expect(localStorage.getItem(OUTBOX_KEY)).toBeNull();
    expect(link.sent.filter((frame) => frame.t === 'msg:edit')).toHaveLength(1);
  });

  it('a row that leaves its feed leaves the saved outbox too', () => {
    send({ content: 'в очереди', channelId: 'c1' });
    setApp({ messages: { c1: Feed.empty } });
    flushLocalWrites();
    expect(localStorage.getItem(OUTBOX_KEY)).toBeNull();
  });
});

describe('settings save queue', () => {
  it('an answer that never comes makes every later save unconfirmed', async () => {
    answer = () => ({ status: 502 });
    const first = save({ theme: 'light' }, { сразу: true });
    expect((await first).settingsIssue).toBe('unknown');
    expect(await save({ theme: 'onyx' })).toMatchObject({ settingsIssue: 'unknown', status: 0 });
  });

  it('a refused save restores the previous value; a frame during the edit becomes that value', async () => {
    answer = () => ({ status: 400, body: { error: 'bad' } });
    const pending = save({ theme: 'light' });
    expect(useSession.getState().user?.settings?.theme).toBe('light');
    takeSettingsFrame({ theme: 'amber', chatFontPx: 14 });
    expect(useSession.getState().user?.settings).toMatchObject({ theme: 'light', chatFontPx: 14 });
    await vi.advanceTimersByTimeAsync(400);
    expect(await pending).toMatchObject({ ok: false, status: 400 });
    expect(useSession.getState().user?.settings?.theme).toBe('amber');
  });

  it('refuses a patch with a "__proto__" key or too deep', async () => {
    expect(await save(JSON.parse('{"__proto__": {"x": 1}}'))).toMatchObject({ settingsIssue: 'input', status: 413 });
    let deep: Record<string, unknown> = {};
    const root = deep;
    for (let i = 0; i < 10; i += 1) deep = deep.x = {};
    expect(await save(root)).toMatchObject({ settingsIssue: 'input' });
  });
});

describe('optimistic changes', () => {
  const channel = (id: string, position: number) => ({ id, guildId: 'g1', type: 'text' as const, name: id, position, topic: null, categoryId: null });

  it('three quick drags send one move; a refusal restores the order from before the first', async () => {
    const channels = [channel('a', 0), channel('b', 1), channel('c', 2)];
    setApp({ guild: { id: 'g1', name: 'G', icon: null, ownerId: ME, categories: [], channels, members: [] } });
    answer = () => ({ status: 403, body: { error: 'forbidden' } });
    moveChannelSoon('a', null, 2);
    await vi.advanceTimersByTimeAsync(200);
    moveChannelSoon('a', null, 1);
    await vi.advanceTimersByTimeAsync(200);
    moveChannelSoon('a', null, 2);
    expect(app().guild?.channels.find((item) => item.id === 'a')?.position).toBe(2);
    await vi.advanceTimersByTimeAsync(500);
    expect(fetches.filter((call) => call.url.endsWith('/move'))).toHaveLength(1);
    expect(app().guild?.channels).toEqual(channels);
    expect(app().toasts[0]).toMatchObject({ authorName: 'Канал не перемещён', preview: 'Не хватает прав на управление каналами этого сервера.' });
  });

  it('a 21st pinned conversation is refused and nothing is sent', async () => {
    setApp({ dmPins: Array.from({ length: 20 }, (_, i) => `d${i}`) });
    expect(toggleDmPin('d99')).toBe(false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(fetches).toHaveLength(0);
    expect(app().toasts[0].preview).toBe('Больше 20 закреплённых не бывает — открепите что-нибудь.');
  });

  it('an interest mark shows at once and is undone when the request fails', async () => {
    засеять('g1', [{ id: 'e1', guildId: 'g1', name: 'Игра', startsAt: '2030-01-01T00:00:00Z', status: 'scheduled', revision: 1, occurrence: 1, interested: 3 }]);
    let release: (value: Answer) => void = () => undefined;
    answer = () => new Promise<Answer>((resolve) => (release = resolve));
    const mark = отметитьИнтерес('g1', 'e1', true);
    expect(useGuildEvents.getState().сервера.g1.events[0].interested).toBe(4);
    await vi.advanceTimersByTimeAsync(0);
    release({ status: 500 });
    expect(await mark).toMatchObject({ ok: false });
    expect(useGuildEvents.getState().сервера.g1.events[0].interested).toBe(3);
    expect(useGuildEvents.getState().сервера.g1.мои).toEqual({});
  });
});

describe('private bot replies', () => {
  const reply = (n: number, expiresIn = 30) => ({
    guildId: 'g1',
    reply: {
      id: U(n),
      channelId: 'c1',
      interactionId: U(100 + n),
      applicationId: U(200),
      installationId: U(201),
      installationVersion: 1,
      tokenVersion: 1,
      serviceId: `b${'a'.repeat(24)}`,
      sourceKind: 'bot',
      name: 'Бот',
      body: { content: `ответ ${n}` },
      policyRevision: U(202),
      expiresIn,
    },
  });

  it('keeps the five newest of a channel and drops them when they expire', async () => {
    for (let n = 1; n <= 6; n += 1) await takePrivateReply(reply(n), ME);
    await takePrivateReply(reply(9, 0), ME);
    expect(usePrivateReplyStore.getState().byChannel.c1.map((item) => item.id)).toEqual([2, 3, 4, 5, 6].map(U));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(usePrivateReplyStore.getState().byChannel.c1).toHaveLength(5);
    await vi.advanceTimersByTimeAsync(60);
    expect(usePrivateReplyStore.getState().byChannel.c1).toBeUndefined();
  });
});

describe('uploads', () => {
  it('a picture upload after the account changed reports session-changed even when the service answered', async () => {
    answer = () => ({ status: 200, body: { url: '/m/x.webp' } });
    let current = true;
    const upload = uploadImage(new Blob(['x']), 'сообщение', undefined, () => {
      const was = current;
      current = false;
      return was;
    });
    expect(await upload).toEqual({ uploadFail: 'session-changed', status: 401 });
  });

  it('hands back only the service\'s own stored pictures and files', () => {
    вернутьЗагрузку('https://example.com/a.webp');
    вернутьЗагрузку(`/uploads/${'b'.repeat(32)}.f.exe/../x`);
    вернутьЗагрузку(`/m/${'a'.repeat(32)}.webp?sig=1`);
    вернутьЗагрузку(`/uploads/${'b'.repeat(32)}.f.pdf?sig=1`);
    expect(fetches.map((call) => JSON.parse(call.init.body as string).url)).toEqual([`/m/${'a'.repeat(32)}.webp`, `/uploads/${'b'.repeat(32)}.f.pdf`]);
  });

  it.each([
    [{ uploadFail: 'too-large' }, true, 'Файл слишком тяжёлый — до 40 МБ. С подпиской — до 100 МБ.'],
    [{ uploadFail: 'too-large' }, false, 'Картинка слишком тяжёлая — до 40 МБ. Уменьшите её и попробуйте снова.'],
    [{ uploadFail: 'network' }, true, 'Нет связи с сервером. Проверьте интернет и попробуйте снова.'],
    [{ uploadFail: 'weird' }, false, 'Не получилось загрузить картинку — попробуйте ещё раз.'],
    [{ uploadFail: 'daily-upload-too-large', тело: { error: 'daily-upload-too-large', max: 25 * 1024 ** 2 } }, true, 'Для новых аккаунтов предел на файл — 25 МиБ. Уменьшите файл.'],
    [{ uploadFail: 'daily-upload-quota' }, true, 'Суточный лимит вложений для новых аккаунтов исчерпан. Попробуйте позже.'],
  ])('%o reads as its text', (fail, isFile, text) => {
    expect(uploadRefusalText(fail, isFile)).toBe(text);
  });
});

describe('rows that wait for their files', async () => {
  const { поставитьСЗагрузкой, плиткаДоехала, плиткаПошла, повторитьПлитки, отправитьБезУпавших, снятьСтрокуСЗагрузкой, запомнитьФайлПлитки, зарегистрироватьОтменуЗагрузки, resetUploadRows } =
    await import('./uploadRows');
  const picture = (n: number) => ({ url: `/m/${String(n).repeat(32).slice(0, 32)}.webp`, thumbUrl: `/m/${String(n).repeat(32).slice(0, 32)}.webp`, width: 1, height: 1 });
  const tiles = [
    { ключ: 'k1', имя: 'a.png', kind: 'image', показ: null },
    { ключ: 'k2', имя: 'b.png', kind: 'image', показ: null },
  ];
  const start = () =>
    поставитьСЗагрузкой({ channelId: 'c1', content: 'фото', упоминания: [], плитки: tiles, едетКлюч: 'k1', готовые: [picture(9)], ответНа: null }) as string;

  it('sends once every tile arrived, with the uploaded files in tile order after the ready ones', () => {
    start();
    expect(app().messages.c1.at(0)!.загрузка?.плитки.map((tile) => tile.состояние)).toEqual(['едет', 'ждёт']);
    плиткаПошла('k2');
    плиткаДоехала('k2', { вложение: picture(2) });
    expect(sends()).toHaveLength(0);
    плиткаДоехала('k1', { вложение: picture(1) });
    expect((sends()[0].d as { attachments: { url: string }[] }).attachments.map((item) => item.url)).toEqual([picture(9).url, picture(1).url, picture(2).url]);
    expect(app().messages.c1.at(0)!).toMatchObject({ pending: true, failed: false });
    expect(app().messages.c1.at(0)!.загрузка).toBeUndefined();
  });

  it('a failed tile fails the row; a retry re-queues it; sending without it keeps the rest', () => {
    const nonce = start();
    запомнитьФайлПлитки('k2', new Blob(['b']));
    плиткаДоехала('k1', { вложение: picture(1) });
    плиткаДоехала('k2', { причина: 'network', повторяемо: true });
    expect(app().messages.c1.at(0)!).toMatchObject({ failed: true, pending: false });
    expect(повторитьПлитки('c1', nonce).map((item) => item.ключ)).toEqual(['k2']);
    expect(app().messages.c1.at(0)!).toMatchObject({ failed: false, pending: true });
    плиткаДоехала('k2', { причина: 'too-large', повторяемо: false });
    expect(отправитьБезУпавших('c1', nonce)).toBe(true);
    expect((sends()[0].d as { attachments: unknown[] }).attachments).toHaveLength(2);
  });

  it('a failed tile retried registers its new upload; a second one of the same run is refused', () => {
    resetUploadRows();
    const nonce = start();
    запомнитьФайлПлитки('k2', new Blob(['b']));
    зарегистрироватьОтменуЗагрузки('k2', new AbortController());
    expect(() => зарегистрироватьОтменуЗагрузки('k2', new AbortController())).toThrow('upload occurrence already active');
    плиткаДоехала('k2', { причина: 'network', повторяемо: true });
    повторитьПлитки('c1', nonce);
    expect(() => зарегистрироватьОтменуЗагрузки('k2', new AbortController())).not.toThrow();
  });

  it('a reload keeps the text and the stored files of a row still waiting for its files', async () => {
    start();
    flushLocalWrites();
    const text = localStorage.getItem(OUTBOX_KEY) as string;
    const saved = JSON.parse(text);
    expect(saved.строки).toEqual([expect.objectContaining({ content: 'фото', attachments: [picture(9)] })]);
    expect(saved.строки[0].загрузка).toBeUndefined();
    // The page is loaded again: fresh store, the saved outbox as the old page left it.
    resetOutbox();
    resetUploadRows();
    useApp.setState({ ...initialAppState(), messages: {} });
    localStorage.setItem(OUTBOX_KEY, text);
    answer = (url) =>
      url.endsWith('/by-nonce') ? { status: 200, body: { nonces: {}, messages: [] } } : { status: 200, body: { messages: [], pinIds: [], jrev: '1-0' } };
    restoreOutbox();
    await подтянутьЛенту('c1');
    expect(app().messages.c1.toArray()).toEqual([expect.objectContaining({ content: 'фото', failed: true, pending: false })]);
  });

  it('taking a row back after one of its two files arrived hands back the ready and the arrived ones and stops the other', () => {
    const nonce = start();
    const upload = new AbortController();
    зарегистрироватьОтменуЗагрузки('k1', upload);
    плиткаПошла('k2');
    плиткаДоехала('k2', { вложение: picture(2) });
    expect(снятьСтрокуСЗагрузкой('c1', nonce)).toBe('фото');
    expect(upload.signal.aborted).toBe(true);
    expect(fetches.filter((call) => call.url === '/api/upload/release').map((call) => JSON.parse(call.init.body as string).url)).toEqual([picture(9).url, picture(2).url]);
  });

  it('taking a row back after a document and a video of three arrived hands back the files and the video\'s poster', () => {
    const file = (n: number, extension: string) => `/uploads/${String(n).repeat(32)}.f.${extension}`;
    const nonce = поставитьСЗагрузкой({
      channelId: 'c1',
      content: 'файлы',
      упоминания: [],
      плитки: ['отчёт.pdf', 'клип.mp4', 'ещё.zip'].map((имя, n) => ({ ключ: `f${n}`, имя, kind: 'file', показ: null })),
      едетКлюч: 'f0',
      готовые: [],
      ответНа: null,
    }) as string;
    плиткаДоехала('f0', { вложение: { url: file(1, 'pdf'), thumbUrl: file(1, 'pdf'), kind: 'file', name: 'отчёт.pdf' } });
    плиткаДоехала('f1', { вложение: { url: file(2, 'mp4'), thumbUrl: picture(7).url, kind: 'video', name: 'клип.mp4' } });
    expect(снятьСтрокуСЗагрузкой('c1', nonce)).toBe('файлы');
    const released = fetches.filter((call) => call.url === '/api/upload/release').map((call) => JSON.parse(call.init.body as string).url);
    expect(released).toEqual([file(1, 'pdf'), file(2, 'mp4'), picture(7).url]);
  });

  it('taking a row back returns its text and hands its uploads back', () => {
    const nonce = start();
    expect(снятьСтрокуСЗагрузкой('c1', nonce)).toBe('фото');
    expect(app().messages.c1.toArray()).toEqual([]);
    expect(fetches.map((call) => call.url)).toEqual(['/api/upload/release']);
  });
});
