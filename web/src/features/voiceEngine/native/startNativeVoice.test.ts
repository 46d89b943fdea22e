// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../../services/bridge/fakeShellForTests';
import { NativeVoiceBusy, NativeVoiceFailed, NativeVoicePhysicalUnconfirmed } from './errors';
import type { NativeVoiceEvent } from './eventPayload';
import type { Ticker } from './heartbeat';
import type { NativeSessionHandle } from './sessionHandle';
import { startArgs } from './startArgs';
import { startNativeVoice, STARTUP_TRANSPORT_FAILED } from './startNativeVoice';
import { ТЕКСТ_НАТИВ_ЗАПУСК_ОТКЛОНЁН } from '../../../services/refusals/mediaRefusalTexts';

const PROCESSING = { echo_cancellation: true, noise_suppression: true, auto_gain_control: true, denoise: false, gate_on: true, gate_auto: true, gate_db: -45, boost: 1 };
const ARGS = startArgs({ url: 'wss://media.example', token: 'a.b.c', dtx: false, micEnabled: true, gateOpen: true, deafened: false, peerVolumes: [], recording: null, playout: null, processing: PROCESSING });
const REPLY = { session: 7, session_commands: true, room: 'r', identity: 'me~a', recording_device: 'Mic', playout_device: 'Speakers', aec: 'aec3' };

let shell: FakeShell;
let events: NativeVoiceEvent[];

const callsOf = (command: string) => shell.calls.filter((call) => call.command === command).map((call) => call.args);
const acks = () => callsOf('native_voice_event_ack');
const fire = (payload: unknown) => shell.fire('native-voice', payload);
const start = (ticker?: () => Ticker | null) => startNativeVoice(ARGS, { current: () => true, onEvent: (event) => events.push(event), ...(ticker ? { ticker } : {}) });

/** A start whose answer the test releases, firing events meanwhile. */
function heldStart(): { answer: (reply: { value: unknown } | { refusal: unknown }) => void } {
  let release: (reply: { value: unknown } | { refusal: unknown }) => void = () => undefined;
  shell.reply('native_voice_start', () => new Promise((resolve, reject) => (release = (reply) => ('value' in reply ? resolve(reply.value) : reject(reply.refusal)))));
  return { answer: (reply) => release(reply) };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  shell = installFakeShell();
  events = [];
  shell.reply('native_voice_start', { value: REPLY });
  shell.reply('native_voice_event_ack', { value: null });
  shell.reply('native_voice_stop', { value: 'Clean' });
  shell.reply('native_voice_heartbeat', { value: null });
  shell.reply('native_voice_devices', { value: { recording: [], playout: [] } });
  shell.reply('native_voice_alive', { value: false });
});

afterEach(async () => {
  await vi.runOnlyPendingTimersAsync();
  shell.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the native start', () => {
  it('sends the thirteen arguments in order, listens first and hands back the session', async () => {
    const handle = await start();
    expect(Object.keys((callsOf('native_voice_start')[0] as { args: object }).args)).toEqual([
      'url', 'token', 'echo_cancellation', 'noise_suppression', 'auto_gain_control', 'dtx', 'mic_enabled', 'gate_open', 'deafened', 'peer_volumes', 'recording_device', 'playout_device', 'processing',
    ]);
    expect(handle).toMatchObject({ session: 7, сеансовыеКоманды: true, identity: 'me~a', recordingDevice: 'Mic', playoutDevice: 'Speakers', aec: 'aec3' });
    expect(shell.listening('native-voice')).toBe(1);
    await handle?.остановить();
  });

  it('delivers the events that came before the answer on the next turn, in order, and only of its session', async () => {
    const held = heldStart();
    const starting = start();
    await vi.advanceTimersByTimeAsync(0);
    for (const payload of [
      { session: 7, sequence: 1, вид: 'reconnecting' },
      { session: 6, sequence: 9, вид: 'reconnected' },
      { session: 7, sequence: 2, вид: 'participant-joined', identity: 'anna~a' },
    ]) {
      fire(payload);
      await vi.advanceTimersByTimeAsync(0);
    }
    held.answer({ value: REPLY });
    const handle = await starting;
    fire({ session: 7, sequence: 3, вид: 'mic-overload' });
    expect(events).toEqual([]);
    await vi.advanceTimersByTimeAsync(0);
    expect(events.map((event) => event.вид)).toEqual(['reconnecting', 'participant-joined', 'mic-overload']);
    expect(acks()).toEqual([{ session: 7, sequence: 1 }, { session: 6, sequence: 9 }, { session: 7, sequence: 2 }, { session: 7, sequence: 3 }]);
    await handle?.остановить();
  });

  it.each([
    ['a clean stop', 'Clean', NativeVoiceFailed, STARTUP_TRANSPORT_FAILED],
    ['an unconfirmed stop', 'Detached', NativeVoicePhysicalUnconfirmed, 'Не подтверждено завершение предыдущего звука. Перезапустите приложение перед новым звонком.'],
  ])('fails when a 65th event came before the answer, after %s', async (_name, stop, kind, text) => {
    shell.reply('native_voice_stop', { value: stop });
    const held = heldStart();
    const starting = start();
    await vi.advanceTimersByTimeAsync(0);
    for (let sequence = 1; sequence <= 65; sequence += 1) fire({ session: 7, sequence, вид: 'reconnecting' });
    held.answer({ value: REPLY });
    const error = await starting.catch((failure: unknown) => failure);
    expect(error).toBeInstanceOf(kind);
    expect((error as Error).message).toBe(text);
    expect(callsOf('native_voice_stop')).toEqual([{ session: 7 }]);
    expect(shell.listening('native-voice')).toBe(0);
    await vi.advanceTimersByTimeAsync(0);
    expect(events).toEqual([]);
  });

  it('keeps 64 events before the answer', async () => {
    const held = heldStart();
    const starting = start();
    await vi.advanceTimersByTimeAsync(0);
    for (let sequence = 1; sequence <= 64; sequence += 1) fire({ session: 7, sequence, вид: 'reconnecting' });
    held.answer({ value: REPLY });
    const handle = await starting;
    await vi.advanceTimersByTimeAsync(0);
    expect(events).toHaveLength(64);
    await handle?.остановить();
  });

  it.each<[string, unknown, typeof NativeVoiceFailed, string | null, boolean]>([
    ['a closed session', 'NATIVE_VOICE_CLOSED:комната не ответила', NativeVoiceFailed, 'комната не ответила', false],
    ['a closed session with an empty reason', 'NATIVE_VOICE_CLOSED:', NativeVoiceFailed, '', false],
    ['an over-long closed text', `NATIVE_VOICE_CLOSED:${'x'.repeat(4077)}`, NativeVoiceFailed, ТЕКСТ_НАТИВ_ЗАПУСК_ОТКЛОНЁН, true],
    ['devices not released', 'NATIVE_VOICE_PHYSICAL_UNCONFIRMED', NativeVoicePhysicalUnconfirmed, null, false],
    ['arguments refused', 'invalid native voice start arguments', NativeVoiceFailed, ТЕКСТ_НАТИВ_ЗАПУСК_ОТКЛОНЁН, true],
    ['an error object', new Error('native voice text limit'), NativeVoiceFailed, ТЕКСТ_НАТИВ_ЗАПУСК_ОТКЛОНЁН, true],
  ])('reads a refused start: %s', async (_name, refusal, kind, text, checked) => {
    shell.reply('native_voice_start', { refusal });
    const error = await start().catch((failure: unknown) => failure);
    expect(error).toBeInstanceOf(kind);
    if (kind === NativeVoiceFailed) expect(error).not.toBeInstanceOf(NativeVoicePhysicalUnconfirmed);
    if (text !== null) expect((error as Error).message).toBe(text);
    expect(callsOf('native_voice_alive').length > 0).toBe(checked);
    expect(shell.listening('native-voice')).toBe(0);
  });

  it.each([
    ['the stop of the check left a session', { native_voice_stop: 'Detached' }],
    ['the devices unreadable', { native_voice_devices: null }],
    ['something still alive', { native_voice_alive: true }],
  ])('takes a refused start for unconfirmed when the check is not clean: %s', async (_name, answers) => {
    shell.reply('native_voice_start', { refusal: 'invalid native audio device' });
    for (const [command, value] of Object.entries(answers)) shell.reply(command, { value });
    await expect(start()).rejects.toBeInstanceOf(NativeVoicePhysicalUnconfirmed);
  });

  it.each([
    ['no session', { ...REPLY, session: 0 }],
    ['a session beyond the safe integers', { ...REPLY, session: 2 ** 53 }],
    ['an identity of 129 characters', { ...REPLY, identity: 'x'.repeat(129) }],
    ['a device of 1025 characters', { ...REPLY, playout_device: 'x'.repeat(1025) }],
    ['an echo canceller of 65 characters', { ...REPLY, aec: 'x'.repeat(65) }],
    ['no record', 'ok'],
  ])('refuses a broken reply: %s', async (_name, reply) => {
    shell.reply('native_voice_start', { value: reply });
    await expect(start()).rejects.toBeInstanceOf(NativeVoicePhysicalUnconfirmed);
    expect(shell.listening('native-voice')).toBe(0);
  });

  it('answers null without the shell and refuses a join that is no longer current', async () => {
    await expect(startNativeVoice(ARGS, { current: () => false, onEvent: () => undefined })).rejects.toMatchObject({ name: 'AbortError', message: 'Подключение звука отменено' });
    shell.remove();
    await expect(start()).resolves.toBeNull();
  });

  it('lets a second start wait for the first, and gives up as busy after 12 s', async () => {
    const held = heldStart();
    const first = start();
    const second = start().catch((failure: unknown) => failure);
    await vi.advanceTimersByTimeAsync(11_999);
    expect(callsOf('native_voice_start')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(await second).toBeInstanceOf(NativeVoiceBusy);
    expect((await second as Error).message).toBe('Предыдущий звонок ещё выключается. Войдите ещё раз через несколько секунд.');
    held.answer({ value: REPLY });
    await (await first)?.остановить();
  });
});

describe('the event stream', () => {
  const bad: [string, unknown][] = [
    ['an extra key', { session: 7, sequence: 1, вид: 'ended', debug: true }],
    ['a wrong type', { session: 7, sequence: 1, вид: 'mic-muted', muted: 'yes', by: 'server' }],
    ['515 identities', { session: 7, sequence: 1, вид: 'speakers', identities: Array.from({ length: 515 }, (_, index) => `p${index}`) }],
    ['a 1025-character reason', { session: 7, sequence: 1, вид: 'disconnected', reason: 'x'.repeat(1025) }],
    ['an unknown kind', { session: 7, sequence: 1, вид: 'debug-dump' }],
    ['a missing field', { session: 7, sequence: 1, вид: 'mic-gate', open_db: -40, adaptive: true, active: true }],
  ];

  it.each(bad)('acknowledges but never delivers a payload with %s, and the next event still comes', async (_name, payload) => {
    const handle = await start();
    await vi.advanceTimersByTimeAsync(0);
    expect(() => fire(payload)).not.toThrow();
    fire({ session: 7, sequence: 2, вид: 'speakers', identities: Array.from({ length: 514 }, (_, index) => `p${index}`) });
    await vi.advanceTimersByTimeAsync(0);
    expect(acks()).toEqual([{ session: 7, sequence: 1 }, { session: 7, sequence: 2 }]);
    expect(events.map((event) => event.вид)).toEqual(['speakers']);
    await handle?.остановить();
  });

  it.each([
    ['a sequence above 2^53 − 1', { session: 7, sequence: 2 ** 53, вид: 'ended' }],
    ['a session of zero', { session: 0, sequence: 1, вид: 'ended' }],
    ['no record at all', 'ended'],
    ['null', null],
  ])('neither acknowledges nor delivers %s, and stalls nothing', async (_name, payload) => {
    const handle = await start();
    await vi.advanceTimersByTimeAsync(0);
    expect(() => fire(payload)).not.toThrow();
    fire({ session: 7, sequence: 3, вид: 'reconnected' });
    await vi.advanceTimersByTimeAsync(0);
    expect(acks()).toEqual([{ session: 7, sequence: 3 }]);
    expect(events.map((event) => event.вид)).toEqual(['reconnected']);
    await handle?.остановить();
  });

  it('sends one acknowledgement at a time, the latest of those that waited', async () => {
    const answers: (() => void)[] = [];
    shell.reply('native_voice_event_ack', () => new Promise<void>((resolve) => answers.push(resolve)));
    const handle = await start();
    for (const sequence of [1, 2, 3]) fire({ session: 7, sequence, вид: 'reconnecting' });
    await vi.advanceTimersByTimeAsync(0);
    expect(acks()).toEqual([{ session: 7, sequence: 1 }]);
    answers[0]();
    await vi.advanceTimersByTimeAsync(0);
    expect(acks()).toEqual([{ session: 7, sequence: 1 }, { session: 7, sequence: 3 }]);
    answers[1]();
    await handle?.остановить();
  });

  it('ends the session when an acknowledgement fails after the start', async () => {
    shell.reply('native_voice_event_ack', { refusal: 'invalid native event acknowledgement' });
    const handle = await start();
    await vi.advanceTimersByTimeAsync(0);
    fire({ session: 7, sequence: 1, вид: 'reconnecting' });
    await vi.advanceTimersByTimeAsync(0);
    expect(events.map((event) => event.вид)).toEqual(['reconnecting', 'ended']);
    expect(callsOf('native_voice_stop')).toEqual([{ session: 7 }]);
    fire({ session: 7, sequence: 2, вид: 'reconnected' });
    expect(acks()).toHaveLength(1);
    expect(handle?.closing()).toBe(true);
  });

  it('delivers nothing after "ended" nor once the session is closing', async () => {
    const handle = await start();
    await vi.advanceTimersByTimeAsync(0);
    fire({ session: 7, sequence: 1, вид: 'ended' });
    fire({ session: 7, sequence: 2, вид: 'reconnecting' });
    expect(events.map((event) => event.вид)).toEqual(['ended']);
    await handle?.остановить();
    expect(shell.listening('native-voice')).toBe(0);
  });
});

describe('session commands', () => {
  let handle: NativeSessionHandle;
  beforeEach(async () => {
    handle = (await start()) as NativeSessionHandle;
  });

  it('add the session to their arguments', async () => {
    shell.reply('native_voice_set_mic', { value: null });
    shell.reply('native_voice_set_devices', { value: null });
    await handle.микрофон(false);
    await handle.устройства('Mic', null);
    expect(callsOf('native_voice_set_mic')).toEqual([{ session: 7, enabled: false }]);
    expect(callsOf('native_voice_set_devices')).toEqual([{ session: 7, recording: 'Mic', playout: null }]);
    await handle.остановить();
  });

  it.each([
    ['a setter', 'native_voice_set_gate', (h: NativeSessionHandle) => h.гейт(true), 2000],
    ['the device switch', 'native_voice_set_devices', (h: NativeSessionHandle) => h.устройства(null, null), 8000],
  ])('fail as unconfirmed when %s does not answer in time', async (_name, command, call, limit) => {
    shell.reply(command, () => new Promise(() => undefined));
    const result = call(handle).catch((failure: unknown) => failure);
    await vi.advanceTimersByTimeAsync(limit - 1);
    await vi.advanceTimersByTimeAsync(1);
    expect(await result).toBeInstanceOf(NativeVoicePhysicalUnconfirmed);
    await handle.остановить();
  });

  it('refuse once the session is closing, and a second stop is the same flight', async () => {
    const first = handle.остановить();
    expect(handle.остановить()).toBe(first);
    await expect(handle.оглохнуть(true)).rejects.toThrow('сеанс сменился');
    expect(await first).toBe('Clean');
    expect(handle.выводОсвобождён()).toBe(true);
    expect(callsOf('native_voice_stop')).toHaveLength(1);
  });

  it('read the statistics as null on a failure', async () => {
    shell.reply('native_voice_stats', { refusal: 'сеанса нет' });
    await expect(handle.показания()).resolves.toBeNull();
    await handle.остановить();
  });

  it.each([
    ['an unknown answer', { value: 'Maybe' }, 'ошибка'],
    ['a refusal', { refusal: 'сеанса нет' }, 'ошибка'],
    ['detached', { value: 'Detached' }, 'Detached'],
  ] as const)('keep a stop that is not clean: %s', async (_name, reply, result) => {
    shell.reply('native_voice_stop', reply);
    expect(await handle.остановить()).toBe(result);
    expect(await handle.остановитьПодтверждённо()).toBe(false);
    expect(handle.выводОсвобождён()).toBe(false);
  });
});

describe('heartbeats', () => {
  const beats = () => callsOf('native_voice_heartbeat');

  it.each([
    ['two misses then a success keep the session', ['x', 'x', null, 'x', 'x', null], false],
    ['three misses in a row end it', ['x', 'x', 'x'], true],
    ['one "сеанса нет" ends it at once', ['сеанса нет'], true],
  ])('%s', async (_name, answers, ends) => {
    const script = [...answers];
    shell.reply('native_voice_heartbeat', () => {
      const next = script.shift();
      return next === null || next === undefined ? Promise.resolve(null) : Promise.reject(next);
    });
    const handle = await start();
    await vi.advanceTimersByTimeAsync(2000 * answers.length);
    expect(beats()).toHaveLength(answers.length);
    expect(events.some((event) => event.вид === 'ended')).toBe(ends);
    expect(callsOf('native_voice_stop')).toHaveLength(ends ? 1 : 0);
    if (ends) expect(console.warn).toHaveBeenCalledWith('[натив-голос] сердцебиение: сеанс мёртв —', answers.at(-1));
    await vi.advanceTimersByTimeAsync(6000);
    if (ends) expect(beats()).toHaveLength(answers.length);
    await handle?.остановить();
  });

  it('come from the page timer as slow when no worker can run, one in flight at a time', async () => {
    shell.reply('native_voice_heartbeat', () => new Promise(() => undefined));
    const handle = await start(() => null);
    await vi.advanceTimersByTimeAsync(6000);
    expect(beats()).toEqual([{ session: 7, slow: true }]);
    await handle?.остановить();
  });

  it("follow the worker's ticks and answer each once the heartbeat settled", async () => {
    let tick: () => void = () => undefined;
    const done = vi.fn();
    const handle = await start(((onTick: () => void) => {
      tick = onTick;
      return { done, stop: vi.fn() };
    }) as never);
    tick();
    expect(beats()).toEqual([{ session: 7, slow: false }]);
    expect(done).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toHaveBeenCalledTimes(1);
    await handle?.остановить();
  });

  it('fall back to the page timer when the worker fails', async () => {
    let fail: () => void = () => undefined;
    const stop = vi.fn();
    const handle = await start(((_tick: () => void, onFailure: () => void) => {
      fail = onFailure;
      return { done: vi.fn(), stop };
    }) as never);
    fail();
    expect(stop).toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(2000);
    expect(beats()).toEqual([{ session: 7, slow: true }]);
    await handle?.остановить();
  });
});
