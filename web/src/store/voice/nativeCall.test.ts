// @vitest-environment jsdom
// The store's side of a call the native engine carries, with the engine's real choice on the fake
// bridge and a fake room.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetNativeCapabilities } from '../../features/voiceEngine/native/capabilities';
import { forgetNativeEngineState, markNativeFailed } from '../../features/voiceEngine/native/engineState';
import { nativeVoiceSeam } from '../../features/voiceEngine/native';
import { installFakeShell, type FakeShell } from '../../services/bridge/fakeShellForTests';
import { rest, setupRestStub, type Answer } from '../core/restStubForTests';
import { useApp } from '../core/useApp';
import { __защёлкаЗахвата } from './captureLatch';
import { callsOf, fakeRoomFactory, type FakeRoomRecord } from './fakeRoomForTests';
import { freshVoice } from './freshVoiceForTests';
import { CONNECTION, PROOF, ROOM, regionalGrant } from './grantsForTests';
import { leave } from './leave';
import { provideNativeVoice, provideVoiceRoom, type VoiceRoom } from './roomSeam';
import { useVoice } from './useVoice';

setupRestStub();

const CAPABILITIES = { system_reference: false, echo_watch: true, deepfilter: false, sfu_hosts: ['media.example'] };
const GRANT = { url: 'wss://media.example/', token: 'page.tok.en', audioToken: 'aud.io.tok' };
const OLD_PEER = 'Звук переключён на браузерный: в канал зашёл собеседник со старой версией приложения. Шумодав работает. Звук через приложение вернётся со следующим входом, когда собеседник обновится.';

let shell: FakeShell;
let room: FakeRoomRecord;
let undo: (() => void)[];
let fallbackAnswers: Answer[];

const voice = () => useVoice.getState();
const grantBodies = () => rest.fetches.filter((fetch) => fetch.url.endsWith('/voice-token')).map((fetch) => fetch.body as Record<string, unknown>);
const fallbacks = () => rest.fetches.filter((fetch) => fetch.url.endsWith('/voice-native-fallback'));
const toast = (id: string) => useApp.getState().toasts.find((item) => item.id === id);

function useRoom(overrides: Partial<VoiceRoom> = {}): void {
  undo.push(provideVoiceRoom(fakeRoomFactory(room, overrides)));
}

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  freshVoice();
  forgetNativeCapabilities();
  forgetNativeEngineState();
  shell = installFakeShell({
    replies: {
      native_voice_supported: { value: true },
      native_voice_capabilities: { value: { ...CAPABILITIES, voice_safe_receive_levels_v1: true } },
      native_voice_stop: { value: 'AlreadyGone' },
      native_voice_devices: { value: { recording: [], playout: [] } },
      native_voice_alive: { value: false },
    },
  });
  room = { handlers: null, calls: [] };
  undo = [provideNativeVoice(nativeVoiceSeam)];
  useRoom();
  fallbackAnswers = [];
  rest.answer = (url) => {
    if (url.endsWith('/voice-token') || url.endsWith('/call-token')) return { status: 200, body: GRANT };
    if (url.endsWith('/voice-native-fallback')) return fallbackAnswers.shift() ?? { status: 200, body: { canSpeak: true } };
    return { status: 200, body: {} };
  };
});

afterEach(async () => {
  vi.useRealTimers();
  await leave();
  for (const step of undo) step();
  shell.remove();
  vi.restoreAllMocks();
});

describe('a join in the desktop program', () => {
  it('asks for the audio leg and connects with its token under the native limit', async () => {
    await voice().join('v1', 'Общий', 'channel');
    expect(grantBodies()[0]).toMatchObject({ nativeVoice: true, nativeAudioAfterPage: true, nativeSfuHosts: ['media.example'] });
    expect(callsOf(room, 'connect')[0][3]).toMatchObject({ nativeAudioToken: 'aud.io.tok' });
    expect(voice().connected).toBe(true);
  });

  it.each([
    ['a reply without the capability', { ...CAPABILITIES }],
    ['the capability false', { ...CAPABILITIES, voice_safe_receive_levels_v1: false }],
    ['the capability as text', { ...CAPABILITIES, voice_safe_receive_levels_v1: 'true' }],
  ])('stays on the page engine with %s', async (_name, capabilities) => {
    shell.reply('native_voice_capabilities', { value: capabilities });
    await voice().join('v1', 'Общий', 'channel');
    expect(grantBodies()[0].nativeVoice).toBeUndefined();
    expect(callsOf(room, 'connect')[0][3]).toMatchObject({ nativeAudioToken: null });
  });

  it('stays on the page engine once the native engine failed in this page', async () => {
    markNativeFailed();
    await voice().join('v1', 'Общий', 'channel');
    expect(grantBodies()[0].nativeVoice).toBeUndefined();
  });

  it.each([
    ['the native engine', GRANT, 60_000],
    ['the page engine', { url: GRANT.url, token: GRANT.token }, 30_000],
  ])('gives the connect of %s its time limit', async (_name, grant, limit) => {
    rest.answer = (url) => (url.endsWith('/voice-token') ? { status: 200, body: grant } : { status: 200, body: {} });
    useRoom({ connect: () => new Promise<void>(() => undefined) });
    vi.useFakeTimers();
    const joining = voice().join('v1', 'Общий', 'channel');
    await vi.advanceTimersByTimeAsync(limit - 1);
    expect(voice().connecting).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    await joining;
    expect(voice().connecting).toBe(false);
    expect(voice().connected).toBe(false);
  });

  it('hands the connect a fetch of the audio leg for a regional grant that sends it after the page leg', async () => {
    rest.answer = (url) => (url.endsWith('/voice-token') ? { status: 200, body: regionalGrant({ nativeAudioAfterPage: true }) } : { status: 200, body: {} });
    useRoom({ regional: { identity: () => ({ room: ROOM, participantSid: 'PA_1' }), pageProof: () => PROOF, publication: () => null, requestRoute: () => false } });
    await voice().join('v1', 'Общий', 'channel');
    expect(voice().connected).toBe(true);
    const options = callsOf(room, 'connect')[0][3] as { nativeAudioToken: string | null; nativeAudioAfterPage: ((identity: unknown, signal: AbortSignal) => Promise<string>) | null };
    expect(options.nativeAudioToken).toBeNull();
    expect(options.nativeAudioAfterPage).toBeTypeOf('function');
    const asked = rest.fetches.length;
    await options.nativeAudioAfterPage?.({ room: ROOM, participantSid: 'PA_1' }, new AbortController().signal).catch(() => undefined);
    expect(rest.fetches.slice(asked).map((fetch) => [fetch.url, fetch.body])).toEqual([
      ['/api/channels/v1/voice-token', expect.objectContaining({ nativeVoice: true, audioParent: { connection: CONNECTION, participantSid: 'PA_1' }, pageProof: PROOF })],
    ]);
  });

  it('lets the page engine carry a grant without an audio token', async () => {
    rest.answer = (url) => (url.endsWith('/voice-token') ? { status: 200, body: { url: GRANT.url, token: GRANT.token } } : { status: 200, body: {} });
    await voice().join('v1', 'Общий', 'channel');
    expect(callsOf(room, 'connect')[0][3]).toMatchObject({ nativeAudioToken: null });
  });
});

describe('a native sound lost during the call', () => {
  it.each<[string, boolean, Answer[], boolean, string, string]>([
    ['fell back with speaking allowed', false, [], true, 'native-voice:звонок', 'Звук через приложение отвалился посреди разговора — разговор продолжается через браузер, шумодав работает. Причина: микрофон включён, а звук не идёт. Если так повторяется — выключите «Звук через приложение» в настройках.'],
    ['fell back for an old peer', true, [], true, 'native-voice:звонок', OLD_PEER],
    ['fell back into a channel where speaking is forbidden', false, [{ status: 200, body: { canSpeak: false } }], false, 'native-voice:звонок', 'Звук через приложение отвалился. В этом канале говорить нельзя — вы слушаете через браузер.'],
    ['fell back after three 503s', false, [{ status: 503 }, { status: 503 }, { status: 503 }], true, 'native-voice:звонок', 'Звук через приложение отвалился посреди разговора — разговор продолжается через браузер, шумодав работает. Причина: микрофон включён, а звук не идёт. Если так повторяется — выключите «Звук через приложение» в настройках.'],
    ['could not tell the service', false, [{ status: 503 }, { status: 503 }, { status: 503 }, { status: 503 }], false, 'native-voice:откат', 'Не удалось вернуть микрофон странице (сервер ответил 503). Выйдите из канала и войдите снова.'],
    ['got an unreadable answer', false, [{ status: 200, body: { canSpeak: 'yes' } }], false, 'native-voice:откат', 'Не удалось вернуть микрофон странице (сервер ответил непонятно). Выйдите из канала и войдите снова.'],
  ])('%s', async (_name, oldPeer, answers, speaks, key, text) => {
    await voice().join('v1', 'Общий', 'channel');
    fallbackAnswers = [...answers];
    vi.useFakeTimers();
    room.handlers?.onNativeLost(oldPeer ? 'в канал зашёл собеседник со старой версией приложения' : 'микрофон включён, а звук не идёт', true, oldPeer);
    await vi.advanceTimersByTimeAsync(7000);
    const tries = Math.min(4, answers.filter((answer) => answer.status === 503).length + 1);
    expect(fallbacks().map((fetch) => [fetch.url, fetch.method])).toEqual(Array(tries).fill(['/api/channels/v1/voice-native-fallback', 'POST']));
    const back = callsOf(room, 'вернутьМикрофонПослеОтката');
    expect(back.length > 0 ? back[0][0] : null).toBe(key === 'native-voice:откат' ? null : speaks);
    expect(toast(key)?.preview).toBe(text);
  });

  it('tells the service of a sound lost while connecting only once the call is announced', async () => {
    let connect!: () => void;
    useRoom({ connect: () => new Promise<void>((resolve) => (connect = resolve)) });
    const joining = voice().join('v1', 'Общий', 'channel');
    await vi.waitFor(() => expect(connect).toBeTypeOf('function'));
    room.handlers?.onNativeLost('в канал зашёл собеседник со старой версией приложения', true, true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(fallbacks()).toEqual([]);
    connect();
    await joining;
    await vi.waitFor(() => expect(toast('native-voice:звонок')?.preview).toBe(OLD_PEER));
    expect(fallbacks()).toHaveLength(1);
  });

  it('tells the service nothing of a sound lost while connecting when the call ends first', async () => {
    useRoom({ connect: () => new Promise<void>(() => undefined) });
    void voice().join('v1', 'Общий', 'channel');
    await vi.waitFor(() => expect(room.handlers).not.toBeNull());
    room.handlers?.onNativeLost('в канал зашёл собеседник со старой версией приложения', true, true);
    await leave();
    await vi.advanceTimersByTimeAsync(1000);
    expect(fallbacks()).toEqual([]);
    expect(toast('native-voice:откат')).toBeUndefined();
  });

  it('tells the service of a direct call at its own address', async () => {
    useApp.setState({ dms: [{ id: 'd1' } as never] });
    await voice().join('d1', 'Анна', 'dm');
    room.handlers?.onNativeLost('сеанс звука в оболочке завершился', true, false);
    await vi.waitFor(() => expect(fallbacks().map((fetch) => fetch.url)).toEqual(['/api/dms/d1/voice-native-fallback']));
  });

  it('ends the call when nothing can carry the sound', async () => {
    await voice().join('v1', 'Общий', 'channel');
    room.handlers?.onNativeLost('комната отключила звуковую ногу (DuplicateIdentity)', false, false);
    await vi.waitFor(() => expect(voice().channelId).toBeNull());
    expect(fallbacks()).toEqual([]);
  });
});

describe('a native failure at join', () => {
  const failing = (name: string, message: string) => Object.assign(new Error(message), { name });

  it('joins again with the page engine when the native sound may fall back', async () => {
    let made = 0;
    useRoom({ connect: (...args: unknown[]) => (made++ === 0 ? Promise.reject(failing('NativeVoiceFailed', 'нет связи')) : (room.calls.push(['connect', ...args]), Promise.resolve())) });
    shell.reply('native_voice_start', { refusal: 'x' });
    await voice().join('v1', 'Общий', 'channel');
    expect(toast('native-voice:вход')?.preview).toContain('Звук через приложение не поднялся — ');
    markNativeFailed();
    await vi.waitFor(() => expect(voice().connected).toBe(true));
    expect(callsOf(room, 'connect').at(-1)?.[3]).toMatchObject({ nativeAudioToken: null });
  });

  it.each([
    ['busy', 'NativeVoiceBusy', 'native-voice:busy', false],
    ['unconfirmed', 'NativeVoicePhysicalUnconfirmed', 'native-voice:recovery', true],
  ])('leaves when the native side is %s', async (_name, name, key, latched) => {
    useRoom({ connect: () => Promise.reject(failing(name, 'текст')) });
    await voice().join('v1', 'Общий', 'channel');
    expect(toast(key)?.preview).toBe('текст');
    await vi.waitFor(() => expect(voice().channelId).toBeNull());
    expect(__защёлкаЗахвата().взведена).toBe(latched);
  });

  it('releases a removable latch when the physical state is clean, and refuses when it is not', async () => {
    useRoom({ connect: () => Promise.reject(failing('NativeVoicePhysicalUnconfirmed', 'текст')) });
    await voice().join('v1', 'Общий', 'channel');
    useRoom();
    shell.reply('native_voice_alive', { value: true });
    await voice().join('v1', 'Общий', 'channel');
    expect(toast('voice-join-failed')?.preview).toBe('Не подтверждено завершение предыдущего звука. Перезапустите приложение перед новым звонком.');
    shell.reply('native_voice_alive', { value: false });
    await voice().join('v1', 'Общий', 'channel');
    expect(voice().connected).toBe(true);
  });
});

describe('what the store tells the room of a call the native engine may carry', () => {
  it('has the shell follow push-to-talk with the release delay in "ptt" mode only', async () => {
    voice().setInputMode('ptt');
    await voice().join('v1', 'Общий', 'channel');
    expect(callsOf(room, 'setPttFollow').at(-1)).toEqual([200]);
    voice().setPttReleaseDelay(450);
    expect(callsOf(room, 'setPttFollow').at(-1)).toEqual([450]);
    voice().setInputMode('voice');
    expect(callsOf(room, 'setPttFollow').at(-1)).toEqual([null]);
    voice().setPttReleaseDelay(300);
    expect(callsOf(room, 'setPttFollow').at(-1)).toEqual([null]);
  });

  it("passes a person's screen sound volume to the room", async () => {
    await voice().join('v1', 'Общий', 'channel');
    voice().setScreenAudioVolume('boris~v', 0.25);
    expect(callsOf(room, 'setScreenVolume')).toEqual([['boris~v', 0.25]]);
  });

  it.each<[string, string | null, 'playout' | 'recording', 'default' | 'lost' | 'returned' | 'revive', boolean]>([
    ['a playout move on the default output', null, 'playout', 'default', true],
    ['a playout revive on the "default" alias', 'default', 'playout', 'revive', true],
    ['a playout move on a chosen device', 'headset-1', 'playout', 'lost', false],
    ['a return to the chosen output', null, 'playout', 'returned', false],
    ['a microphone move', null, 'recording', 'default', false],
  ])('marks the call output moved for %s as the echo path needs', async (_name, output, flow, why, moved) => {
    if (output !== null) localStorage.setItem('quoval_output_device', output);
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    await voice().join('v1', 'Общий', 'channel');
    room.handlers?.onDeviceMoved(flow, 'Колонки', why);
    expect(voice().echoOutputMoved).toBe(moved);
    await leave();
    expect(voice().echoOutputMoved).toBe(false);
    localStorage.removeItem('quoval_output_device');
  });
});
