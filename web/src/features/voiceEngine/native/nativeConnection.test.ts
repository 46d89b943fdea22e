// @vitest-environment jsdom
// A call whose sound the native engine carries: the page leg joins a stand-in room, the shell is
// the fake bridge granting the capability.
import { Room, Track } from 'livekit-client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../../services/bridge/fakeShellForTests';
import type { RoomHandlers } from '../../../store/voice';
import { forgetNativeCapabilities } from './capabilities';
import { forgetNativeEngineState, nativeFailedThisSession } from './engineState';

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

function person(identity: string, attributes: Record<string, string> = { legs: '1' }) {
  const publication: FakePublication = { kind: Track.Kind.Audio, source: Track.Source.Microphone, isSubscribed: true, isMuted: false, setSubscribed: vi.fn(), setEnabled: vi.fn() };
  return { identity, name: identity, attributes, isSpeaking: false, audioTrackPublications: new Map([['mic', publication]]), getTrackPublication: () => publication, publication };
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

/** Joins, and lets the turn pass after which the native events flow. */
async function join(connection: InstanceType<typeof VoiceConnection>, gate = { deliberateMute: false, gateOpen: true }): Promise<void> {
  const joining = connection.connect('wss://media.example', 'page.token.x', gate, { dtx: false, gatePass: true, pageGrant: null, nativeAudioToken: 'aud.io.tok' });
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
    expect(connection.nativeVoiceLive).toBe(true);

    await connection.applyMic(true, false);
    expect(commandArgs('native_voice_set_mic')).toEqual([{ session: 7, enabled: false }]);
    expect(commandArgs('native_voice_set_gate')).toEqual([{ session: 7, open: false }]);

    await connection.disconnect('button');
    expect(commandArgs('native_voice_stop')).toContainEqual({ session: 7 });
    expect(connection.nativeVoiceLive).toBe(false);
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
    expect(connection.nativeVoiceLive).toBe(false);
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
    const republish = vi.spyOn(connection as unknown as { republishMic(): Promise<boolean> }, 'republishMic').mockResolvedValue(true);
    expect(await connection.вернутьМикрофонПослеОтката(true)).toBe(true);
    expect(republish).toHaveBeenCalled();
    expect(await connection.вернутьМикрофонПослеОтката(false)).toBe(false);
    expect(republish).toHaveBeenCalledTimes(1);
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
