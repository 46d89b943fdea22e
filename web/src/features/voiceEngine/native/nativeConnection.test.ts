// @vitest-environment jsdom
// A call whose sound the native engine carries: the page leg joins a stand-in room, the shell is
// the fake bridge granting the capability.
import { DisconnectReason, Room, Track } from 'livekit-client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../../services/bridge/fakeShellForTests';
import type { RoomHandlers } from '../../../store/voice';
import { forgetNativeCapabilities } from './capabilities';
import { forgetNativeEngineState, nativeFailedThisSession } from './engineState';
import { STOP_UNCONFIRMED, UPDATE_FOR_RECOVERY } from './nativeTexts';

vi.stubGlobal('RTCPeerConnection', class {});
vi.stubGlobal('MediaStream', class {});
const { VoiceConnection } = await import('../voiceConnection');

const REPLY = { session: 7, session_commands: true, room: 'r', identity: 'me~a', recording_device: 'Mic', playout_device: 'Speakers', aec: 'aec3' };
const CAPABILITIES = { system_reference: false, echo_watch: true, deepfilter: false, sfu_hosts: ['media.example'], voice_safe_receive_levels_v1: true };

let shell: FakeShell;
let calls: [string, ...unknown[]][];
let handlers: RoomHandlers;

const commandArgs = (command: string) => shell.calls.filter((call) => call.command === command).map((call) => call.args);

interface FakePublication {
  kind: Track.Kind;
  source: Track.Source;
  isSubscribed: boolean;
  isMuted: boolean;
  setSubscribed: ReturnType<typeof vi.fn>;
  setEnabled: ReturnType<typeof vi.fn>;
}

function person(identity: string, attributes: Record<string, string> = { legs: '1' }, source = Track.Source.Microphone) {
  const publication: FakePublication = { kind: Track.Kind.Audio, source, isSubscribed: true, isMuted: false, setSubscribed: vi.fn(), setEnabled: vi.fn() };
  return { identity, name: identity, attributes, isSpeaking: false, audioTrackPublications: new Map([['audio', publication]]), getTrackPublication: () => publication, publication };
}

function call() {
  const connection = new VoiceConnection(handlers);
  const room = (connection as unknown as { room: Room }).room;
  Object.defineProperty(room.localParticipant, 'identity', { value: 'me', configurable: true });
  Object.defineProperty(room, 'state', { value: 'connected', configurable: true });
  room.connect = vi.fn(async () => undefined);
  const anna = person('anna');
  room.remoteParticipants.set('anna', anna as never);
  const publish = vi.spyOn(room.localParticipant, 'publishTrack');
  return { connection, room, anna, publish };
}

type Options = Parameters<InstanceType<typeof VoiceConnection>['connect']>[3];

/** Joins, and lets the turn pass after which the native events flow. */
async function join(connection: InstanceType<typeof VoiceConnection>, gate = { deliberateMute: false, gateOpen: true }, options: Partial<Options> = {}): Promise<void> {
  const joining = connection.connect('wss://media.example', 'page.token.x', gate, { dtx: false, gatePass: true, pageGrant: null, nativeAudioToken: 'aud.io.tok', nativeAudioAfterPage: null, ...options });
  joining.catch(() => undefined);
  await vi.advanceTimersByTimeAsync(0);
  await joining;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  shell = installFakeShell({
    replies: {
      native_voice_supported: { value: true },
      native_voice_capabilities: { value: CAPABILITIES },
      native_voice_start: { value: REPLY },
      native_voice_stop: { value: 'Clean' },
      native_voice_event_ack: { value: null },
      native_voice_heartbeat: { value: null },
      native_voice_set_mic: { value: null },
      native_voice_set_gate: { value: null },
      native_voice_set_deafen: { value: null },
      native_voice_set_peer_volume: { value: null },
      native_voice_set_meters: { value: null },
      native_voice_ptt_follow: { value: null },
      native_voice_set_screen_volume: { value: null },
      native_voice_set_processing: { value: null },
      native_voice_devices: { value: { recording: [], playout: [] } },
      native_voice_alive: { value: false },
    },
  });
  calls = [];
  handlers = new Proxy({} as RoomHandlers, {
    get: (_target, key: string) =>
      key === 'заблокирован' ? () => false : key === 'getMicBoost' ? () => null : (...args: unknown[]) => void calls.push([key, ...args]),
  });
});

afterEach(async () => {
  await vi.runOnlyPendingTimersAsync();
  localStorage.removeItem('quoval_audio_rnnoise');
  shell.remove();
  forgetNativeCapabilities();
  forgetNativeEngineState();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('a call carried by the native engine', () => {
  it('raises the engine with the audio token, keeps page audio off, mutes through the shell and stops the session on leaving', async () => {
    const { connection, anna, publish } = call();
    await join(connection);
    const [start] = commandArgs('native_voice_start') as { args: Record<string, unknown> }[];
    expect(start.args).toMatchObject({ url: 'wss://media.example', token: 'aud.io.tok', mic_enabled: true, gate_open: true, deafened: false, recording_device: null, playout_device: null });
    expect((start.args.processing as Record<string, unknown>).echo_watch).toBeDefined();
    expect(publish).not.toHaveBeenCalled();
    expect(anna.publication.setSubscribed).toHaveBeenCalledWith(false);
    expect(anna.publication.setSubscribed).not.toHaveBeenCalledWith(true);
    expect(connection.native.nativeVoiceLive).toBe(true);

    await connection.applyMic(true, false);
    expect(commandArgs('native_voice_set_mic')).toEqual([{ session: 7, enabled: false }]);
    expect(commandArgs('native_voice_set_gate')).toEqual([{ session: 7, open: false }]);

    await connection.disconnect('button');
    expect(commandArgs('native_voice_stop')).toContainEqual({ session: 7 });
    expect(connection.native.nativeVoiceLive).toBe(false);
  });

  it("reads the call's receive figures from the native session", async () => {
    const { connection } = call();
    (connection as unknown as { pcs: Set<unknown> }).pcs.add({ connectionState: 'connected', getStats: async () => new Map(), getReceivers: () => [], getSenders: () => [] });
    const loss = (received: number, concealed: number, samples: number) => ({ inbound_loss: [{ track: 'anna', received, lost: 0, loud_concealed: concealed, samples, jb_delay_s: 0, jb_emitted: 0 }] });
    const replies = [loss(10, 0, 1000), loss(20, 250, 2000)];
    shell.reply('native_voice_stats', () => replies.shift() ?? null);
    await join(connection);
    await vi.advanceTimersByTimeAsync(4000);
    expect(commandArgs('native_voice_stats')).toEqual([{ session: 7 }, { session: 7 }]);
    const updates = calls.filter(([name]) => name === 'onUpdate').map(([, update]) => (update as { concealPct: number | null }).concealPct);
    expect(updates.at(-1)).toBe(25);
    await connection.disconnect('button');
  });

  it('gives the sound back to the page when the native capture stalls', async () => {
    const { connection, anna } = call();
    await join(connection);
    shell.fire('native-voice', { session: 7, sequence: 1, вид: 'capture-stalled' });
    expect(calls.filter(([name]) => name === 'onNativeLost')).toEqual([['onNativeLost', 'микрофон включён, а звук не идёт', true, false]]);
    expect(anna.publication.setSubscribed).toHaveBeenLastCalledWith(true);
    expect(commandArgs('native_voice_stop')).toContainEqual({ session: 7 });
    await vi.advanceTimersByTimeAsync(0);
    expect(connection.native.nativeVoiceLive).toBe(false);
    await connection.disconnect('button');
  });

  it('waits 1500 ms on a deleted room and makes one loss of it and a following "ended"', async () => {
    const { connection } = call();
    await join(connection);
    shell.fire('native-voice', { session: 7, sequence: 1, вид: 'disconnected', reason: 'RoomDeleted' });
    await vi.advanceTimersByTimeAsync(0);
    shell.fire('native-voice', { session: 7, sequence: 2, вид: 'ended' });
    await vi.advanceTimersByTimeAsync(1499);
    expect(calls.filter(([name]) => name === 'onNativeLost')).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls.filter(([name]) => name === 'onNativeLost')).toEqual([['onNativeLost', 'комната отключила звуковую ногу (RoomDeleted)', true, false]]);
    await connection.disconnect('button');
  });

  it.each([
    ['DuplicateIdentity', false],
    ['ClientInitiated', false],
    ['SignalClose', true],
  ])('decides a disconnect for %s at once', async (reason, fallBack) => {
    const { connection } = call();
    await join(connection);
    shell.fire('native-voice', { session: 7, sequence: 1, вид: 'disconnected', reason });
    expect(calls.filter(([name]) => name === 'onNativeLost')).toEqual([['onNativeLost', `комната отключила звуковую ногу (${reason})`, fallBack, false]]);
    await connection.disconnect('button');
  });

  it('falls back as for an old peer when a person whose page does not know the legs joins', async () => {
    const { connection, room } = call();
    await join(connection);
    room.remoteParticipants.set('boris', person('boris', {}) as never);
    (room as unknown as { emit(event: string, ...args: unknown[]): void }).emit('participantConnected', person('boris', {}));
    expect(calls.filter(([name]) => name === 'onNativeLost')).toEqual([['onNativeLost', 'в канал зашёл собеседник со старой версией приложения', true, true]]);
    await connection.disconnect('button');
  });

  it('gets the microphone back in the page after a fallback', async () => {
    const { connection } = call();
    await join(connection);
    shell.fire('native-voice', { session: 7, sequence: 1, вид: 'playout-stalled' });
    const republish = vi.spyOn(connection.mic, 'republishMic').mockResolvedValue(true);
    expect(await connection.вернутьМикрофонПослеОтката(true)).toBe(true);
    expect(republish).toHaveBeenCalled();
    expect(await connection.вернутьМикрофонПослеОтката(false)).toBe(false);
    expect(republish).toHaveBeenCalledTimes(1);
    await connection.disconnect('button');
  });

  it('tells the store the microphone runs in the shell and which suppressor it really runs, and the page path once it falls back', async () => {
    localStorage.setItem('quoval_audio_rnnoise', '1');
    const { connection } = call();
    await join(connection);
    const last = () => {
      const update = calls.filter(([name]) => name === 'onUpdate').at(-1)?.[1] as { micPath: string; шумодавСейчас: string | null };
      return [update.micPath, update.шумодавСейчас];
    };
    expect(last()).toEqual(['native', 'rnnoise']);
    const events = [
      [{ вид: 'mic-engine', engine: 'deepfilter', reason: null }, ['native', 'deepfilter']],
      [{ вид: 'mic-engine', engine: 'rnnoise', reason: 'slow' }, ['native', 'rnnoise']],
      [{ вид: 'mic-failed', reason: 'panic' }, ['native', null]],
      [{ вид: 'capture-stalled' }, ['none', null]],
    ] as const;
    for (const [index, [event, readouts]] of events.entries()) {
      shell.fire('native-voice', { session: 7, sequence: index + 1, ...event });
      await vi.advanceTimersByTimeAsync(0);
      expect(last()).toEqual(readouts);
    }
    await connection.disconnect('button');
  });

  it.each([
    ['a start the shell refused for good', { refusal: 'NATIVE_VOICE_PHYSICAL_UNCONFIRMED' }, 'NativeVoicePhysicalUnconfirmed', false],
    ['a session that closed while starting', { refusal: 'NATIVE_VOICE_CLOSED:нет связи с комнатой' }, 'NativeVoiceFailed', true],
  ])('fails the connect on %s and marks the engine failed only when the page may take over', async (_name, reply, name, failed) => {
    shell.reply('native_voice_start', reply);
    const { connection } = call();
    const error = await join(connection).catch((failure: unknown) => failure);
    expect(error).toMatchObject({ name });
    expect(nativeFailedThisSession()).toBe(failed);
  });
});

describe('the shell following push-to-talk and the screen sound volumes', () => {
  it('switches following on after the start, moves its delay, turns it off, and tells a refusal', async () => {
    const { connection } = call();
    connection.setPttFollow(200);
    await join(connection, { deliberateMute: false, gateOpen: false });
    expect(commandArgs('native_voice_ptt_follow')).toEqual([{ session: 7, releaseMs: 200 }]);
    connection.setPttFollow(200);
    connection.setPttFollow(350);
    connection.setPttFollow(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(commandArgs('native_voice_ptt_follow')).toEqual([{ session: 7, releaseMs: 200 }, { session: 7, releaseMs: 350 }, { session: 7 }]);
    shell.reply('native_voice_ptt_follow', { refusal: 'сеанс сменился' });
    connection.setPttFollow(100);
    await vi.advanceTimersByTimeAsync(0);
    expect(calls.filter(([name]) => name === 'onMicError')).toEqual([['onMicError', 'Оболочка не приняла рацию', false, 'native:рацию']]);
    await connection.disconnect('button');
  });

  it('leaves following off in voice activity mode', async () => {
    const { connection } = call();
    await join(connection);
    expect(commandArgs('native_voice_ptt_follow')).toEqual([]);
    await connection.disconnect('button');
  });

  it('sends the screen sound volume the user set to the leg sharing it, at the start and on a change', async () => {
    const { connection, room } = call();
    const screen = person('boris~v', { legs: '1' }, Track.Source.ScreenShareAudio);
    room.remoteParticipants.set('boris~v', screen as never);
    room.remoteParticipants.set('boris', person('boris') as never);
    connection.setScreenVolume('boris~v', 0.3);
    await join(connection);
    expect(commandArgs('native_voice_set_screen_volume')).toEqual([{ session: 7, identity: 'boris~v', volume: 0.3 }]);
    connection.setScreenVolume('boris~v', 0.8);
    await vi.advanceTimersByTimeAsync(0);
    expect(commandArgs('native_voice_set_screen_volume').at(-1)).toEqual({ session: 7, identity: 'boris~v', volume: 0.8 });
    expect(screen.publication.setSubscribed).toHaveBeenCalledWith(false);
    await connection.disconnect('button');
  });
});

describe('a regional call whose audio leg is fetched after the page leg joined', () => {
  const ROOM = 'vr_0f8fad5bd9cb469fa16570867728950e';
  const pageGrant = { room: ROOM, actor: 'me', proof: 'p'.repeat(64) };
  const emit = (room: Room, event: string, ...args: unknown[]) => (room as unknown as { emit(event: string, ...args: unknown[]): void }).emit(event, ...args);
  const named = (name: string) => calls.filter(([called]) => called === name).map(([, ...args]) => args);

  function regionalCall(sid = 'PA_1') {
    const made = call();
    Object.defineProperty(made.room, 'name', { value: ROOM, configurable: true });
    Object.defineProperty(made.room.localParticipant, 'sid', { value: sid, configurable: true });
    return made;
  }

  async function joinRegional(connection: InstanceType<typeof VoiceConnection>, fetchToken = vi.fn(async () => 'late.aud.io')) {
    await join(connection, undefined, { pageGrant, nativeAudioToken: null, nativeAudioAfterPage: fetchToken });
    return fetchToken;
  }

  it('fetches the token for the page leg it holds and raises the engine with it', async () => {
    const { connection, publish } = regionalCall();
    const fetchToken = await joinRegional(connection);
    expect(fetchToken).toHaveBeenCalledWith({ room: ROOM, participantSid: 'PA_1' }, expect.any(AbortSignal));
    expect((commandArgs('native_voice_start')[0] as { args: { token: string } }).args.token).toBe('late.aud.io');
    expect(publish).not.toHaveBeenCalled();
    await connection.disconnect('button');
  });

  it.each([
    ['an empty token', async () => '', 'Не удалось подключить звук. Войдите в звонок ещё раз.'],
    ['a token over 8192 characters', async () => 'x'.repeat(8193), 'Не удалось подключить звук. Войдите в звонок ещё раз.'],
    ['a request that never answers', (_identity: unknown, signal: AbortSignal) => new Promise<string>((_resolve, reject) => signal.addEventListener('abort', () => reject(new DOMException('Подключение звука отменено', 'AbortError')))), 'Подключение звука отменено'],
  ])('fails the connect on %s without starting the engine', async (_name, fetchToken, text) => {
    const { connection } = regionalCall();
    const joining = connection.connect('wss://media.example', 'page.token.x', { deliberateMute: false, gateOpen: true }, { dtx: false, gatePass: true, pageGrant, nativeAudioToken: null, nativeAudioAfterPage: fetchToken });
    const failure = joining.catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(8000);
    expect(await failure).toMatchObject({ message: text });
    expect(commandArgs('native_voice_start')).toEqual([]);
    await connection.disconnect('button');
  });

  it('refuses a token that came after the page leg moved to another session', async () => {
    const { connection, room } = regionalCall();
    const fetchToken = vi.fn(async () => {
      Object.defineProperty(room.localParticipant, 'sid', { value: 'PA_2', configurable: true });
      return 'late.aud.io';
    });
    const failure = connection
      .connect('wss://media.example', 'page.token.x', { deliberateMute: false, gateOpen: true }, { dtx: false, gatePass: true, pageGrant, nativeAudioToken: null, nativeAudioAfterPage: fetchToken })
      .catch((error: unknown) => error);
    expect(await failure).toMatchObject({ message: 'Голосовое подключение изменилось. Войдите в звонок ещё раз.' });
    await connection.disconnect('button');
  });

  it.each<[string, Record<string, unknown>, unknown, [string, ...unknown[]]]>([
    ['a proven stop rejoins from a drop without reason', { session_commands: true }, 'Clean', ['onDropped', { причина: null, рестарт: true }]],
    ['an unproven stop refuses with the latch', { session_commands: true }, 'Detached', ['onRecoveryRefused', STOP_UNCONFIRMED, true]],
    ['a session without session commands asks for an update', { session_commands: false }, 'Clean', ['onRecoveryRefused', UPDATE_FOR_RECOVERY, true]],
  ])('a lost native sound stops the session instead of falling back: %s', async (_name, reply, stop, told) => {
    shell.reply('native_voice_start', { value: { ...REPLY, ...reply } });
    shell.reply('native_voice_stop', { value: stop });
    const { connection, anna } = regionalCall();
    await joinRegional(connection);
    shell.fire('native-voice', { session: 7, sequence: 1, вид: 'capture-stalled' });
    await vi.advanceTimersByTimeAsync(0);
    expect(named('onNativeLost')).toEqual([]);
    expect(named('onCaptureRetiring')).toHaveLength(1);
    expect(anna.publication.setSubscribed).not.toHaveBeenCalledWith(true);
    const [name, ...args] = told;
    expect(named(name)).toEqual([name === 'onDropped' ? [expect.objectContaining(args[0] as object)] : args]);
    await connection.disconnect('button');
  });

  it('a device the native engine cannot name takes the same road, the engine marked failed', async () => {
    const { connection } = regionalCall();
    await joinRegional(connection);
    const handle = connection.native.нативСеанс();
    expect(handle).not.toBeNull();
    await connection.native.recoverNativeDeviceSelection(handle as NonNullable<typeof handle>);
    await vi.advanceTimersByTimeAsync(0);
    expect(nativeFailedThisSession()).toBe(true);
    expect(named('onRecoveryRefused')).toEqual([]);
    expect(named('onDropped')).toEqual([[expect.objectContaining({ причина: null, рестарт: true })]]);
    await connection.disconnect('button');
  });

  it('a full reconnect stops the session and the drop comes once the page leg is back in its room', async () => {
    const { connection, room } = regionalCall();
    await joinRegional(connection);
    Object.defineProperty(room, 'state', { value: 'reconnecting', configurable: true });
    emit(room, 'reconnecting');
    await vi.advanceTimersByTimeAsync(0);
    expect(commandArgs('native_voice_stop')).toContainEqual({ session: 7 });
    expect(named('onDropped')).toEqual([]);
    Object.defineProperty(room, 'state', { value: 'connected', configurable: true });
    emit(room, 'reconnected');
    await vi.advanceTimersByTimeAsync(0);
    expect(named('onDropped')).toEqual([[expect.objectContaining({ причина: null, рестарт: true })]]);
    await connection.disconnect('button');
  });

  it('a room that ended finishes the recovery with its reason, and one that ends for good only forgets it', async () => {
    const { connection, room } = regionalCall();
    await joinRegional(connection);
    Object.defineProperty(room, 'state', { value: 'disconnected', configurable: true });
    emit(room, 'disconnected', DisconnectReason.SIGNAL_CLOSE);
    await vi.advanceTimersByTimeAsync(0);
    expect(named('onDropped')).toEqual([[expect.objectContaining({ причина: DisconnectReason.SIGNAL_CLOSE, рестарт: false })]]);
    await connection.disconnect('button');

    const second = regionalCall();
    await joinRegional(second.connection);
    emit(second.room, 'disconnected', DisconnectReason.DUPLICATE_IDENTITY);
    await vi.advanceTimersByTimeAsync(0);
    expect(named('onDropped')).toHaveLength(1);
    expect(named('onDuplicate')).toEqual([[]]);
    await second.connection.disconnect('button');
  });
});
