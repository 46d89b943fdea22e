// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeLink } from '../core/fakeLinkForTests';
import { setGatewayConnection } from '../core/connection';
import { ME, rest, setupRestStub } from '../core/restStubForTests';
import { useApp } from '../core/useApp';
import { afkAfterMs } from './afk';
import { followDevices } from './devicePresence';
import { leave } from './leave';
import { resetJoinRate } from './joinRate';
import { fakeRoomFactory, type FakeRoomRecord } from './fakeRoomForTests';
import { provideVoiceRoom, type RoomGate } from './roomSeam';
import { initialVoiceFields } from './state';
import { migrateStoredSettings, readStoredSettings, screenQualityOf } from './storedSettings';
import { useVoice } from './useVoice';
import { warmSfu } from './warmSfu';
import { installFakeShell } from '../../services/bridge/fakeShellForTests';
import { watchIdle } from '../../services/desktop/idleWatch';
import { restoreVoiceHotkeys } from './hotkeys';

setupRestStub();

let link: FakeLink;
let rooms: FakeRoomRecord & { connects: string[]; gates: RoomGate[]; disconnects: string[]; devices: [string, string][] };
let stopRoom: () => void;

const voice = () => useVoice.getState();
const record = () => JSON.parse(sessionStorage.getItem('quoval_voice') ?? 'null');
const sent = (type: string) => link.sent.filter((frame) => frame.t === type).map((frame) => frame.d);
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  resetJoinRate();
  link = new FakeLink();
  setGatewayConnection(link);
  useVoice.setState(initialVoiceFields(readStoredSettings(), null));
  rooms = { connects: [], gates: [], disconnects: [], devices: [], handlers: null, calls: [] };
  stopRoom = provideVoiceRoom(
    fakeRoomFactory(rooms, {
      connect: async (url, _token, gate) => {
        rooms.connects.push(url);
        rooms.gates.push(gate);
      },
      disconnect: async (reason) => void rooms.disconnects.push(reason),
      applyMic: async (deliberateMute, gateOpen) => void rooms.gates.push({ deliberateMute, gateOpen }),
      setInputDevice: async (id) => void rooms.devices.push(['audioinput', id]),
      setOutputDevice: async (id) => {
        rooms.devices.push(['audiooutput', id]);
        return 'доехал';
      },
    }),
  );
  rest.answer = (url) => (url.includes('/voice-token') ? { status: 200, body: { url: 'wss://room.example/', token: 't' } } : { status: 200, body: {} });
  useApp.setState({ channelGuild: { v1: 'g1', v2: 'g1', afk: 'g1' } });
});

afterEach(async () => {
  await leave();
  stopRoom();
  setGatewayConnection(null);
});

describe('stored settings', () => {
  it('migrates the boost once and reads bindings, delays and qualities with their fallbacks', () => {
    localStorage.setItem('quoval_mic_boost', '1.5');
    migrateStoredSettings();
    expect(localStorage.getItem('quoval_mic_boost')).toBeNull();
    localStorage.setItem('quoval_mic_boost', '1.5');
    migrateStoredSettings();
    expect(localStorage.getItem('quoval_mic_boost')).toBe('1.5');

    localStorage.clear();
    localStorage.setItem('quoval_mic_boost', '2.5');
    localStorage.setItem('quoval_audio_agc', '0');
    localStorage.setItem('quoval_mute_key', '');
    localStorage.setItem('quoval_deafen_key', '{broken');
    localStorage.setItem('quoval_ptt_release_ms', '9000');
    localStorage.setItem('quoval_gate_threshold', '-80');
    migrateStoredSettings();
    const settings = readStoredSettings();
    expect(settings.micBoost).toBe(2);
    expect(settings.agc).toBe(true);
    expect(settings.muteKey).toBeNull();
    expect(settings.deafenKey).toEqual({ ctrl: true, shift: true, alt: false, code: 'KeyD' });
    expect(settings.pttReleaseDelayMs).toBe(2000);
    expect([settings.gateThreshold, settings.gateAuto]).toEqual([-60, false]);
    expect(['smooth', 'qhd', 'h264', '720p30', 'odd', null].map(screenQualityOf)).toEqual(['720p60', '1440p60', '1080p30', '720p30', '1080p30', '1080p30']);
  });

  it.each([
    ['quoval_screen_quality', '8k240', { screenQuality: '1080p30', screenQualityPicked: false }],
    ['quoval_screen_quality', 'constructor', { screenQuality: '1080p30', screenQualityPicked: false }],
    ['quoval_screen_quality', 'qhd', { screenQuality: '1440p60', screenQualityPicked: true }],
    ['quoval_mic_boost', '99', { micBoost: 2 }],
    ['quoval_mic_boost', 'громко', { micBoost: 1 }],
    ['quoval_output_volume', 'NaN', { outputVolume: 1 }],
    ['quoval_hide_selfview', 'да', { hideSelfView: false }],
  ])('a stored %s of %j reads as %j', (key, value, expected) => {
    localStorage.setItem('quoval_mic_boost_cap_v4', '1');
    localStorage.setItem(key, value);
    expect(readStoredSettings()).toMatchObject(expected);
  });
});

describe('push-to-talk and hotkeys', () => {
  it('a press within the release delay keeps talking throughout', () => {
    voice().setInputMode('ptt');
    voice().setPttReleaseDelay(200);
    const held: boolean[] = [];
    const stop = useVoice.subscribe((state) => held.push(state.pttHeld));
    voice().pushToTalk(true);
    vi.advanceTimersByTime(50);
    voice().pushToTalk(false);
    vi.advanceTimersByTime(150);
    voice().pushToTalk(true);
    vi.advanceTimersByTime(500);
    expect(voice().pttHeld).toBe(true);
    voice().pushToTalk(false);
    vi.advanceTimersByTime(199);
    expect(voice().pttHeld).toBe(true);
    vi.advanceTimersByTime(1);
    stop();
    expect(held.filter((value) => value === false)).toHaveLength(1);
    expect(voice().pttHeld).toBe(false);
  });

  it('a bare mute key does nothing while typing; a combination still toggles', () => {
    voice().setMuteKey({ ctrl: false, shift: false, alt: false, code: 'KeyM' });
    const field = document.body.appendChild(document.createElement('textarea'));
    field.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyM', bubbles: true }));
    expect(voice().selfMuted).toBe(false);
    document.body.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyM', bubbles: true }));
    expect(voice().selfMuted).toBe(true);
    voice().setMuteKey({ ctrl: true, shift: true, alt: false, code: 'KeyM' });
    field.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyM', ctrlKey: true, shiftKey: true, bubbles: true }));
    expect(voice().selfMuted).toBe(false);
    field.remove();
  });
});

describe('joining, leaving and the call record', () => {
  it('a call keeps its record and tells the service; leaving forgets both', async () => {
    await voice().join('v1', 'Общий', 'channel');
    expect(voice()).toMatchObject({ connected: true, connecting: false, channelId: 'v1', guildId: 'g1' });
    expect(rest.fetches.find((fetch) => fetch.url.endsWith('/api/channels/v1/voice-token'))?.method).toBe('POST');
    expect(localStorage.getItem('quoval_sfu_url')).toBe('wss://room.example/');
    expect(record()).toMatchObject({ channelId: 'v1', channelName: 'Общий', kind: 'channel', muted: false, deafened: false, owner: ME });
    voice().toggleDeafen();
    expect(record()).toMatchObject({ muted: true, deafened: true, mutedBeforeDeafen: false });
    expect(sent('voice:mic').at(-1)).toEqual({ channelId: 'v1', muted: true, deafened: true });
    await voice().leave({ by: 'button' });
    expect(record()).toBeNull();
    expect(sent('voice:leave')).toEqual([{ channelId: 'v1' }]);
    expect(voice()).toMatchObject({ connected: false, channelId: null });
    expect(rooms.disconnects).toEqual(['button']);
  });

  it('a leave while the room connects closes that room as superseded and leaves the store idle', async () => {
    let connected: () => void = () => undefined;
    stopRoom();
    const closed: string[] = [];
    stopRoom = provideVoiceRoom(
      fakeRoomFactory(rooms, {
        connect: () => new Promise<void>((resolve) => (connected = resolve)),
        disconnect: async (reason) => void closed.push(reason),
      }),
    );
    const joining = voice().join('v1', 'Общий', 'channel');
    await vi.waitFor(() => expect(voice().переходВ).toEqual({ channelId: 'v1', guildId: 'g1' }));
    await vi.advanceTimersByTimeAsync(10);
    await voice().leave({ by: 'button' });
    connected();
    await joining;
    expect(closed).toContain('switch');
    expect(voice()).toMatchObject({ channelId: null, connected: false, connecting: false, переходВ: null });
    expect(record()).toBeNull();
    expect(sent('voice:join')).toEqual([]);
  });

  it('a refused grant leaves the store idle with the service words', async () => {
    rest.answer = () => ({ status: 403, body: { error: 'dm-closed' } });
    await voice().join('v1', 'Общий', 'channel');
    expect(voice()).toMatchObject({ connected: false, connecting: false, channelId: null, error: expect.stringContaining('только от друзей') });
    expect(useApp.getState().toasts.at(-1)?.authorName).toBe('Голосовой канал');
  });

  it('the sixth move between two channels within ten seconds is refused with the wait', async () => {
    for (let move = 1; move <= 5; move += 1) {
      await voice().join(move % 2 ? 'v1' : 'v2', 'Канал', 'channel');
      vi.advanceTimersByTime(100);
    }
    const before = voice().channelId;
    await voice().join(before === 'v1' ? 'v2' : 'v1', 'Канал', 'channel');
    expect(voice().channelId).toBe(before);
    expect(useApp.getState().toasts.at(-1)).toMatchObject({ authorName: 'Слишком часто', preview: 'Вы слишком часто переходите между каналами. Можно снова через 10 с.' });
  });
});

describe('restore after a reload', () => {
  const stored = { channelId: 'v1', channelName: 'Общий', kind: 'channel', muted: true, deafened: false, sharing: null, guildId: 'g1', owner: ME };

  it('rejoins the stored call as it was', async () => {
    sessionStorage.setItem('quoval_voice', JSON.stringify(stored));
    const seen: unknown[] = [];
    const stop = useVoice.subscribe((state) => state.восстановление && seen.push(state.восстановление));
    await voice().restore();
    stop();
    expect(seen[0]).toEqual({ channelId: 'v1', channelName: 'Общий', kind: 'channel', guildId: 'g1' });
    expect(voice()).toMatchObject({ connected: true, channelId: 'v1', selfMuted: true, восстановление: null });
    expect(sent('voice:join')).toEqual([{ channelId: 'v1', muted: true, deafened: false, entrySilent: true }]);
    expect(rooms.gates[0]).toEqual({ deliberateMute: true, gateOpen: true });
  });

  it('a record of another person is removed and nothing else happens', async () => {
    sessionStorage.setItem('quoval_voice', JSON.stringify({ ...stored, owner: 'someone-else' }));
    await voice().restore();
    expect(record()).toBeNull();
    expect(rest.fetches).toHaveLength(0);
    expect(voice().channelId).toBeNull();
  });

  it('a failed rejoin keeps the record and tries again when the network returns', async () => {
    stopRoom();
    sessionStorage.setItem('quoval_voice', JSON.stringify(stored));
    await voice().restore();
    expect(useApp.getState().toasts.at(-1)?.preview).toBe('Не удалось восстановить звонок — вернём при появлении сети');
    expect(record()).toMatchObject({ channelId: 'v1', muted: true });
    expect(voice()).toMatchObject({ connected: false, channelId: null, восстановление: null });
    stopRoom = provideVoiceRoom(fakeRoomFactory(rooms));
    window.dispatchEvent(new Event('online'));
    await settle();
    expect(voice()).toMatchObject({ connected: true, channelId: 'v1' });
  });
});

describe('the AFK rule', () => {
  it('clamps the timeout to 60..3600 s, 300 s when the server gives none', () => {
    expect([10, 7200, 900, undefined].map((timeoutSecs) => afkAfterMs({ channelId: 'afk', timeoutSecs }))).toEqual([60_000, 3_600_000, 900_000, 300_000]);
  });

  it('moves a silent user to the AFK channel muted, and back unmuted', async () => {
    await voice().join('v1', 'Общий', 'channel');
    voice().setAfkRule({ channelId: 'afk', timeoutSecs: 10 });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(voice().channelId).toBe('v1');
    await vi.advanceTimersByTimeAsync(30_000);
    expect(voice()).toMatchObject({ channelId: 'afk', connected: true, selfMuted: true, унесенИз: { channelId: 'v1', channelName: 'Общий' } });
    expect(sent('voice:join').at(-1)).toMatchObject({ channelId: 'afk', entrySilent: true });
    await voice().вернутьсяИзAfk();
    expect(voice()).toMatchObject({ channelId: 'v1', selfMuted: false, унесенИз: null });
  });

  it('speech and mute hold the move back', async () => {
    await voice().join('v1', 'Общий', 'channel');
    voice().setAfkRule({ channelId: 'afk', timeoutSecs: 60 });
    await vi.advanceTimersByTimeAsync(45_000);
    useVoice.setState({ participants: [{ identity: ME, speaking: true, muted: false, sharingScreen: false, camOn: false, volume: 1, volumeBlocked: null, isLocal: true }] });
    useVoice.setState({ participants: [] });
    await vi.advanceTimersByTimeAsync(45_000);
    expect(voice().channelId).toBe('v1');
    voice().toggleMute();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(voice().channelId).toBe('v1');
  });
});

it('the shell hears speech at once and its end 250 ms later, a short pause not at all', async () => {
  const emitted: unknown[] = [];
  window.__QUORIN_INTERNALS__ = { invoke: async () => undefined, listen: () => () => undefined, emit: (event: string, payload: unknown) => void emitted.push([event, payload]) };
  await voice().join('v1', 'Общий', 'channel');
  const speak = (speaking: boolean) =>
    useVoice.setState({ participants: [{ identity: ME, speaking, muted: false, sharingScreen: false, camOn: false, volume: 1, volumeBlocked: null, isLocal: true }] });
  speak(true);
  speak(false);
  vi.advanceTimersByTime(200);
  speak(true);
  speak(false);
  vi.advanceTimersByTime(249);
  expect(emitted).toEqual([['voice-speaking', true]]);
  vi.advanceTimersByTime(1);
  expect(emitted).toEqual([['voice-speaking', true], ['voice-speaking', false]]);
  delete window.__QUORIN_INTERNALS__;
});

it('the shell’s global keys drive the call’s switches, and its notices join the toasts', async () => {
  await voice().join('v1', 'Общий', 'channel');
  const shell = installFakeShell();
  restoreVoiceHotkeys();
  await settle();
  shell.fire('hotkey-mute');
  expect(voice().selfMuted).toBe(true);
  shell.fire('hotkey-mute');
  voice().setInputMode('ptt');
  shell.fire('ptt', true);
  expect(voice().pttHeld).toBe(true);
  shell.fire('global-input-ready', false);
  expect(voice().pttHeld).toBe(false);
  expect(useApp.getState().toasts.at(-1)).toMatchObject({ id: 'global-input-down', authorName: 'Горячие клавиши', where: 'Настройки' });
  shell.remove();
});

it('with the system idle, speech in a call keeps the page from idle until 300 s after it ended', async () => {
  await voice().join('v1', 'Общий', 'channel');
  const shell = installFakeShell();
  const heard: boolean[] = [];
  const stop = watchIdle((idle) => heard.push(idle));
  await settle();
  expect(shell.emitted).toContainEqual({ event: 'idle-set-threshold', payload: 300 });
  const speak = (speaking: boolean) =>
    useVoice.setState({ participants: [{ identity: ME, speaking, muted: false, sharingScreen: false, camOn: false, volume: 1, volumeBlocked: null, isLocal: true }] });
  speak(true);
  await vi.advanceTimersByTimeAsync(400_000);
  shell.fire('system-idle', true);
  expect(heard).toEqual([false]);
  speak(false);
  await vi.advanceTimersByTimeAsync(299_999);
  expect(heard).toEqual([false]);
  await vi.advanceTimersByTimeAsync(1_000);
  expect(heard).toEqual([false, true]);
  speak(true);
  expect(heard).toEqual([false, true, false]);
  stop();
  shell.remove();
});

it('a pulled microphone is replaced for the call and taken again when it returns; with none left the user hears why', async () => {
  const mic = (deviceId: string) => ({ deviceId, kind: 'audioinput', label: '', groupId: '' });
  let listed = [mic('default'), mic('m1'), { deviceId: 'c1', kind: 'videoinput', label: '', groupId: '' }];
  const devices = Object.assign(new EventTarget(), { enumerateDevices: async () => listed });
  Object.defineProperty(navigator, 'mediaDevices', { value: devices, configurable: true });
  localStorage.setItem('quoval_input_device', 'm1');
  const stop = followDevices();
  await voice().join('v1', 'Общий', 'channel');
  const change = async (next: typeof listed) => {
    listed = next;
    devices.dispatchEvent(new Event('devicechange'));
    await vi.advanceTimersByTimeAsync(300);
  };
  await change([mic('default')]);
  expect(rooms.devices).toEqual([['audioinput', 'default']]);
  expect(useApp.getState().toasts.at(-1)).toMatchObject({ id: 'device-gone-in', действие: { label: 'Выбрать устройство' } });
  await change([mic('default'), mic('m1')]);
  expect(rooms.devices.at(-1)).toEqual(['audioinput', 'm1']);
  expect(useApp.getState().toasts.at(-1)).toMatchObject({ id: 'device-back-вход', тон: 'успех', preview: 'Твой микрофон снова на месте — вернулись к нему.' });
  await change([{ deviceId: 'c1', kind: 'videoinput', label: '', groupId: '' }]);
  await change([mic('m1')]);
  await change([{ deviceId: 'c2', kind: 'videoinput', label: '', groupId: '' }]);
  expect(useApp.getState().toasts.at(-1)?.preview).toBe('Микрофон отключён, а другого в системе нет. Тебя сейчас не слышно.');
  expect(rest.fetches.filter((fetch) => fetch.url.endsWith('/api/client-report')).map((fetch) => fetch.body)).toEqual([
    { вид: 'mic-none', kind: 'mic-none', engine: expect.any(String), platform: expect.any(String) },
  ]);
  expect(voice().camCount).toBe(1);
  stop();
  Reflect.deleteProperty(navigator, 'mediaDevices');
});

it('in a call, choosing DeepFilterNet again or retrying it lets the microphone that refused it try once more; another choice only follows the settings', async () => {
  await voice().join('v1', 'Общий', 'channel');
  const asked = () => rooms.calls.map(([name]) => name).filter((name) => name === 'повторитьDeepFilterНаМикрофоне' || name === 'refreshMicProcessing');
  voice().setDenoiser('rnnoise');
  voice().setDenoiser('deepfilter');
  voice().повторитьDeepFilterНаМикрофоне();
  expect(asked()).toEqual(['refreshMicProcessing', 'повторитьDeepFilterНаМикрофоне', 'повторитьDeepFilterНаМикрофоне']);
});

it('warms the stored room server over https without reading the answer', () => {
  localStorage.setItem('quoval_sfu_url', 'wss://room.example/rtc');
  warmSfu();
  expect(rest.fetches.at(-1)).toMatchObject({ url: 'https://room.example/rtc', method: 'HEAD' });
});
