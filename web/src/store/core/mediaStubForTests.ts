// For tests of the frame handlers: a signed-in store under fake timers, connection handles, and a
// recording stand-in of the media side.
import { afterEach, beforeAll, beforeEach, vi } from 'vitest';
import type { ConnectionBoundReply } from '../../services/gateway/frame';
import type { VoiceCallSession } from '../../shared/wire/voice';
import { loadWireValidation } from '../../shared/wireValidation';
import { sessionCore } from '../../services/session/sessionCore';
import { useSession } from '../../services/session/useSession';
import { installFrameHandlers } from '../session/frames';
import { resetCallFrames } from '../calls/frames';
import { resetVoiceFrames } from '../calls/voiceFrames';
import { resetRaidGuards } from '../guilds/frames';
import { connectMedia, type RoomVoice, type CallSounds, type CallNotices } from './mediaLink';
import { initialAppState, useApp, type AppState } from './useApp';

export const ME = '76561198000000001';

/** Every test starts signed in, with a fresh dispatcher and the given store state. */
export function setupFrameStore(state: () => Partial<AppState> = () => ({})): void {
  beforeAll(async () => {
    installFrameHandlers();
    await loadWireValidation();
  });
  beforeEach(() => {
    vi.useFakeTimers();
    resetCallFrames();
    resetVoiceFrames();
    resetRaidGuards();
    sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
    useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } } as never);
    useApp.setState({ ...initialAppState(), ...state() });
    return () => vi.useRealTimers();
  });
}

/** A reply handle that keeps what was sent on it. */
export function handle(current = true): ConnectionBoundReply & { sent: unknown[] } {
  const sent: unknown[] = [];
  return { sent, lifetime: {}, current: () => current, send: (frame) => (sent.push(frame), true) };
}

export interface RecordedCall {
  channelId: string | null;
  connected: boolean;
  kind: 'channel' | 'dm' | null;
  regionConnection: unknown;
  нагрузкаУзла: boolean;
}

const detach: (() => void)[] = [];

afterEach(() => {
  for (const undo of detach.splice(0)) undo();
});

/** The user's call as given; session checks pass when the session is "s1". */
export function stubVoice(call: Partial<RecordedCall> = {}): RoomVoice & { call: RecordedCall } {
  const voice = {
    call: { channelId: null, connected: false, kind: null, regionConnection: null, нагрузкаУзла: false, ...call },
    звонок: () => voice.call,
    currentVoiceCallSession: (): VoiceCallSession | null => null,
    rememberDmContinuation: vi.fn(),
    join: vi.fn(),
    leave: vi.fn(),
    reannounce: vi.fn(),
    voiceKickApplies: vi.fn((channelId: string, session: unknown) => channelId === voice.call.channelId && session === 's1'),
    voiceSourceRefusalApplies: vi.fn(() => true),
    dropPrefetchedToken: vi.fn(),
    callCheck: vi.fn((channelId: string) => (channelId === voice.call.channelId ? () => true : null)),
    applyShareViewerFrame: vi.fn(),
    setShareViewer: vi.fn(),
    replaceShareViewers: vi.fn(),
    setShareViewers: vi.fn(),
    зрительПоказа: vi.fn(),
    задатьНагрузкуУзла: vi.fn(),
    сверитьЗрителей: vi.fn(),
    stopCamera: vi.fn(),
    stopScreenShare: vi.fn(),
    applyVoiceRouteNotice: vi.fn(async () => 'applied'),
  };
  detach.push(connectMedia('голос', voice));
  return voice;
}

/** The sounds of the user's own call and switches, each a mock. */
export const ownCallSounds = () => ({
  joinCall: vi.fn(),
  leaveCall: vi.fn(),
  moved: vi.fn(),
  muteOn: vi.fn(),
  muteOff: vi.fn(),
  deafenOn: vi.fn(),
  deafenOff: vi.fn(),
  pttOn: vi.fn(),
  pttOff: vi.fn(),
});

export function stubSounds(): CallSounds {
  const sounds = { ...ownCallSounds(), message: vi.fn(), peerJoin: vi.fn(), peerLeave: vi.fn(), streamStart: vi.fn(), streamStop: vi.fn(), ringStart: vi.fn(), ringStop: vi.fn() };
  detach.push(connectMedia('звуки', sounds));
  return sounds;
}

export function stubNotices(): CallNotices {
  const notices = { show: vi.fn(), close: vi.fn(), flash: vi.fn() };
  detach.push(connectMedia('уведомления', notices));
  return notices;
}
