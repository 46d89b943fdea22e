// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { useSession } from '../../services/session/useSession';
import { callInvitationLedger, type InvitationFrame } from './callLedger';
import { onEvent, onGatewayFrame } from '../session/frames';
import { handle as connection, ME, stubNotices, stubSounds, stubVoice, setupFrameStore } from '../core/mediaStubForTests';
import { app, setApp } from '../core/useApp';

const BOB = '76561198000000002';
const U = (n: number) => `3f2504e0-4f89-41d3-9a0c-0305e82c${String(3300 + n).padStart(4, '0')}`;
const from = { id: BOB, name: 'Борис', avatar: null };

const invitation = (extra: Partial<InvitationFrame> & Record<string, unknown> = {}) => ({
  realmId: U(1),
  callId: U(2),
  invitationId: U(3),
  deliveryId: U(4),
  channelId: 'd1',
  callRevision: 1,
  revision: 1,
  ordinal: 1,
  state: 'ringing',
  deadlineMs: 30_000,
  remainingMs: 20_000,
  from,
  ...extra,
});

const KIRA = '76561198000000003';
const members = (...ids: string[]) => ids.map((steamId64) => ({ steamId64, name: steamId64, avatar: null }));
setupFrameStore(() => ({
  dms: [
    { id: 'd1', type: 'dm', members: members(ME, BOB) },
    { id: 'd3', type: 'dm', members: members(BOB, KIRA) },
  ] as never,
}));

describe('the invitation ledger', () => {
  const line = {};
  it.each([
    ['the same frame again', {}, 'duplicate'],
    ['an older call', { callRevision: 0 }, 'stale'],
    ['another call of the same revision', { callId: U(9) }, 'refused'],
    ['a lower ordinal', { ordinal: 0 }, 'stale'],
    ['another invitation of the same ordinal', { invitationId: U(9) }, 'refused'],
    ['the same revision in another state', { state: 'declined' }, 'refused'],
    ['a newer revision that ended', { revision: 2, state: 'ended' }, 'clear'],
    ['a newer call', { callRevision: 2, callId: U(9) }, 'show'],
    ['another realm on the same connection', { realmId: U(9) }, 'refused'],
  ])('after a shown invitation, %s is "%s"', (_, change, answer) => {
    expect(callInvitationLedger.apply(ME, line, invitation())).toBe('show');
    expect(callInvitationLedger.apply(ME, line, invitation(change))).toBe(answer);
  });

  it('another realm on a new connection starts over; settling ends the current invitation', () => {
    callInvitationLedger.apply(ME, line, invitation());
    expect(callInvitationLedger.apply(ME, {}, invitation({ realmId: U(9), callRevision: 0 }))).toBe('show');
    expect(callInvitationLedger.current(ME, invitation({ realmId: U(9) }))).toBe(true);
    callInvitationLedger.settle(ME, invitation({ realmId: U(9) }));
    expect(callInvitationLedger.current(ME, invitation({ realmId: U(9) }))).toBe(false);
    expect(callInvitationLedger.hasRealm(ME)).toBe(true);
    expect(callInvitationLedger.hasRealm(BOB)).toBe(false);
  });
});

describe('incoming calls', () => {
  it('a new invitation is receipted and rings; it lapses with its time and settles', () => {
    const sounds = stubSounds();
    const notices = stubNotices();
    const line = connection();
    onGatewayFrame({ t: 'call:invitation', d: invitation() }, line);
    expect(line.sent).toEqual([{ t: 'call:invitation-receipt', d: { deliveryId: U(4) } }]);
    expect(app().incomingCall).toMatchObject({ channelId: 'd1', from });
    expect(sounds.ringStart).toHaveBeenCalled();
    expect(notices.show).toHaveBeenCalledWith('Входящий звонок', 'Борис', expect.objectContaining({ tag: 'call:d1', force: true }));
    vi.advanceTimersByTime(20_000);
    expect(app().incomingCall).toBeNull();
    expect(notices.close).toHaveBeenCalledWith('call:d1');
    expect(callInvitationLedger.current(ME, invitation())).toBe(false);
  });

  it('the same invitation from a new connection replaces the shown one; an ended one takes it away', () => {
    onGatewayFrame({ t: 'call:invitation', d: invitation() }, connection());
    const second = connection();
    onGatewayFrame({ t: 'call:invitation', d: invitation({ deliveryId: U(5) }) }, second);
    expect(app().incomingCall).toMatchObject({ invitation: { deliveryId: U(5) }, reply: second });
    onGatewayFrame({ t: 'call:invitation', d: invitation({ deliveryId: U(6), revision: 2, state: 'answered' }) }, second);
    expect(app().incomingCall).toBeNull();
  });

  it('invitations from ignored people or into the room the user is in are not shown', () => {
    setApp({ ignored: [{ steamId64: BOB }] });
    onGatewayFrame({ t: 'call:invitation', d: invitation() }, connection());
    expect(app().incomingCall).toBeNull();
    setApp({ ignored: [] });
    stubVoice({ channelId: 'd1', connected: true });
    onGatewayFrame({ t: 'call:invitation', d: invitation({ channelId: 'd1', callRevision: 2, callId: U(9) }) }, connection());
    expect(app().incomingCall).toBeNull();
  });

  it.each([
    ['an unknown conversation', { channelId: 'd9' }],
    ['a conversation the user is not in', { channelId: 'd3' }],
    ['a caller outside the conversation', { from: { id: KIRA, name: 'Кира', avatar: null } }],
    ['the user as the caller', { from: { id: ME, name: 'Алиса', avatar: null } }],
  ])('a call into %s opens no card, on either protocol', (_, change) => {
    const sounds = stubSounds();
    onEvent({ t: 'call:ring', d: { channelId: 'd1', callId: 'x', from, ringAt: Date.now(), ...change } });
    expect(app().incomingCall).toBeNull();
    onGatewayFrame({ t: 'call:invitation', d: invitation(change) }, connection());
    expect(app().incomingCall).toBeNull();
    expect(sounds.ringStart).not.toHaveBeenCalled();
  });

  it.each([
    ['without a conversation', { callId: 'x', from, ringAt: 1 }],
    ['without a caller', { channelId: 'd1', callId: 'x' }],
    ['with a caller without an id', { channelId: 'd1', from: { name: 'Борис' } }],
    ['as a list', []],
  ])('a ring frame %s does nothing and throws nothing', (_, d) => {
    expect(() => onEvent({ t: 'call:ring', d } as never)).not.toThrow();
    expect(app().incomingCall).toBeNull();
  });

  it('once calls run on invitations, older ring frames are ignored', () => {
    onGatewayFrame({ t: 'call:invitation', d: invitation({ state: 'ended' }) }, connection());
    onEvent({ t: 'call:ring', d: { channelId: 'd2', callId: 'x', from, ringAt: Date.now() } });
    onEvent({ t: 'call:ring-blocked', d: {} });
    expect(app().incomingCall).toBeNull();
    expect(app().toasts).toEqual([]);
  });
});

describe('the older ring protocol', () => {
  it('a ring clears itself 30 s after its ring time; a missed one keeps its notice through the cancel', () => {
    const notices = stubNotices();
    onEvent({ t: 'call:ring', d: { channelId: 'd1', callId: 'x', from, ringAt: Date.now() - 25_000 } });
    expect(app().incomingCall).toMatchObject({ callId: 'x' });
    vi.advanceTimersByTime(5_000);
    expect(app().incomingCall).toBeNull();
    onEvent({ t: 'call:ring-missed', d: { channelId: 'd1', from } });
    expect(notices.show).toHaveBeenLastCalledWith('Пропущенный звонок', 'Борис', expect.objectContaining({ tag: 'call:d1', silent: true }));
    notices.close = vi.fn();
    onEvent({ t: 'call:ring-cancel', d: { channelId: 'd1' } });
    expect(notices.close).not.toHaveBeenCalled();
  });

  it('rings sent expire after 32 s; a hold without a person drops the channel\'s rings', () => {
    onEvent({ t: 'call:ring-sent', d: { channelId: 'd1', userIds: [BOB], всё: true } });
    onEvent({ t: 'call:ring-sent', d: { channelId: 'd2', userIds: [BOB], всё: true } });
    onEvent({ t: 'call:ring-held', d: { channelId: 'd2', retryAfterMs: 4500 } });
    expect(app().звоним.d2).toBeUndefined();
    expect(app().toasts[0].preview).toBe('Вы только что звонили в эту переписку — повторный вызов пройдёт через 5 с. Собеседнику пока не звонит.');
    vi.advanceTimersByTime(31_000);
    expect(Object.keys(app().звоним.d1)).toEqual([BOB]);
    vi.advanceTimersByTime(1_100);
    expect(app().звоним.d1).toEqual({});
  });

  it('a decline ends the user\'s call in that conversation', () => {
    const voice = stubVoice({ channelId: 'd1', connected: true });
    onEvent({ t: 'call:declined', d: { channelId: 'd1' } });
    expect(voice.leave).toHaveBeenCalledWith({ by: 'declined' });
  });

  it('a guild call left alone records why; a call of another session is not ended', () => {
    const voice = stubVoice({ channelId: 'v1', connected: true });
    onEvent({ t: 'call:drop', d: { channelId: 'v1', session: 'other' } });
    expect(voice.leave).not.toHaveBeenCalled();
    onEvent({ t: 'call:drop', d: { channelId: 'v1', session: 's1' } });
    expect(voice.leave).toHaveBeenCalledWith({ by: 'alone' });
    expect(app().причинаКонцаЗвонка).toBe('одни');
  });
});

describe('guild and account frames', () => {
  it('the paid level and its end follow the frame; a malformed one is dropped', () => {
    onEvent({ t: 'me:level', d: { level: 'подписка', levelUntil: '2031-01-01T00:00:00Z' } });
    onEvent({ t: 'me:level', d: { level: 'золото', levelUntil: null } });
    expect(useSession.getState().user).toMatchObject({ level: 'подписка', levelUntil: '2031-01-01T00:00:00Z' });
    onEvent({ t: 'me:level', d: { level: 'все', levelUntil: null } });
    expect(useSession.getState().user).toMatchObject({ level: 'все', levelUntil: null });
  });

  it('a raid guard clears itself at its end; lifted early by someone else it says so', () => {
    onEvent({ t: 'guild:raid', d: { guildId: 'g1', until: Date.now() + 60_000, reason: 'fresh' } });
    expect(app().набеги.g1).toMatchObject({ reason: 'fresh' });
    vi.advanceTimersByTime(60_000);
    expect(app().набеги.g1).toBeUndefined();
    onEvent({ t: 'guild:raid', d: { guildId: 'g1', until: Date.now() + 60_000 } });
    onEvent({ t: 'guild:raid', d: { guildId: 'g1', until: null, by: 'Борис', byId: BOB } });
    expect(app().toasts[0]).toMatchObject({ id: 'raidlift-g1', authorName: 'Защита от набега', preview: 'Борис снял(а) защиту: новые аккаунты снова входят и пишут.' });
  });

  it('a raid guard lasting beyond the longest timer stays on until its end', () => {
    const until = Date.now() + 30 * 86_400_000;
    onEvent({ t: 'guild:raid', d: { guildId: 'g1', until } });
    vi.advanceTimersByTime(2 ** 31);
    expect(app().набеги.g1).toMatchObject({ until });
    vi.advanceTimersByTime(until - Date.now());
    expect(app().набеги.g1).toBeUndefined();
  });

  it('a ban from the official server forgets it', () => {
    setApp({ guilds: [{ id: 'g1', name: 'QUORIN', icon: null, ownerId: BOB }], officialGuild: { id: 'g1', name: 'QUORIN', icon: null } } as never);
    onEvent({ t: 'guild:banned', d: { guildId: 'g1' } });
    expect(app().officialGuild).toBeNull();
    expect(app().toasts[0].authorName).toBe('Бан на «QUORIN»');
  });
});
