// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { useSession } from '../../services/session/useSession';
import { onEvent, onGatewayFrame } from '../session/frames';
import { connectMedia } from '../core/mediaLink';
import { handle as reply, ME, stubSounds, stubVoice, setupFrameStore } from '../core/mediaStubForTests';
import { app, setApp } from '../core/useApp';

const BOB = '76561198000000002';
const EVE = '76561198000000003';
const U = (n: number) => `3f2504e0-4f89-41d3-9a0c-0305e82c${String(3300 + n).padStart(4, '0')}`;
const person = (id: string, name: string, extra: Record<string, unknown> = {}) => ({ id, name, ...extra });

setupFrameStore(() => ({ voiceNames: { v1: 'Лобби' }, channelGuild: { v1: 'g1', v2: 'g1' } }));

describe('rosters', () => {
  it.each<[string, unknown]>([
    ['a row without an id', { users: [person(BOB, 'Борис'), { name: 'Никто' }] }],
    ['a numeric id', { users: [{ id: 7, name: 'Семь' }] }],
    ['a flag of another type', { users: [person(BOB, 'Борис', { muted: 'yes' })] }],
    ['a delta flag of another type', { upd: [{ id: BOB, cam: 1 }] }],
    ['a delta without an id', { upd: [{ muted: true }] }],
    ['a roster that is not a list', { users: { [BOB]: person(BOB, 'Борис') } }],
    ['an oversized roster', { users: Array.from({ length: 501 }, (_, index) => person(`p${index}`, `Гость ${index}`)) }],
  ])('refuses %s and keeps the room as it was', (_name, body) => {
    stubVoice({ channelId: 'v1', connected: true });
    stubSounds();
    onEvent({ t: 'voice:state', d: { channelId: 'v1', users: [person(ME, 'Алиса'), person(BOB, 'Борис')] } });
    const before = app().voiceStates.v1;
    onEvent({ t: 'voice:state', d: { channelId: 'v1', ...(body as object) } });
    expect(app().voiceStates.v1).toBe(before);
  });

  it('in the user\'s room arrivals, departures and shares play their cues; quick rejoins and entrance sounds stay quiet', () => {
    const voice = stubVoice({ channelId: 'v1', connected: true });
    const sounds = stubSounds();
    onEvent({ t: 'voice:state', d: { channelId: 'v1', users: [person(ME, 'Алиса'), person(BOB, 'Борис')] } });
    expect(sounds.peerJoin).toHaveBeenCalledWith(['Борис']);
    onEvent({ t: 'voice:state', d: { channelId: 'v1', users: [person(ME, 'Алиса')] } });
    expect(sounds.peerLeave).toHaveBeenCalledWith(['Борис']);
    vi.advanceTimersByTime(1000);
    onEvent({ t: 'voice:state', d: { channelId: 'v1', users: [person(ME, 'Алиса'), person(BOB, 'Борис'), person(EVE, 'Ева', { joinSound: U(1) })] } });
    expect(sounds.peerJoin).toHaveBeenCalledTimes(1);
    onEvent({ t: 'voice:state', d: { channelId: 'v1', upd: [{ id: BOB, sharing: true }] } });
    expect(sounds.streamStart).toHaveBeenCalledWith('Борис');
    expect(voice.сверитьЗрителей).toHaveBeenLastCalledWith([ME, BOB, EVE], [BOB]);
  });

  it('rooms the user is not in change quietly and do not reconcile viewers', () => {
    const voice = stubVoice({ channelId: 'v2', connected: true });
    const sounds = stubSounds();
    onEvent({ t: 'voice:state', d: { channelId: 'v1', users: [person(BOB, 'Борис', { sharing: true })] } });
    expect(app().voiceStates.v1).toEqual([expect.objectContaining({ id: BOB, sharing: true, muted: false, avatar: null })]);
    expect(sounds.peerJoin).not.toHaveBeenCalled();
    expect(voice.сверитьЗрителей).not.toHaveBeenCalled();
  });

  it('people who arrive end their calling entries; an unknown room\'s partial frame adds nobody', () => {
    setApp({ звоним: { d1: { [BOB]: { до: Date.now() + 30_000 }, [EVE]: { до: Date.now() + 30_000 } } } });
    onEvent({ t: 'voice:state', d: { channelId: 'd1', users: [person(BOB, 'Борис')] } });
    expect(Object.keys(app().звоним.d1)).toEqual([EVE]);
    onEvent({ t: 'voice:state', d: { channelId: 'nowhere', upd: [{ id: BOB, muted: true }] } });
    expect(app().voiceStates.nowhere).toEqual([]);
  });

  it('stamped rosters of another realm, or out of order, are dropped', () => {
    const cut = (realm: string, revision: number, users: unknown[]) => ({ t: 'voice:state', d: { channelId: 'v1', users, authority: { realm, revision } } });
    onEvent(cut(U(1), 3, [person(BOB, 'Борис')]));
    onEvent(cut(U(2), 9, []));
    onEvent(cut(U(1), 2, []));
    expect(app().voiceStates.v1).toHaveLength(1);
    onEvent({ t: 'voice:state', d: { channelId: 'v1', users: [person(BOB, 'Борис'), person(EVE, 'Ева')], authority: { realm: U(1), revision: 4 }, upd: [] } });
    expect(app().voiceStates.v1).toHaveLength(1);
  });

  it('a guild snapshot drops the guild\'s rooms it no longer lists; a DM snapshot drops the missing DM rooms and the stale ring', () => {
    setApp({ voiceStates: { v2: [], d1: [], d2: [] }, incomingCall: { channelId: 'd2', from: person(BOB, 'Борис') } });
    onEvent({ t: 'voice:activity', d: { channelGuild: { v1: 'g1' }, channelName: { v1: 'Новое имя' }, states: { v1: [person(BOB, 'Борис')] }, ages: { v1: 60_000 } } });
    expect(Object.keys(app().voiceStates).sort()).toEqual(['d1', 'd2', 'v1']);
    expect(app().voiceNames.v1).toBe('Новое имя');
    expect(app().voiceStarts.v1).toBe(Date.now() - 60_000);
    onEvent({ t: 'voice:activity', d: { dmSnapshot: true, states: { d1: [person(BOB, 'Борис')] }, ringing: [] } });
    expect(Object.keys(app().voiceStates).sort()).toEqual(['d1', 'v1']);
    expect(app().incomingCall).toBeNull();
  });
});

describe('share viewers and the node', () => {
  it.each([
    ['changes go whole to the voice store', { changes: [{ sharer: BOB, gen: 'g', add: [EVE] }], snapshot: true }, 'applyShareViewerFrame', ['v1', [{ sharer: BOB, gen: 'g', add: [EVE] }], true]],
    ['one viewer moves', { viewer: EVE, sharer: null }, 'setShareViewer', ['v1', EVE, null]],
    ['a replacement keeps a valid revision and epoch', { viewers: { [BOB]: [EVE] }, replace: true, revision: 7, epoch: 'e' }, 'replaceShareViewers', ['v1', { [BOB]: [EVE] }, false, 7, 'e']],
    ['a replacement drops a bad revision', { viewers: { [BOB]: [] }, replace: true, revision: -1, epoch: 5, snapshot: true }, 'replaceShareViewers', ['v1', { [BOB]: [] }, true, undefined, undefined]],
    ['a map without replace is set', { viewers: { [BOB]: [EVE] } }, 'setShareViewers', ['v1', { [BOB]: [EVE] }, false]],
  ])('%s', (_, d, method, args) => {
    const voice = stubVoice({ channelId: 'v1', connected: true });
    onEvent({ t: 'voice:viewers', d: { channelId: 'v1', ...d } });
    expect((voice as unknown as Record<string, ReturnType<typeof vi.fn>>)[method]).toHaveBeenCalledWith(...args);
  });

  it('malformed viewer maps and viewer joins outside the user\'s room change nothing', () => {
    const voice = stubVoice({ channelId: 'v1', connected: true });
    onEvent({ t: 'voice:viewers', d: { channelId: 'v1', viewers: { [BOB]: [1] } } });
    onEvent({ t: 'voice:viewer', d: { channelId: 'v2', viewer: EVE, on: true } });
    expect(voice.setShareViewers).not.toHaveBeenCalled();
    expect(voice.зрительПоказа).not.toHaveBeenCalled();
    onEvent({ t: 'voice:viewer', d: { channelId: 'v1', viewer: EVE, on: true } });
    expect(voice.зрительПоказа).toHaveBeenCalledWith(EVE, true);
  });

  it('a node turning heavy warns only a connected user who watches someone else', () => {
    const voice = stubVoice({ channelId: 'v1', connected: true });
    setApp({ voiceStates: { v1: [{ id: BOB, name: 'Борис', muted: false, deafened: false, sharing: true, cam: false, srvMuted: false, srvDeafened: false }] } });
    onEvent({ t: 'voice:load', d: { heavy: true } });
    expect(voice.задатьНагрузкуУзла).toHaveBeenCalledWith(true);
    expect(app().toasts[0]).toMatchObject({ id: 'voice-load', preview: 'Сервер голоса сейчас нагружен — чужие показы экрана временно в облегчённом качестве' });
    voice.call.нагрузкаУзла = true;
    setApp({ toasts: [] });
    onEvent({ t: 'voice:load', d: { heavy: true } });
    expect(app().toasts).toEqual([]);
  });
});

describe('the user\'s call', () => {
  it.each([
    ['closed', 'Лобби', 'канал-удалён', 'channel', 'Канал «Лобби» удалён — звонок завершён'],
    ['forbidden', undefined, 'закрыли', 'channel', 'Доступ к каналу закрыт — изменились ваши роли или правила канала'],
    ['node-full', 'Лобби', null, 'full', 'Голос сейчас заполнен целиком — все линии заняты. Попробуйте через минуту.'],
    ['kicked', 'Лобби', 'нет-сервера', 'guild', null],
    ['odd', undefined, null, 'kick', 'Вас отключили от звонка'],
  ])('a kick for %s leaves the call with its reason and words', (reason, channelName, cause, by, text) => {
    const voice = stubVoice({ channelId: 'v1', connected: true });
    onEvent({ t: 'voice:kicked', d: { channelId: 'v1', channelName, reason, session: 's1' } });
    expect(app().причинаКонцаЗвонка).toBe(cause);
    expect(voice.leave).toHaveBeenCalledWith({ by });
    expect(app().toasts[0]?.preview ?? null).toBe(text);
  });

  it('a kick of another session, or after the channel was deleted, says nothing', () => {
    const voice = stubVoice({ channelId: 'v1', connected: true });
    onEvent({ t: 'voice:kicked', d: { channelId: 'v1', reason: 'lost', session: 'old' } });
    expect(voice.leave).not.toHaveBeenCalled();
    onEvent({ t: 'channel:delete', d: { channelId: 'v1' } });
    onEvent({ t: 'voice:kicked', d: { channelId: 'v1', reason: 'closed', session: 's1' } });
    expect(voice.leave).toHaveBeenCalledWith({ by: 'channel' });
    expect(app().toasts).toEqual([]);
  });

  it('a refused entry drops the token and leaves the room; a session-less one waits for no regional call', () => {
    const voice = stubVoice({ channelId: 'v1', connected: true });
    onEvent({ t: 'voice-refused', d: { channelId: 'v1', reason: 'too-fast', retryAfterMs: 0, session: 's1' } });
    expect(voice.dropPrefetchedToken).toHaveBeenCalledWith('v1');
    expect(voice.leave).toHaveBeenCalledWith({ by: 'channel' });
    expect(app().toasts[0]).toMatchObject({ authorName: 'Слишком часто', preview: 'Вы слишком часто переходите между каналами. Подождите немного.' });
    voice.call.regionConnection = { region: 'msk' };
    onEvent({ t: 'voice-refused', d: { channelId: 'v2', reason: 'full', limit: 3 } });
    expect(voice.dropPrefetchedToken).toHaveBeenCalledTimes(1);
  });

  it('a screen refusal with a session needs a current connection and valid records, then stops the share', () => {
    const voice = stubVoice({ channelId: 'v1', connected: true });
    const session = { connection: { region: 'msk', generation: U(1), revision: '1' }, participantSid: 'PA_x' };
    const frame = { channelId: 'v1', reason: 'source-publication-refused', session, publication: { revision: 2, trackSids: ['TR_a'] }, users: [person(BOB, 'Борис')] };
    onGatewayFrame({ t: 'screen-refused', d: frame }, reply(false));
    onGatewayFrame({ t: 'screen-refused', d: { ...frame, publication: { revision: -1, trackSids: [] } } }, reply());
    expect(voice.stopScreenShare).not.toHaveBeenCalled();
    onGatewayFrame({ t: 'screen-refused', d: frame }, reply());
    expect(voice.stopScreenShare).toHaveBeenCalled();
    expect(app().voiceStates.v1).toHaveLength(1);
    expect(app().toasts[0]).toMatchObject({ id: 'screen-refused-source-publication-refused', authorName: 'Демонстрация экрана', preview: 'Этот показ уже был отклонён. Остановите и запустите демонстрацию снова.' });
  });

  it('an older camera refusal names the room and is ignored once rosters come from a realm', () => {
    stubVoice({ channelId: 'v1', connected: true });
    onEvent({ t: 'cam-refused', d: { channelId: 'v1', reason: 'too-many-cams' } });
    expect(app().toasts[0]).toMatchObject({ id: 'cam-refused-too-many-cams', authorName: 'Камера', where: 'Лобби' });
    setApp({ toasts: [], voiceProjectionRealm: U(1) });
    onEvent({ t: 'cam-refused', d: { channelId: 'v1', reason: 'too-many-cams' } });
    expect(app().toasts).toEqual([]);
  });

  it('a move follows only when the user sits in the room it names', () => {
    const voice = stubVoice({ channelId: 'v1', connected: true });
    onEvent({ t: 'voice:move', d: { from: 'v2', channelId: 'v3', channelName: 'Тихая' } });
    expect(voice.join).not.toHaveBeenCalled();
    onEvent({ t: 'voice:move', d: { from: 'v1', channelId: 'v3', channelName: 'Тихая', by: 'Борис' } });
    expect(voice.join).toHaveBeenCalledWith('v3', 'Тихая', 'channel', undefined, { безВопроса: true, безВида: true });
    expect(app().toasts[0]).toMatchObject({ id: 'moved-v3', preview: 'Вас перевели в «Тихая» · Борис' });
  });

  it('a guild deleted under the call ends it without a word about the channel', () => {
    const voice = stubVoice({ channelId: 'v1', connected: true });
    setApp({ guilds: [{ id: 'g1', name: 'Клуб', icon: null, ownerId: BOB }] as never });
    onEvent({ t: 'guild:delete', d: { guildId: 'g1' } });
    onEvent({ t: 'voice:kicked', d: { channelId: 'v1', reason: 'closed', session: 's1' } });
    expect(voice.leave).toHaveBeenCalledWith({ by: 'guild' });
    expect(app().toasts.map((toast) => toast.preview)).toEqual(['Сервер «Клуб» удалён']);
  });

  const roomInvite = (extra: Record<string, unknown> = {}) => ({ from: person(BOB, 'Борис'), channelId: 'v1', channelName: 'Лобби', guildId: 'g1', guildName: 'Клуб', guildIcon: null, code: null, ...extra });

  it('an invitation into a room from a friend is shown and rings the message cue', () => {
    const sounds = stubSounds();
    setApp({ friends: [{ steamId64: BOB }] });
    onEvent({ t: 'voice:invite', d: roomInvite() });
    expect(app().voiceInvite).toMatchObject({ channelId: 'v1', guildName: 'Клуб' });
    expect(sounds.message).toHaveBeenCalledWith(false);
  });

  it.each([
    ['from an ignored friend', { from: person(EVE, 'Ева') }],
    ['from a stranger', { from: person('76561198000000009', 'Незнакомец') }],
    ['from the user', { from: person(ME, 'Алиса') }],
    ['without its inviter', { from: undefined }],
    ['without a room', { channelId: undefined }],
    ['without a guild', { guildId: 7 }],
  ])('an invitation %s is dropped without a sound', (_, change) => {
    const sounds = stubSounds();
    setApp({ friends: [{ steamId64: BOB }, { steamId64: EVE }], ignored: [{ steamId64: EVE }] });
    expect(() => onEvent({ t: 'voice:invite', d: roomInvite(change) })).not.toThrow();
    expect(app().voiceInvite).toBeNull();
    expect(sounds.message).not.toHaveBeenCalled();
  });

  it('someone the user talks with in a conversation may invite too', () => {
    setApp({ dms: [{ id: 'd1', type: 'dm', members: [{ steamId64: ME }, { steamId64: BOB }] }] as never });
    onEvent({ t: 'voice:invite', d: roomInvite() });
    expect(app().voiceInvite).toMatchObject({ channelId: 'v1' });
  });
});

describe('connection-bound voice frames', () => {
  it('a route notice is receipted at once and again when the voice side declines it', async () => {
    const voice = stubVoice({ channelId: 'v1', connected: true });
    voice.applyVoiceRouteNotice = vi.fn(async () => 'declined');
    const handle = reply();
    const notice = { receipt: U(5), channelId: 'v1', previous: { connection: { region: 'msk', generation: U(1), revision: '1' }, participantSid: 'PA_x' }, next: null };
    onGatewayFrame({ t: 'voice:route-notice', d: notice }, handle);
    expect(handle.sent).toEqual([{ t: 'voice:route-receipt', d: { receipt: U(5) } }]);
    await vi.waitFor(() => expect(handle.sent).toHaveLength(2));
    expect(handle.sent[1]).toEqual({ t: 'voice:route-receipt', d: { receipt: U(5), intent: 'declined' } });
  });

  it('soundboard frames go on only during the call of their channel, and entrance plays only with entrance sounds on', async () => {
    stubVoice({ channelId: 'v1', connected: true });
    const intake = vi.fn();
    const detach = connectMedia('panel', async () => intake);
    const sound = { ch: 'v1', u: BOB, s: 'airhorn', v: 1, n: 'Гудок' };
    onGatewayFrame({ t: 'voice:sound', d: { ...sound, ch: 'v2' } }, reply());
    onGatewayFrame({ t: 'voice:sound', d: sound }, reply(false));
    useSession.setState({ user: { ...useSession.getState().user, settings: { entranceSoundsOff: true } } } as never);
    onGatewayFrame({ t: 'voice:sound', d: { ...sound, k: 'join' } }, reply());
    onGatewayFrame({ t: 'voice:sound', d: sound }, reply());
    await vi.waitFor(() => expect(intake).toHaveBeenCalledTimes(1));
    expect(intake.mock.calls[0][0]).toEqual({ t: 'voice:sound', d: sound });
    detach();
  });

  it('an entrance acknowledgement is settled only from the current connection and when well formed', () => {
    const settle = vi.fn();
    const detach = connectMedia('entrySound', settle);
    onGatewayFrame({ t: 'voice:entry-ack', d: { ch: 'v1', r: U(3), custom: true } }, reply(false));
    onGatewayFrame({ t: 'voice:entry-ack', d: { ch: 'v1', r: 'не-uuid', custom: true } }, reply());
    onGatewayFrame({ t: 'voice:entry-ack', d: { ch: 'v1', r: U(3), custom: true } }, reply());
    expect(settle.mock.calls).toEqual([['v1', U(3), true]]);
    detach();
  });
});
