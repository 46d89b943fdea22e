// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useSession } from '../../services/session/useSession';
import { sessionCore } from '../../services/session/sessionCore';
import { setGatewayConnection } from '../core/connection';
import { FakeLink } from '../core/fakeLinkForTests';
import { acknowledge, refuse, resetOutbox } from './outboxSend';
import { createProfileShare, profileLink } from './profileShare';
import type { Message } from '../core/types';

const ME = '76561198000000001';
const FRIEND = '76561198000000002';

type Answer = { status: number; body?: unknown };
let answer: () => Answer = () => ({ status: 404 });
let asked: unknown[] = [];
let link: FakeLink;

const signIn = (id: string) => useSession.setState({ status: 'in', выходим: false, user: { steamId64: id, name: 'Алиса', avatar: null, status: 'online', settings: {} } });

beforeEach(() => {
  vi.useFakeTimers();
  asked = [];
  answer = () => ({ status: 404 });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (_url: string, init: RequestInit) => {
      asked.push(JSON.parse(String(init.body)));
      const { status, body } = answer();
      return new Response(JSON.stringify(body ?? {}), { status, headers: { 'content-type': 'application/json' } });
    }),
  );
  resetOutbox();
  link = new FakeLink();
  setGatewayConnection(link);
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
  signIn(ME);
});

afterEach(() => {
  setGatewayConnection(null);
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const frames = () => link.sent.filter((frame) => frame.t === 'msg:send').map((frame) => frame.d as Record<string, unknown>);
const share = () => createProfileShare(FRIEND, () => true)!;
const echo = (nonce: string) => acknowledge(nonce, { id: '17000000000000009', channelId: 'c1' } as Message);
const stored = (nonce: string, message: Record<string, unknown>) => ({ status: 200, body: { nonces: { [nonce]: message.id }, messages: [message] } });

describe('profile shares', () => {
  it.each([
    ['a malformed id', 'steam:1', true],
    ['a bot id', 'b0123456789abcdefghijklmn', true],
    ['nobody signed in', FRIEND, false],
  ])('gives no sender for %s', (_case, id, signedIn) => {
    if (!signedIn) useSession.setState({ status: 'out', user: null });
    expect(createProfileShare(id, () => true)).toBeNull();
  });

  it('sends the note and the link once per chat; a settled chat answers again without a second frame', async () => {
    const sender = share();
    expect(sender.link).toBe(profileLink(FRIEND));
    const first = sender.send('c1', '  глянь  ');
    const [body] = frames();
    expect(body).toEqual({ channelId: 'c1', content: `глянь\n${profileLink(FRIEND)}`, profileShareId: FRIEND, attachment: null, nonce: expect.any(String) });
    expect(sender.send('c1', 'глянь')).toStrictEqual(first);
    echo(String(body.nonce));
    await expect(first).resolves.toEqual({ ок: true, метка: body.nonce });
    await expect(sender.send('c1', 'глянь', true)).resolves.toMatchObject({ ок: true });
    expect(frames()).toHaveLength(1);
  });

  it('refuses a sixth chat, a note over 2000 characters, a missing chat and a note that is no text', async () => {
    const sender = share();
    for (let n = 1; n <= 5; n += 1) void sender.send(`c${n}`);
    await expect(sender.send('c6')).resolves.toMatchObject({ ок: false, почему: 'Выбрано слишком много получателей' });
    const other = share();
    await expect(other.send('c1', 'я'.repeat(2001))).resolves.toMatchObject({ почему: 'Сообщение слишком длинное' });
    await expect(other.send('')).resolves.toMatchObject({ почему: 'Не выбран получатель' });
    await expect(other.send('c1', 42 as unknown as string)).resolves.toMatchObject({ почему: 'Некорректное сообщение' });
    expect(frames()).toHaveLength(5);
  });

  it('repeats a refused chat only when asked, under the same nonce with retry', async () => {
    const sender = share();
    const first = sender.send('c1');
    const nonce = String(frames()[0].nonce);
    refuse(nonce, { reason: 'slowmode' }, false);
    await expect(first).resolves.toMatchObject({ ок: false, почему: 'медленный режим' });
    await expect(sender.send('c1')).resolves.toMatchObject({ почему: 'медленный режим' });
    expect(frames()).toHaveLength(1);
    const again = sender.send('c1', '', true);
    expect(frames()[1]).toMatchObject({ nonce, retry: true });
    echo(nonce);
    await expect(again).resolves.toMatchObject({ ок: true });
  });

  it('a frame the connection cannot take is withdrawn and reported as not sent', async () => {
    link.accept = false;
    const withdraw = vi.spyOn(link, 'отозвать');
    await expect(share().send('c1')).resolves.toMatchObject({ ок: false, почему: 'Нет связи. Сообщение не отправлено' });
    expect(withdraw).toHaveBeenCalled();
  });

  it('silence leaves the chat in doubt; the check settles it by nonce, author and chat, at most once a minute', async () => {
    const sender = share();
    const first = sender.send('c1');
    const second = sender.send('c2');
    const [one, two] = frames().map((body) => String(body.nonce));
    await vi.advanceTimersByTimeAsync(10_000);
    await expect(first).resolves.toEqual({ ок: false, метка: one, почему: 'Отправка не подтверждена. Проверьте доставку или откройте переписку', неизвестно: true });
    await second;

    answer = () => ({ status: 200, body: { nonces: { [one]: 'm1', [two]: 'm2' }, messages: [{ id: 'm1', authorId: ME, channelId: 'c1' }, { id: 'm2', authorId: ME, channelId: 'elsewhere' }] } });
    const [checkedOne, checkedTwo] = await Promise.all([sender.send('c1', '', true), sender.send('c2', '', true)]);
    expect(asked).toEqual([{ nonces: [one, two] }]);
    expect(checkedOne).toMatchObject({ ок: true });
    // Not found where it was sent: safe to repeat under the same nonce.
    expect(checkedTwo).toMatchObject({ ок: false, почему: 'не доставлено' });
    expect(frames()).toHaveLength(2);
  });

  it('a check whose reply names more messages than nonces settles nothing, and waits a minute before asking again', async () => {
    const sender = share();
    const first = sender.send('c1');
    const nonce = String(frames()[0].nonce);
    await vi.advanceTimersByTimeAsync(10_000);
    await first;
    answer = () => ({ status: 200, body: { nonces: { [nonce]: 'm1' }, messages: [{ id: 'm1', authorId: ME, channelId: 'c1' }, { id: 'm2', authorId: ME, channelId: 'c1' }] } });
    await expect(sender.send('c1')).resolves.toMatchObject({ неизвестно: true });
    answer = () => stored(nonce, { id: 'm1', authorId: ME, channelId: 'c1' });
    await expect(sender.send('c1')).resolves.toMatchObject({ неизвестно: true });
    expect(asked).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(60_000);
    await expect(sender.send('c1')).resolves.toMatchObject({ ок: true });
  });

  it('cancelling, or another account signing in, ends the attempts as cancelled', async () => {
    const sender = share();
    const waiting = sender.send('c1');
    sender.cancel();
    await expect(waiting).resolves.toMatchObject({ ок: false, почему: 'Отправка отменена', отменено: true, неизвестно: true });

    const next = share();
    const pending = next.send('c2');
    signIn(FRIEND);
    await expect(pending).resolves.toMatchObject({ отменено: true });
    await expect(next.send('c3')).resolves.toEqual({ ок: false, метка: '', почему: 'Отправка отменена', отменено: true });
  });
});
