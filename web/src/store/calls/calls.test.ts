// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ConnectionBoundReply, GatewayFrame } from '../../services/gateway/frame';
import { callInvitationLedger } from './callLedger';
import { acceptIncoming, dismissIncoming, onOutgoing, onRepeatResult, позвонитьЕщё, resetCallRequests } from './calls';
import { resetCallFrames } from './frames';
import { FakeLink } from '../core/fakeLinkForTests';
import { setGatewayConnection } from '../core/connection';
import type { CallSounds, CallNotices } from '../core/mediaLink';
import { stubNotices, stubSounds, stubVoice } from '../core/mediaStubForTests';
import { ME, setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

setupRestStub();

const U1 = '76561198000000002';
const U2 = '76561198000000003';
const id = (n: number) => `3f2504e0-4f89-41d3-9a0c-${String(n).padStart(12, '0')}`;
const session = { connection: { region: 'fi', generation: id(9), revision: '1' }, participantSid: 'PA_me' };

function bound(current = true): ConnectionBoundReply & { sent: GatewayFrame[] } {
  const sent: GatewayFrame[] = [];
  return { sent, lifetime: {}, current: () => current, send: (frame) => (current ? (sent.push(frame), true) : false) };
}

let link: FakeLink;
let voice: ReturnType<typeof stubVoice>;
let sounds: CallSounds;
let notices: CallNotices;

// An invitation from U1 ringing the user in d1, as the ledger keeps it.
const invitation = () => ({
  realmId: id(1),
  callId: id(2),
  invitationId: id(6),
  deliveryId: id(5),
  channelId: 'd1',
  callRevision: 1,
  revision: 1,
  ordinal: 1,
  state: 'ringing',
});

const outgoing = (extra: Record<string, unknown> = {}) => ({
  realmId: id(1),
  callId: id(2),
  claimId: id(3),
  deliveryId: id(4),
  channelId: 'd1',
  session,
  callRevision: 1,
  revision: 1,
  everAnswered: false,
  ringing: [{ id: U1, ordinal: 1, remainingMs: 30_000 }],
  ...extra,
});

beforeEach(() => {
  link = new FakeLink();
  setGatewayConnection(link);
  voice = stubVoice({ channelId: 'd1', connected: true, kind: 'dm' });
  voice.currentVoiceCallSession = () => session as never;
  sounds = stubSounds();
  notices = stubNotices();
});

afterEach(() => {
  resetCallRequests();
  resetCallFrames();
  setGatewayConnection(null);
});

describe('answers to an incoming call', () => {
  it('declining an invitation answers on the connection that delivered it, not on a newer one', () => {
    const delivering = bound(false);
    callInvitationLedger.apply(ME, delivering.lifetime, invitation());
    setApp({ incomingCall: { channelId: 'd1', from: { id: U1 }, invitation: invitation(), reply: delivering } });
    expect(callInvitationLedger.current(ME, invitation())).toBe(true);
    dismissIncoming();
    expect(link.sent).toEqual([]);
    expect(app().incomingCall).toBeNull();
    expect(sounds.ringStop).toHaveBeenCalledOnce();
    expect(notices.close).toHaveBeenCalledWith('call:d1');
    expect(callInvitationLedger.current(ME, invitation())).toBe(false);
  });

  it('declining a ring of the older protocol sends call:decline; accepting sends nothing', () => {
    const live = bound();
    setApp({ incomingCall: { channelId: 'd1', from: { id: U1 }, invitation: { deliveryId: id(5) }, reply: live } });
    dismissIncoming();
    expect(live.sent).toEqual([{ t: 'call:invitation-receipt', d: { deliveryId: id(5), intent: 'declined' } }]);
    setApp({ incomingCall: { channelId: 'd2', from: { id: U1 }, ringAt: 1 } });
    dismissIncoming();
    expect(link.sent).toEqual([{ t: 'call:decline', d: { channelId: 'd2' } }]);
    setApp({ incomingCall: { channelId: 'd3', from: { id: U1 }, ringAt: 1 } });
    acceptIncoming();
    expect(app().incomingCall).toBeNull();
    expect(link.sent).toHaveLength(1);
    expect(notices.close).toHaveBeenLastCalledWith('call:d3');
  });
});

describe('позвонитьЕщё', () => {
  it('without a call realm rings again the older way', () => {
    expect(позвонитьЕщё('d1', U1)).toBe(true);
    expect(link.sent).toEqual([{ t: 'call:ring-again', d: { channelId: 'd1', userId: U1 } }]);
  });

  it('on the invitation protocol repeats over the connection of the outgoing call', () => {
    const origin = bound();
    onOutgoing(outgoing(), origin);
    expect(origin.sent).toEqual([{ t: 'call:outgoing-receipt', d: { deliveryId: id(4) } }]);
    expect(позвонитьЕщё('d1', U2)).toBe(true);
    expect(link.sent).toEqual([]);
    const request = origin.sent[1].d as Record<string, unknown>;
    expect(origin.sent[1].t).toBe('call:invitation-repeat');
    expect(request).toEqual({ nonce: expect.any(String), realmId: id(1), callId: id(2), claimId: id(3), channelId: 'd1', target: U2, session });
    onRepeatResult({ request, status: 'created', retryAfterMs: 0 }, origin);
    expect(app().toasts.at(-1)).toMatchObject({ id: 'dm-repeat', authorName: 'Звонок', preview: 'Повторный вызов запрошен' });
  });

  it('the outgoing record of an earlier call in the conversation is not used', () => {
    const origin = bound();
    onOutgoing(outgoing(), origin);
    voice.currentVoiceCallSession = () => ({ ...session, participantSid: 'PA_next' }) as never;
    expect(позвонитьЕщё('d1', U1)).toBe(true);
    expect(origin.sent).toHaveLength(1);
    expect(link.sent).toEqual([{ t: 'call:ring-again', d: { channelId: 'd1', userId: U1 } }]);
  });

  it.each([
    { name: 'oneself', run: () => позвонитьЕщё('d1', ME) },
    { name: 'a call the user is not in', run: () => позвонитьЕщё('d9', U1) },
  ])('is ignored for $name', ({ run }) => {
    expect(run()).toBe(false);
    expect(link.sent).toEqual([]);
    expect(app().toasts).toEqual([]);
  });

  it('a realm without an outgoing record, or a dead origin connection, cannot be asked: the toast says so', () => {
    callInvitationLedger.apply(ME, {}, invitation());
    expect(позвонитьЕщё('d1', U1)).toBe(false);
    const origin = bound();
    onOutgoing(outgoing(), origin);
    origin.current = () => false;
    expect(позвонитьЕщё('d1', U1)).toBe(false);
    expect(app().toasts.at(-1)).toMatchObject({ id: 'dm-repeat', preview: 'Не удалось подтвердить запрос вызова. Проверьте соединение.' });
    expect(link.sent).toEqual([]);
  });

  it('at most 8 repeats wait for their answer; an unanswered one ends in the toast', async () => {
    onOutgoing(outgoing(), bound());
    const results = Array.from({ length: 9 }, () => позвонитьЕщё('d1', U1));
    expect(results.filter(Boolean)).toHaveLength(8);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(app().toasts.at(-1)?.preview).toBe('Не удалось подтвердить запрос вызова. Проверьте соединение.');
    expect(позвонитьЕщё('d1', U1)).toBe(true);
  });
});

describe('call:outgoing', () => {
  it('marks who is rung until their deadline; an older revision or another realm changes nothing', async () => {
    const origin = bound();
    onOutgoing(outgoing({ revision: 2, ringing: [{ id: U1, ordinal: 2, remainingMs: 5000 }, { id: U2, ordinal: 1, remainingMs: 0 }] }), origin);
    expect(app().звоним.d1).toEqual({ [U1]: { до: expect.any(Number), моноДо: expect.any(Number), повтор: true } });
    onOutgoing(outgoing({ revision: 1, ringing: [] }), origin);
    expect(Object.keys(app().звоним.d1)).toEqual([U1]);
    onOutgoing(outgoing({ realmId: id(7) }), origin);
    expect(origin.sent).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(5100);
    expect(app().звоним.d1).toEqual({});
  });

  it('is dropped when the user is not in that call', () => {
    voice.call.channelId = 'd2';
    const origin = bound();
    onOutgoing(outgoing(), origin);
    expect(origin.sent).toEqual([]);
    expect(app().звоним).toEqual({});
  });
});
