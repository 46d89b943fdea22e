// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setGatewayConnection } from '../core/connection';
import { FakeLink } from '../core/fakeLinkForTests';
import { ME, rest, setupRestStub } from '../core/restStubForTests';
import { useApp } from '../core/useApp';
import { __защёлкаЗахвата, followRetirement } from './captureLatch';
import { callsOf, fakeRoomFactory, type FakeRoomRecord } from './fakeRoomForTests';
import { freshVoice } from './freshVoiceForTests';
import { CONNECTION, PROOF, ROOM, regionalGrant } from './grantsForTests';
import { leave } from './leave';
import { provideVoiceRoom, type MediaSource, type RoomUpdate, type SourcePublication, type VoiceRoom } from './roomSeam';
import { roomVoice } from './roomVoice';
import type { Participant } from './state';
import { useVoice } from './useVoice';

setupRestStub();

const SID = 'PA_page1';
const SESSION = { connection: CONNECTION, participantSid: SID };
const IDENTITY = { room: ROOM, participantSid: SID };
const NEWER = { ...CONNECTION, generation: '6ec0bd7f-11c0-43da-975e-2a8ad9ebae0b', revision: '8' };
const RECEIPT = '1b4e28ba-2fa1-41d2-883f-0016d3cca427';
const MOVED = 'Голосовое подключение изменилось. Войдите в звонок ещё раз.';
const DM_CALL = { realmId: '2c1d3f9e-8b7a-4c6d-9e0f-1a2b3c4d5e6f', callId: '3d2e4f0a-9c8b-4d7e-8f1a-2b3c4d5e6f70', claimId: '4e3f5a1b-0d9c-4e8f-9a2b-3c4d5e6f7081' };

let link: FakeLink;
let room: FakeRoomRecord;
let stopRoom: () => void;
let live: Record<MediaSource, SourcePublication | null>;
let identity: typeof IDENTITY | null;
let routeAccepted: boolean;

const voice = () => useVoice.getState();
const sent = (type: string) => link.sent.filter((frame) => frame.t === type).map((frame) => frame.d);
const grantBodies = () => rest.fetches.filter((fetch) => /\/(voice|call)-token$/.test(fetch.url)).map((fetch) => fetch.body as Record<string, unknown>);

function useRoom(overrides: Partial<VoiceRoom> = {}): void {
  stopRoom();
  stopRoom = provideVoiceRoom(
    fakeRoomFactory(room, {
      regional: {
        identity: () => identity,
        pageProof: (actor) => (actor === ME && identity ? PROOF : null),
        publication: (source, wantLive) => (wantLive ? live[source] : { revision: live[source]?.revision ?? 3, trackSids: [] }),
        requestRoute: (...args) => {
          room.calls.push(['requestRegionalRoute', ...args]);
          return routeAccepted;
        },
      },
      ...overrides,
    }),
  );
}

const local = (flags: Partial<Participant>): RoomUpdate => ({
  ...(useVoice.getState() as unknown as RoomUpdate),
  participants: [{ identity: ME, speaking: false, muted: false, sharingScreen: false, camOn: false, volume: 1, volumeBlocked: null, isLocal: true, ...flags }],
});

beforeEach(() => {
  link = freshVoice();
  room = { handlers: null, calls: [] };
  stopRoom = () => undefined;
  live = { camera: null, screen: null };
  identity = IDENTITY;
  routeAccepted = true;
  useRoom();
  rest.answer = (url) => (/\/(voice|call)-token$/.test(url) ? { status: 200, body: regionalGrant() } : { status: 200, body: {} });
  useApp.setState({ channelGuild: { v1: 'g1' } });
});

afterEach(async () => {
  await leave();
  stopRoom();
  setGatewayConnection(null);
  vi.restoreAllMocks();
});

async function joinRegional(): Promise<void> {
  await voice().join('v1', 'Общий', 'channel');
  expect(voice()).toMatchObject({ connected: true, regionConnection: CONNECTION });
}

describe('a regional call speaks of its session', () => {
  it('every frame names the session, the entry the page proof too, and the farewell leaves before the room closes', async () => {
    let leavesAtClose = -1;
    useRoom({ disconnect: async () => void (leavesAtClose = sent('voice:leave').length) });
    await joinRegional();
    expect(roomVoice.currentVoiceCallSession()).toEqual(SESSION);
    expect(sent('voice:join')).toEqual([expect.objectContaining({ channelId: 'v1', session: SESSION, pageProof: PROOF })]);
    expect(sent('voice:mic')).toEqual([{ channelId: 'v1', muted: false, deafened: false, session: SESSION }]);
    expect(sent('voice:screen')).toEqual([{ channelId: 'v1', sharing: false, session: SESSION, publication: { revision: 3, trackSids: [] } }]);
    expect(sent('voice:cam')).toEqual([{ channelId: 'v1', cam: false, session: SESSION, publication: { revision: 3, trackSids: [] } }]);
    await leave({ by: 'button' });
    expect(sent('voice:leave')).toEqual([{ channelId: 'v1', session: SESSION }]);
    expect(leavesAtClose).toBe(1);
    expect(roomVoice.currentVoiceCallSession()).toBeNull();
  });

  it.each([
    ['no session identity', () => (identity = null)],
    ['a room in another generation', () => (identity = { ...IDENTITY, room: 'vr_00000000000000000000000000000000' })],
  ])('a regional join whose room shows %s fails with the words of a moved session and says nothing', async (_case, arrange) => {
    arrange();
    await voice().join('v1', 'Общий', 'channel');
    expect(voice()).toMatchObject({ channelId: null, connected: false, error: MOVED });
    expect(sent('voice:join')).toEqual([]);
    expect(callsOf(room, 'disconnect')).toEqual([['failed']]);
  });

  it('switching the camera on waits for its live publication, which announces it; switching off waits until none is live', async () => {
    await joinRegional();
    room.handlers?.onUpdate(local({}));
    link.sent = [];
    room.handlers?.onUpdate(local({ camOn: true }));
    expect(voice().camOn).toBe(true);
    expect(sent('voice:cam')).toEqual([]);
    live.camera = { revision: 4, trackSids: ['TR_cam'] };
    room.handlers?.onSourcePublished('camera');
    expect(sent('voice:cam')).toEqual([{ channelId: 'v1', cam: true, session: SESSION, publication: { revision: 4, trackSids: ['TR_cam'] } }]);
    link.sent = [];
    room.handlers?.onUpdate(local({ camOn: false }));
    expect(sent('voice:cam')).toEqual([]);
    live.camera = null;
    room.handlers?.onUpdate(local({ camOn: true }));
    room.handlers?.onUpdate(local({ camOn: false }));
    expect(sent('voice:cam')).toEqual([{ channelId: 'v1', cam: false, session: SESSION, publication: { revision: 3, trackSids: [] } }]);
  });

  it('a plain call announces the local screen as it changes, without session or publication', async () => {
    rest.answer = (url) => (url.endsWith('/voice-token') ? { status: 200, body: { url: 'wss://room.example/', token: 'a.b.c' } } : { status: 200, body: {} });
    await voice().join('v1', 'Общий', 'channel');
    link.sent = [];
    room.handlers?.onUpdate(local({}));
    room.handlers?.onUpdate(local({ sharingScreen: true }));
    room.handlers?.onSourcePublished('screen');
    expect(sent('voice:screen')).toEqual([{ channelId: 'v1', sharing: true }]);
    expect(voice().screenSharing).toBe(true);
  });
});

describe('kicks and refusals from the gateway', () => {
  it.each([
    ['the same session', 'v1', SESSION, true],
    ['another participant', 'v1', { ...SESSION, participantSid: 'PA_other' }, false],
    ['another channel', 'v2', SESSION, false],
    ['no session in a regional call', 'v1', undefined, false],
    ['a session that does not parse', 'v1', { connection: CONNECTION }, false],
  ])('a kick naming %s applies or not', async (_case, channelId, session, applies) => {
    await joinRegional();
    expect(roomVoice.voiceKickApplies(channelId, session)).toBe(applies);
  });

  it.each([
    ['the live publication, its sids in another order', { revision: 4, trackSids: ['TR_b', 'TR_a'] }, true],
    ['an older revision', { revision: 3, trackSids: ['TR_a', 'TR_b'] }, false],
    ['one sid of two', { revision: 4, trackSids: ['TR_a'] }, false],
  ])('a screen refusal naming %s applies or not', async (_case, publication, applies) => {
    await joinRegional();
    live.screen = { revision: 4, trackSids: ['TR_a', 'TR_b'] };
    expect(roomVoice.voiceSourceRefusalApplies('v1', SESSION, 'screen', publication)).toBe(applies);
    live.screen = null;
    expect(roomVoice.voiceSourceRefusalApplies('v1', SESSION, 'screen', publication)).toBe(false);
  });
});

describe('route notices', () => {
  const notice = (overrides: Record<string, unknown> = {}) => ({ receipt: RECEIPT, channelId: 'v1', previous: SESSION, next: NEWER, ...overrides });

  it.each([
    ['a newer connection', notice(), 'started', [[ME, IDENTITY, true]]],
    ['the end of the region', notice({ next: null }), 'declined', [[ME, IDENTITY, false]]],
    ['another channel', notice({ channelId: 'v2' }), 'declined', []],
    ['the current generation again', notice({ next: { ...CONNECTION, revision: '9' } }), 'wait', []],
    ['an older revision elsewhere', notice({ next: { ...NEWER, revision: '6' } }), 'wait', []],
    ['another session moving elsewhere', notice({ previous: { ...SESSION, participantSid: 'PA_old' } }), 'declined', []],
    ['a frame that does not parse', notice({ receipt: 'x' }), 'wait', []],
  ])('%s gets its answer', async (_case, frame, answer, routes) => {
    await joinRegional();
    expect(await roomVoice.applyVoiceRouteNotice(frame, () => true)).toBe(answer);
    expect(callsOf(room, 'requestRegionalRoute')).toEqual(routes);
  });

  it('waits while the engine refuses, a retirement is in flight, or the connection is no longer current', async () => {
    await joinRegional();
    routeAccepted = false;
    expect(await roomVoice.applyVoiceRouteNotice(notice(), () => true)).toBe('wait');
    routeAccepted = true;
    expect(await roomVoice.applyVoiceRouteNotice(notice(), () => false)).toBe('wait');
    let settle: (confirmed: boolean) => void = () => undefined;
    followRetirement(new Promise<boolean>((resolve) => (settle = resolve)));
    expect(await roomVoice.applyVoiceRouteNotice(notice(), () => true)).toBe('wait');
    settle(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(await roomVoice.applyVoiceRouteNotice(notice(), () => true)).toBe('started');
  });

  it('a notice for an older session of this very connection asks for the call again, at most every 8 s', async () => {
    await joinRegional();
    const stale = notice({ previous: { ...SESSION, participantSid: 'PA_old' }, next: { ...CONNECTION, revision: '9' } });
    link.sent = [];
    expect(await roomVoice.applyVoiceRouteNotice(stale, () => true)).toBe('wait');
    expect(await roomVoice.applyVoiceRouteNotice(stale, () => true)).toBe('wait');
    expect(sent('voice:join')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(8000);
    expect(await roomVoice.applyVoiceRouteNotice(stale, () => true)).toBe('wait');
    expect(sent('voice:join')).toHaveLength(2);
  });
});

describe('the engine moving a regional call', () => {
  it('a proven stop followed by the drop rejoins on a fresh grant of the next connection', async () => {
    await joinRegional();
    rest.answer = (url) => (url.endsWith('/voice-token') ? { status: 200, body: regionalGrant({ connection: NEWER, token: regionalGrant().token }) } : { status: 200, body: {} });
    let settle: (confirmed: boolean) => void = () => undefined;
    const stop = new Promise<boolean>((resolve) => (settle = resolve));
    room.handlers?.onCaptureRetiring(stop);
    const handlers = room.handlers;
    void stop.then(() => handlers?.onDropped({ причина: null, рестарт: true, послеВходаМс: 1000, вСети: true }));
    settle(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(voice().лестница).toBe(true);
    expect(grantBodies().at(-1)?.rejoin).toMatchObject({ попытка: 1, рестарт: true });
  });

  it.each([
    ['an unproven stop', (handlers: NonNullable<FakeRoomRecord['handlers']>) => handlers.onCaptureRetiring(Promise.resolve(false)), true, null],
    ['a refused recovery', (handlers: NonNullable<FakeRoomRecord['handlers']>) => handlers.onRecoveryRefused('Стоп не подтверждён.', true), true, 'Стоп не подтверждён.'],
    ['a closed region', (handlers: NonNullable<FakeRoomRecord['handlers']>) => handlers.onRegionClosed(), false, null],
  ])('%s ends the call as it should', async (_case, act, latched, toast) => {
    await joinRegional();
    act(room.handlers!);
    await vi.advanceTimersByTimeAsync(0);
    expect(__защёлкаЗахвата()).toEqual({ взведена: latched, снимаема: !latched });
    if (toast) expect(useApp.getState().toasts.at(-1)?.preview).toBe(toast);
    if (!latched || toast) {
      expect(voice()).toMatchObject({ channelId: null, connected: false });
      expect(callsOf(room, 'disconnect')).toEqual([['native']]);
    }
  });
});

describe('a regional DM call carried on', () => {
  const outgoing = (session: unknown) => ({ ...DM_CALL, channelId: 'd1', session, deliveryId: RECEIPT });

  it('adopts a continuation of its own session into the record and rejoins the ladder with it', async () => {
    await voice().join('d1', 'Разговор', 'dm');
    roomVoice.rememberDmContinuation(outgoing({ ...SESSION, participantSid: 'PA_other' }), ME, () => true);
    expect(JSON.parse(sessionStorage.getItem('quoval_voice') ?? '{}').dmAcceptance).toBeUndefined();
    roomVoice.rememberDmContinuation(outgoing(SESSION), 'someone-else', () => true);
    roomVoice.rememberDmContinuation(outgoing(SESSION), ME, () => false);
    expect(JSON.parse(sessionStorage.getItem('quoval_voice') ?? '{}').dmAcceptance).toBeUndefined();
    roomVoice.rememberDmContinuation(outgoing(SESSION), ME, () => true);
    const purpose = { kind: 'continue', ...DM_CALL, session: SESSION };
    expect(JSON.parse(sessionStorage.getItem('quoval_voice') ?? '{}').dmAcceptance).toEqual({ actor: ME, purpose });
    room.handlers?.onDropped({ причина: 2, рестарт: false, послеВходаМс: 5000, вСети: true });
    rest.answer = (url) => (url.endsWith('/call-token') ? { status: 200, body: regionalGrant({ dmInvitation: purpose }) } : { status: 200, body: {} });
    await vi.advanceTimersByTimeAsync(0);
    expect(grantBodies().at(-1)?.dmInvitation).toEqual(purpose);
    expect(voice()).toMatchObject({ connected: true, channelId: 'd1' });
  });

  it('a DM expectation for a guild channel is refused before anything begins', async () => {
    await voice().join('v1', 'Общий', 'channel', undefined, { dmInvitation: { kind: 'continue', ...DM_CALL, session: SESSION } });
    expect(voice().channelId).toBeNull();
    expect(useApp.getState().toasts.at(-1)?.preview).toBe('Этот звонок уже недоступен.');
    expect(grantBodies()).toEqual([]);
  });
});
