// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { inviteByLink, sendDirect, sendInviteLink, resetInviteLinks } from './inviteLinks';
import { FakeLink } from '../core/fakeLinkForTests';
import { setGatewayConnection } from '../core/connection';
import { acknowledge, refuse, resetOutbox } from '../chat/outboxSend';
import { ME, rest, setupRestStub } from '../core/restStubForTests';
import type { Message } from '../core/types';
import { app, setApp } from '../core/useApp';

setupRestStub();

const U1 = '76561198000000002';

let link: FakeLink;
const sends = () => link.sent.filter((frame) => frame.t === 'msg:send').map((frame) => frame.d as { channelId: string; content: string; nonce: string; retry?: true });
const invites = () => rest.fetches.filter((item) => item.url === '/api/guilds/g1/invites').length;
const echo = (nonce: string) => acknowledge(nonce, { id: 'm1', channelId: 'd1' } as Message);
const direct = { id: 'd1', type: 'dm', name: null, icon: null, members: [{ steamId64: ME, name: 'Алиса', avatar: null }, { steamId64: U1, name: 'Борис', avatar: null }] };

beforeEach(() => {
  link = new FakeLink();
  setGatewayConnection(link);
  setApp({ guilds: [{ id: 'g1', name: 'Клуб', icon: null, ownerId: ME } as never] });
  rest.answer = (url) => (url === '/api/guilds/g1/invites' ? { status: 201, body: { code: 'AbCd1234' } } : url === '/api/dms' ? { status: 200, body: direct } : { status: 200, body: {} });
});

afterEach(() => {
  resetInviteLinks();
  resetOutbox();
  setGatewayConnection(null);
});

describe('sendInviteLink', () => {
  it('calls for the same target share one send; the echo settles it', async () => {
    const first = sendInviteLink('g1', { dmId: 'd1' });
    expect(sendInviteLink('g1', { dmId: 'd1' })).toBe(first);
    await vi.advanceTimersByTimeAsync(0);
    expect(sends()).toEqual([{ channelId: 'd1', content: `Заходи на «Клуб» — ${location.origin}/invite/AbCd1234`, nonce: expect.any(String) }]);
    echo(sends()[0].nonce);
    expect(await first).toBe(true);
    expect(invites()).toBe(1);
  });

  it('an unconfirmed send is repeated with its nonce and the retry flag, with no new invite', async () => {
    const first = sendInviteLink('g1', { steamId64: U1 });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await first).toBeNull();
    const again = sendInviteLink('g1', { steamId64: U1 });
    await vi.advanceTimersByTimeAsync(0);
    const [one, two] = sends();
    expect(two).toEqual({ ...one, retry: true });
    expect(invites()).toBe(1);
    expect(rest.fetches.filter((item) => item.url === '/api/dms')).toHaveLength(1);
    echo(two.nonce);
    expect(await again).toBe(true);
  });

  it('a refusal ends the entry: the next call starts afresh', async () => {
    const first = sendInviteLink('g1', { dmId: 'd1' });
    await vi.advanceTimersByTimeAsync(0);
    refuse(sends()[0].nonce, { reason: 'undeliverable' }, false);
    expect(await first).toBe(false);
    void sendInviteLink('g1', { dmId: 'd1' });
    await vi.advanceTimersByTimeAsync(0);
    expect(sends()[1].nonce).not.toBe(sends()[0].nonce);
  });

  it('with 128 sends waiting for the service a new target is refused', async () => {
    link.accept = false;
    const waiting = await Promise.all(Array.from({ length: 128 }, (_, n) => sendInviteLink('g1', { dmId: `d${n}` })));
    expect(waiting.every((result) => result === null)).toBe(true);
    expect(await sendInviteLink('g1', { dmId: 'другой' })).toBe(false);
    expect(app().toasts.at(-1)).toMatchObject({ authorName: 'Приглашение не отправлено', preview: 'Слишком много приглашений ждут ответа сервера — повторите их по одному.' });
    link.accept = true;
    const known = sendInviteLink('g1', { dmId: 'd0' });
    await vi.advanceTimersByTimeAsync(0);
    echo(sends()[0].nonce);
    expect(await known).toBe(true);
  });

  it.each([
    { url: '/api/guilds/g1/invites', status: 403, title: 'Не удалось', text: 'Нужно право приглашать на этот сервер (сервер «Клуб»).' },
    { url: '/api/dms', status: 403, title: 'Приглашение не отправлено', text: 'Этому человеку сейчас нельзя написать — этот человек принимает сообщения не от всех.' },
  ])('a refused $url', async ({ url, status, title, text }) => {
    const answer = rest.answer;
    rest.answer = (asked) => (asked === url ? { status, body: {} } : answer(asked));
    expect(await sendInviteLink('g1', { steamId64: U1 })).toBe(false);
    expect(app().toasts.at(-1)).toMatchObject({ authorName: title, preview: text });
    expect(sends()).toEqual([]);
  });
});

describe('inviteByLink and sendDirect', () => {
  it('inviteByLink opens the DM and sends the link through the outbox', async () => {
    expect(await inviteByLink('g1', U1)).toBe(true);
    expect(app().currentDmId).toBe('d1');
    expect(app().messages.d1.at(-1)).toMatchObject({ pending: true, content: `Заходи на «Клуб» — ${location.origin}/invite/AbCd1234` });
  });

  it('sendDirect answers true on the echo and names a closed DM', async () => {
    const sending = sendDirect(U1, '  привет  ');
    await vi.advanceTimersByTimeAsync(0);
    expect(sends()[0]).toMatchObject({ channelId: 'd1', content: 'привет' });
    echo(sends()[0].nonce);
    expect(await sending).toBe(true);
    rest.answer = () => ({ status: 403, body: {} });
    expect(await sendDirect(U1, 'ещё')).toBe(false);
    expect(app().toasts.at(-1)).toMatchObject({ authorName: 'Сообщение не отправлено', preview: 'Этот человек принимает сообщения не от всех.' });
  });

  it('sendDirect without a connection is not confirmed', async () => {
    link.accept = false;
    expect(await sendDirect(U1, 'привет')).toBeNull();
  });
});
