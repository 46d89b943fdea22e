// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectMedia, type CallSounds } from '../core/mediaLink';
import { setGatewayConnection } from '../core/connection';
import { FakeLink } from '../core/fakeLinkForTests';
import { dispatchFrame } from '../core/frames';
import { ownCallSounds } from '../core/mediaStubForTests';
import { holdAnswers, ME, rest, setupRestStub } from '../core/restStubForTests';
import { useApp } from '../core/useApp';
import { installFrameHandlers } from '../session/frames';
import { armCaptureLatch } from './captureLatch';
import { provideCallQuestions } from './callQuestions';
import { callsOf, fakeRoomFactory, type FakeRoomRecord } from './fakeRoomForTests';
import { freshVoice } from './freshVoiceForTests';
import { CONNECTION, regionalGrant } from './grantsForTests';
import { leave } from './leave';
import { provideVoiceRoom, type DropFacts, type VoiceRoom } from './roomSeam';
import { roomVoice } from './roomVoice';
import { useVoice } from './useVoice';

installFrameHandlers();

setupRestStub();

const GRANT = { url: 'wss://room.example/', token: 'a.b.c' };
const GRANT_UNAVAILABLE = 'Не удалось получить данные для звонка. Попробуйте ещё раз.';
const DROP: DropFacts = { причина: 2, рестарт: false, послеВходаМс: 40_000, вСети: true };

let link: FakeLink;
let room: FakeRoomRecord;
let made: number;
let stopRoom: () => void;
let online: boolean;
let sounds: CallSounds;
let undo: (() => void)[];

const voice = () => useVoice.getState();
const record = () => JSON.parse(sessionStorage.getItem('quoval_voice') ?? 'null');
const sent = (type: string) => link.sent.filter((frame) => frame.t === type).map((frame) => frame.d);
const grantAsks = () => rest.fetches.filter((fetch) => fetch.url.endsWith('/voice-token')).length;
const lastToast = () => useApp.getState().toasts.at(-1);

function useRoom(overrides: Partial<VoiceRoom> = {}): void {
  stopRoom();
  const factory = fakeRoomFactory(room, overrides);
  stopRoom = provideVoiceRoom((handlers) => {
    made += 1;
    return factory(handlers);
  });
}

beforeEach(() => {
  link = freshVoice();
  room = { handlers: null, calls: [] };
  made = 0;
  stopRoom = () => undefined;
  useRoom();
  online = true;
  Object.defineProperty(navigator, 'onLine', { get: () => online, configurable: true });
  sounds = { ...ownCallSounds(), message: vi.fn(), peerJoin: vi.fn(), peerLeave: vi.fn(), streamStart: vi.fn(), streamStop: vi.fn(), ringStart: vi.fn(), ringStop: vi.fn() };
  undo = [connectMedia('звуки', sounds)];
  rest.answer = (url) => (url.endsWith('/voice-token') ? { status: 200, body: GRANT } : { status: 200, body: {} });
  useApp.setState({ channelGuild: { v1: 'g1', v2: 'g1', w1: 'g2' }, guilds: [{ id: 'g1', name: 'Лес' } as never, { id: 'g2', name: 'Поле' } as never] });
});

afterEach(async () => {
  await leave();
  stopRoom();
  for (const step of undo) step();
  setGatewayConnection(null);
  Reflect.deleteProperty(navigator, 'onLine');
  vi.restoreAllMocks();
});

/** Joins v1 and drops its link, with the jitter's random draw fixed. */
async function joinAndDrop(random: number): Promise<void> {
  await voice().join('v1', 'Общий', 'channel');
  expect(voice().connected).toBe(true);
  vi.spyOn(Math, 'random').mockReturnValue(random);
  room.handlers?.onDropped(DROP);
}

/** The times (ms after the drop) at which the ladder asked for a grant, until `until` ms. */
async function grantTimes(until: number): Promise<number[]> {
  const times: number[] = [];
  const start = Date.now();
  let seen = grantAsks();
  for (let at = 0; at <= until; at += 100) {
    await vi.advanceTimersByTimeAsync(at === 0 ? 0 : 100);
    if (grantAsks() > seen) times.push(Date.now() - start);
    seen = grantAsks();
  }
  return times;
}

describe('the drop ladder', () => {
  it.each([
    [0, [0, 2000, 7000, 19_000, 44_000]],
    [0.5, [0, 2300, 8050, 21_850, 50_600]],
    [0.999, [0, 2600, 9100, 24_700, 57_200]],
  ])('offline, rejoins after 0/2/5/12/25 s lengthened by the draw %s of 30 %%, then gives up after five', async (random, expected) => {
    await joinAndDrop(random);
    online = false;
    rest.answer = () => ({ status: 0 });
    expect(voice()).toMatchObject({ лестница: true, connecting: true, reconnecting: true, звонокЛестницы: { channelId: 'v1', channelName: 'Общий', kind: 'channel', guildId: 'g1' } });
    const times = await grantTimes(95_000);
    expect(times.map((time) => Math.round(time / 100) * 100)).toEqual(expected.map((time) => Math.ceil(time / 100) * 100));
    expect(lastToast()?.preview).toBe('Связь с голосом потеряна — вернём при появлении сети');
    expect(voice()).toMatchObject({ лестница: false, channelId: null, connected: false, connecting: false });
    expect(useApp.getState().причинаКонцаЗвонка).toBe('нет-сети');
    // The call comes back once the browser is online again.
    expect(record()).toMatchObject({ channelId: 'v1', owner: ME });
    rest.answer = (url) => (url.endsWith('/voice-token') ? { status: 200, body: GRANT } : { status: 200, body: {} });
    online = true;
    window.dispatchEvent(new Event('online'));
    await vi.advanceTimersByTimeAsync(0);
    expect(voice()).toMatchObject({ connected: true, channelId: 'v1' });
  });

  it('a 503 keeps retrying about every 25 s while online; offline the attempts then run out', async () => {
    await joinAndDrop(0);
    rest.answer = (url) => (url.endsWith('/voice-token') ? { status: 503, body: {} } : { status: 200, body: {} });
    const times = await grantTimes(200_000);
    expect(times.slice(0, 5)).toEqual([0, 2000, 7000, 19_000, 44_000]);
    expect(times.slice(4).map((time, index, all) => (index ? time - all[index - 1] : 25_000))).toEqual(times.slice(4).map(() => 25_000));
    expect(times.length).toBeGreaterThanOrEqual(10);
    expect(voice()).toMatchObject({ лестница: true, connecting: true, reconnecting: true, channelId: 'v1' });
    expect(useApp.getState().toasts).toEqual([]);
    online = false;
    const before = grantAsks();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(grantAsks() - before).toBe(1);
    expect(lastToast()?.preview).toBe('Связь с голосом потеряна — вернём при появлении сети');
    expect(voice().лестница).toBe(false);
  });

  it.each([
    ['the room cannot be reached', () => useRoom({ connect: async () => Promise.reject(new Error('could not establish signal connection')) })],
    ['the room answers no longer', () => useRoom({ connect: async () => Promise.reject(new Error('connect timeout')) })],
  ])('online, when %s the fifth rejoin ends the call with its words and no voice bar', async (_case, roomGone) => {
    await joinAndDrop(0);
    roomGone();
    const times = await grantTimes(69_000);
    expect(times).toEqual([0, 2000, 7000, 19_000, 44_000]);
    // The sixth step, a delay after the fifth failure, gives up.
    expect(lastToast()?.preview).toBe('Связь с голосом потеряна — зайдите заново');
    expect(useApp.getState().причинаКонцаЗвонка).toBe('связь');
    expect(voice()).toMatchObject({ лестница: false, reconnecting: false, connecting: false, connected: false, channelId: null });
    expect(record()).toBeNull();
  });

  it('online, five refusals that stay end with the words to come back by hand', async () => {
    await joinAndDrop(0);
    rest.answer = (url) => (url.endsWith('/voice-token') ? { status: 403, body: { error: 'no-connect' } } : { status: 200, body: {} });
    await vi.advanceTimersByTimeAsync(70_000);
    expect(grantAsks()).toBe(1 + 5);
    expect(lastToast()?.preview).toBe('Связь с голосом потеряна — зайдите заново');
    expect(useApp.getState().причинаКонцаЗвонка).toBe('связь');
    expect(record()).toBeNull();
  });

  it('a rejoin that connects ends the ladder in the same call, silently for the service', async () => {
    await joinAndDrop(0);
    await vi.advanceTimersByTimeAsync(0);
    expect(voice()).toMatchObject({ лестница: false, звонокЛестницы: null, connected: true, reconnecting: false, channelId: 'v1' });
    expect(sent('voice:join').at(-1)).toMatchObject({ channelId: 'v1', entrySilent: true });
    expect(sent('voice:leave')).toEqual([]);
    expect(callsOf(room, 'disconnect')).toEqual([['switch']]);
    const bodies = rest.fetches.filter((fetch) => fetch.url.endsWith('/voice-token')).map((fetch) => (fetch.body as { rejoin?: unknown }).rejoin);
    expect(bodies).toEqual([undefined, { попытка: 1, ...DROP }]);
  });

  it('a rejoin that fails after the ladder was ended by a click does not leave the call hanging', async () => {
    await joinAndDrop(0);
    const release = holdAnswers((url) => url.endsWith('/voice-token'));
    rest.answer = () => ({ status: 503, body: {} });
    await vi.advanceTimersByTimeAsync(0);
    await voice().join('v1', 'Общий', 'channel');
    expect(voice().лестница).toBe(false);
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(voice()).toMatchObject({ channelId: null, connecting: false, reconnecting: false });
    expect(lastToast()?.authorName).toBe('Голосовой канал');
  });

  it('a leave while the ladder waits leaves the store idle and asks for nothing more', async () => {
    await joinAndDrop(0);
    rest.answer = () => ({ status: 503, body: {} });
    await vi.advanceTimersByTimeAsync(100);
    await voice().leave({ by: 'button' });
    const asked = grantAsks();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(grantAsks()).toBe(asked);
    expect(voice()).toMatchObject({ лестница: false, channelId: null, connecting: false, reconnecting: false });
  });

  it('a drop of an older connection, or under an armed capture latch, starts nothing', async () => {
    await voice().join('v1', 'Общий', 'channel');
    const old = room.handlers;
    await voice().leave({ by: 'button' });
    await voice().join('v2', 'Другой', 'channel');
    old?.onDropped(DROP);
    expect(voice().лестница).toBe(false);
    armCaptureLatch(true);
    room.handlers?.onDropped(DROP);
    expect(voice()).toMatchObject({ лестница: false, connected: true });
  });
});

describe('the room ending the call', () => {
  it('another device taking the call over says so, keeps presence and runs no ladder', async () => {
    await voice().join('v1', 'Общий', 'channel');
    room.handlers?.onDuplicate();
    await vi.advanceTimersByTimeAsync(0);
    expect(lastToast()?.preview).toBe('Звонок продолжается на другом устройстве');
    expect(voice()).toMatchObject({ лестница: false, channelId: null, connected: false });
    expect(record()).toBeNull();
    expect(sent('voice:leave')).toEqual([]);
    expect(useApp.getState().причинаКонцаЗвонка).toBe('другое-устройство');
    expect(callsOf(room, 'disconnect')).toEqual([['device']]);
  });

  it('a removal leaves 1500 ms later with its words, and the gateway asking meanwhile hears nothing of the call', async () => {
    await voice().join('v1', 'Общий', 'channel');
    room.handlers?.onRemoved();
    await vi.advanceTimersByTimeAsync(1499);
    expect(voice().connected).toBe(true);
    link.sent = [];
    roomVoice.reannounce();
    expect(link.sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(lastToast()?.preview).toBe('Вы отключены от голосового канала');
    expect(voice()).toMatchObject({ channelId: null, connected: false });
    expect(callsOf(room, 'disconnect')).toEqual([['removed']]);
  });
});

describe('joins that fail', () => {
  it.each([
    ['an empty url', { url: '', token: 'a.b.c' }],
    ['a body that is no object', ['wss://room.example/', 'a.b.c']],
    ['no token', { url: 'wss://room.example/' }],
    ['an audio token beside a connection', regionalGrant({ audioToken: 'x.y.z' })],
    ['a 20-digit revision', regionalGrant({ connection: { ...CONNECTION, revision: '12345678901234567890' } })],
  ])('a grant with %s ends idle with the grant words and no room opened', async (_case, body) => {
    rest.answer = (url) => (url.endsWith('/voice-token') ? { status: 200, body } : { status: 200, body: {} });
    await voice().join('v1', 'Общий', 'channel');
    expect(voice()).toMatchObject({ channelId: null, connecting: false, connected: false, error: GRANT_UNAVAILABLE });
    expect(lastToast()).toMatchObject({ authorName: 'Голосовой канал', preview: GRANT_UNAVAILABLE });
    expect(made).toBe(0);
    expect(record()).toBeNull();
    expect(sent('voice:join')).toEqual([]);
  });

  it('an unreachable signalling link is tried once more after 1500 ms before the user hears of it', async () => {
    let tries = 0;
    useRoom({
      connect: async () => {
        tries += 1;
        if (tries === 1) throw new Error('could not establish signal connection');
      },
    });
    const joining = voice().join('v1', 'Общий', 'channel');
    await vi.advanceTimersByTimeAsync(1499);
    expect([tries, voice().connecting, useApp.getState().toasts.length]).toEqual([1, true, 0]);
    await vi.advanceTimersByTimeAsync(1);
    await joining;
    expect(voice()).toMatchObject({ connected: true, channelId: 'v1' });
    expect(callsOf(room, 'disconnect')).toEqual([['failed']]);
  });

  it('a second unreachable link ends idle with the words about the server', async () => {
    useRoom({ connect: async () => Promise.reject(new Error('could not establish signal connection')) });
    const joining = voice().join('v1', 'Общий', 'channel');
    await vi.advanceTimersByTimeAsync(1500);
    await joining;
    expect(lastToast()?.preview).toMatch(/^Не удалось связаться с голосовым сервером/);
    expect(voice()).toMatchObject({ channelId: null, connecting: false });
    expect(callsOf(room, 'disconnect')).toEqual([['failed'], ['failed']]);
  });

  it('a room that does not connect within 30 s is closed', async () => {
    useRoom({ connect: () => new Promise<void>(() => undefined) });
    const joining = voice().join('v1', 'Общий', 'channel');
    await vi.advanceTimersByTimeAsync(30_000);
    await joining;
    expect(voice()).toMatchObject({ channelId: null, connecting: false });
    expect(callsOf(room, 'disconnect')).toEqual([['failed']]);
  });

  it('a refused microphone permission blocks the join before any grant', async () => {
    const refusal = Object.assign(new Error('denied'), { name: 'NotAllowedError' });
    Object.defineProperty(navigator, 'mediaDevices', { value: { getUserMedia: () => Promise.reject(refusal) }, configurable: true });
    await voice().join('v1', 'Общий', 'channel');
    expect(voice()).toMatchObject({ micBlocked: true, channelId: null, connecting: false });
    expect(lastToast()?.preview).toMatch(/^Доступ к микрофону запрещён для сайта/);
    expect(grantAsks()).toBe(0);
    Reflect.deleteProperty(navigator, 'mediaDevices');
  });

  it('an armed capture latch refuses a new call', async () => {
    armCaptureLatch(false);
    await voice().join('v1', 'Общий', 'channel');
    expect(lastToast()?.preview).toBe('Не подтверждена остановка звука. Закройте эту вкладку перед новым звонком.');
    expect(grantAsks()).toBe(0);
  });
});

describe('questions before a join', () => {
  it('moving to another place asks first; "do not ask again" is kept on the device', async () => {
    const asked: string[] = [];
    let answer = { go: false, askAgain: true };
    undo.push(provideCallQuestions({ switchCall: async (message) => (asked.push(message), answer), enterBesideIgnored: async () => true }));
    await voice().join('v1', 'Общий', 'channel');
    await voice().join('v2', 'Рядом', 'channel');
    expect(asked).toEqual([]);
    await voice().join('w1', 'Далеко', 'channel');
    expect(asked).toEqual(['Сейчас вы в «Рядом · Лес». Переход в «Далеко · Поле» завершит этот разговор.']);
    expect(voice().channelId).toBe('v2');
    answer = { go: true, askAgain: false };
    await voice().join('w1', 'Далеко', 'channel');
    expect(voice().channelId).toBe('w1');
    expect(localStorage.getItem('quoval_call_switch_ask')).toBe('0');
    await voice().join('v1', 'Общий', 'channel');
    expect([asked.length, voice().channelId]).toEqual([2, 'v1']);
  });

  it('a room with people the user ignores asks to enter', async () => {
    const asked: string[] = [];
    undo.push(provideCallQuestions({ switchCall: async () => ({ go: true, askAgain: true }), enterBesideIgnored: async (message) => (asked.push(message), false) }));
    useApp.setState({
      ignored: [{ steamId64: 'u2' }, { steamId64: 'u3' }],
      voiceStates: { v1: [{ id: 'u2', name: 'Боб' }, { id: 'u3', name: 'Ева' }, { id: 'u4', name: 'Ян' }] as never },
    } as never);
    await voice().join('v1', 'Общий', 'channel');
    expect(asked).toEqual(['Здесь Боб, Ева: вы игнорируете этих людей. В разговоре слышно и видно всех, игнор этого не меняет.']);
    expect(grantAsks()).toBe(0);
  });
});

describe('a joined call', () => {
  const ack = (d: unknown) => dispatchFrame({ t: 'voice:entry-ack', d }, { lifetime: {}, current: () => true, send: () => true });

  it('sends an entry cue whose acknowledgement within 10 s plays the join sound once', async () => {
    await voice().join('v1', 'Общий', 'channel');
    const cue = (sent('voice:join')[0] as { entryCue: string }).entryCue;
    expect(cue).toMatch(/^[0-9a-f-]{36}$/);
    expect(sent('voice:mic').at(-1)).toEqual({ channelId: 'v1', muted: false, deafened: false });
    ack({ ch: 'v1', r: cue, custom: false });
    ack({ ch: 'v1', r: cue, custom: false });
    expect(sounds.joinCall).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['the channel plays its own sound', { custom: true }, 0],
    ['the acknowledgement is late', { lateMs: 10_000 }, 0],
    ['the user is deafened', { deafened: true }, 0],
    ['another channel is acknowledged', { ch: 'v2' }, 0],
    ['the call ended meanwhile', { left: true }, 0],
  ])('plays no join sound when %s', async (_case, twist: { custom?: boolean; lateMs?: number; deafened?: boolean; ch?: string; left?: boolean }, plays) => {
    await voice().join('v1', 'Общий', 'channel');
    const cue = (sent('voice:join')[0] as { entryCue: string }).entryCue;
    if (twist.deafened) voice().toggleDeafen();
    if (twist.left) await voice().leave({ by: 'button' });
    await vi.advanceTimersByTimeAsync(twist.lateMs ?? 0);
    ack({ ch: twist.ch ?? 'v1', r: cue, custom: twist.custom ?? false });
    expect(sounds.joinCall).toHaveBeenCalledTimes(plays);
  });

  it('records its phases and shows the system media session, whose hang-up leaves', async () => {
    const handlers = new Map<string, MediaSessionActionHandler | null>();
    const session = { metadata: null as MediaMetadata | null, setActionHandler: (action: string, handler: MediaSessionActionHandler | null) => handlers.set(action, handler) };
    Object.defineProperty(navigator, 'mediaSession', { value: session, configurable: true });
    vi.stubGlobal('MediaMetadata', class { constructor(init: MediaMetadataInit) { Object.assign(this, init); } });
    await voice().join('v1', 'Общий', 'channel');
    expect(voice().joinPhases.map((phase) => phase.name)).toEqual(['разрешение', 'токен и SDK', 'соединение с голосовым сервером']);
    expect(session.metadata).toMatchObject({ title: 'Общий', artist: 'QUORIN', album: 'QUORIN' });
    handlers.get('togglemicrophone')?.({ action: 'togglemicrophone' } as unknown as MediaSessionActionDetails);
    expect(voice().selfMuted).toBe(true);
    handlers.get('hangup')?.({ action: 'hangup' } as unknown as MediaSessionActionDetails);
    await vi.advanceTimersByTimeAsync(0);
    expect(voice().channelId).toBeNull();
    expect(callsOf(room, 'disconnect')).toEqual([['media']]);
    expect(session.metadata).toBeNull();
    Reflect.deleteProperty(navigator, 'mediaSession');
  });
});

describe('controls in a call', () => {
  it('unmuting while listening only for want of a microphone captures it again and speaks once it is back', async () => {
    let answer: (back: boolean) => void = () => undefined;
    useRoom({ повторитьМикрофон: () => new Promise<boolean>((resolve) => (answer = resolve)) });
    await voice().join('v1', 'Общий', 'channel');
    useVoice.setState({ listenOnly: true, listenOnlyПричина: 'микрофон', selfMuted: true });
    voice().toggleMute();
    voice().toggleMute();
    answer(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(voice()).toMatchObject({ selfMuted: false, selfDeafened: false });
    expect(sent('voice:mic').at(-1)).toEqual({ channelId: 'v1', muted: false, deafened: false });
  });

  it('a microphone that comes back after the user changed the switches changes nothing', async () => {
    let answer: (back: boolean) => void = () => undefined;
    useRoom({ повторитьМикрофон: () => new Promise<boolean>((resolve) => (answer = resolve)) });
    await voice().join('v1', 'Общий', 'channel');
    useVoice.setState({ listenOnly: true, listenOnlyПричина: 'микрофон' });
    voice().toggleMute();
    voice().toggleDeafen();
    answer(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(voice()).toMatchObject({ selfMuted: true, selfDeafened: true });
  });

  it.each([
    ['доехал', null, false],
    ['не доехал', 'Звук не переключился на выбранное устройство. Возможно, его отключили — выберите другое.', true],
    ['движок не умеет', 'Этот браузер выводит звук только в системное устройство. Смените его в системных настройках звука или откройте приложение.', false],
  ] as const)('an output switch that ends "%s" tells the user so', async (result, text, offersPicker) => {
    useRoom({ setOutputDevice: async () => result });
    await voice().join('v1', 'Общий', 'channel');
    await voice().setOutputDevice('o2');
    expect(localStorage.getItem('quoval_output_device')).toBe('o2');
    const toast = useApp.getState().toasts.find((item) => item.id === 'voice-output-route');
    expect(toast?.preview ?? null).toBe(text);
    expect(toast?.действие?.label === 'Выбрать устройство').toBe(offersPicker);
  });

  it('the switches play their sounds, push-to-talk only while the user can be heard', async () => {
    await voice().join('v1', 'Общий', 'channel');
    const played: string[] = [];
    for (const name of ['muteOn', 'muteOff', 'deafenOn', 'deafenOff', 'pttOn', 'pttOff'] as const) vi.mocked(sounds[name]).mockImplementation(() => void played.push(name));
    voice().toggleMute();
    voice().toggleMute();
    voice().toggleDeafen();
    voice().toggleMute();
    voice().setInputMode('ptt');
    voice().pushToTalk(true);
    voice().pushToTalk(false, true);
    voice().toggleMute();
    voice().pushToTalk(true);
    expect(played).toEqual(['muteOn', 'muteOff', 'deafenOn', 'deafenOff', 'pttOn', 'pttOff', 'muteOn']);
    voice().setInputMode('voice');
  });

  it.each([
    ['сервер', 'toggleMute', 'В этом канале можно только слушать'],
    ['канал', 'toggleMute', 'В этом канале можно только слушать'],
    ['натив', 'toggleMute', 'Звук через приложение отвалился — микрофон возвращается браузеру'],
    ['микрофон', 'pushToTalk', 'Микрофон недоступен — сначала включите его'],
    ['сервер', 'pushToTalk', 'В этом канале можно только слушать'],
  ] as const)('listening only for "%s", %s answers with its words and opens nothing', async (reason, action, text) => {
    await voice().join('v1', 'Общий', 'channel');
    voice().setInputMode('ptt');
    useVoice.setState({ listenOnly: true, listenOnlyПричина: reason, selfMuted: true });
    if (action === 'toggleMute') voice().toggleMute();
    else voice().pushToTalk(true);
    expect(lastToast()?.preview).toBe(text);
    expect(voice()).toMatchObject({ selfMuted: true, pttHeld: false });
    voice().setInputMode('voice');
  });

  it('sound the browser still holds back after the gesture says so', async () => {
    useRoom({ startAudio: async () => false });
    await voice().join('v1', 'Общий', 'channel');
    await voice().разрешитьЗвук();
    expect(lastToast()?.preview).toBe('Браузер всё ещё не пускает звук. Нажмите ещё раз, не уходя со вкладки.');
  });

  it('announces the call again when the gateway asks, and the watched screen 1500 ms later', async () => {
    await voice().join('v1', 'Общий', 'channel');
    useVoice.setState({ смотрюПоказ: 'u2', нагрузкаУзла: true });
    link.sent = [];
    roomVoice.reannounce();
    expect(link.sent.map((frame) => frame.t)).toEqual(['voice:join', 'voice:mic', 'voice:screen', 'voice:cam']);
    expect(voice().нагрузкаУзла).toBe(false);
    await vi.advanceTimersByTimeAsync(1500);
    expect(sent('voice:watch')).toEqual([{ channelId: 'v1', sharer: 'u2' }]);
  });
});
