// @vitest-environment jsdom
import { ConnectionState, Track, type Room } from 'livekit-client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DropFacts, RoomHandlers } from '../../store/voice';
import { RegionalHold, STOP_UNPROVEN } from './regionalSession';

const GRANT = { room: 'vr_0f8fad5bd9cb469fa16570867728950e', actor: 'u1', proof: 'a'.repeat(64) };
const IDENTITY = { room: GRANT.room, participantSid: 'PA_1' };
const MOVED = 'Голосовое подключение изменилось. Войдите в звонок ещё раз.';

interface FakeTrack {
  readyState: MediaStreamTrackState;
}
interface Scene {
  room: { name: string; state: ConnectionState; localParticipant: { sid: string; identity: string; trackPublications: Map<string, unknown>; getTrackPublication(source: Track.Source): unknown } };
  tracks: Map<Track.Source, { trackSid: string; track: { mediaStreamTrack: FakeTrack } }>;
  calls: string[];
  handlers: RoomHandlers;
  usable: boolean;
  provable: boolean;
  pageEngine: boolean;
  close: () => Promise<void>;
}

let scene: Scene;
let hold: RegionalHold;

function publish(source: Track.Source, sid: string): FakeTrack {
  const mediaStreamTrack: FakeTrack = { readyState: 'live' };
  scene.tracks.set(source, { trackSid: sid, track: { mediaStreamTrack } });
  scene.room.localParticipant.trackPublications.set(sid, scene.tracks.get(source));
  return mediaStreamTrack;
}

beforeEach(() => {
  vi.useFakeTimers();
  const calls: string[] = [];
  let restarting = false;
  const tracks: Scene['tracks'] = new Map();
  const note = (name: string) => (...args: unknown[]) => void calls.push(`${name}${args.length ? ` ${JSON.stringify(args)}` : ''}`);
  scene = {
    room: {
      name: GRANT.room,
      state: ConnectionState.Connected,
      localParticipant: { sid: 'PA_1', identity: 'u1', trackPublications: new Map(), getTrackPublication: (source) => tracks.get(source) },
    },
    tracks,
    calls,
    usable: true,
    provable: true,
    pageEngine: true,
    close: async () => {
      scene.room.state = ConnectionState.Disconnected;
      for (const entry of tracks.values()) entry.track.mediaStreamTrack.readyState = 'ended';
    },
    handlers: {
      onUpdate: note('update'),
      onDropped: (facts: DropFacts) => void calls.push(`dropped ${facts.причина}${facts.рестарт ? ' restart' : ''}`),
      onDuplicate: note('duplicate'),
      onRemoved: note('removed'),
      onOutputRoute: note('route'),
      onMicError: note('mic'),
      onNativeLost: note('native lost'),
      onDeviceMoved: note('device moved'),
      onDeepFilterFallback: note('deepfilter'),
      onMicProcDegraded: note('degraded'),
      onDenoiseBypassed: note('bypassed'),
      заблокирован: () => false,
      getMicBoost: () => null,
      onSourcePublished: note('published'),
      onCaptureRetiring: (stop) => void stop.then((confirmed) => calls.push(`retired ${confirmed}`)),
      onRecoveryRefused: note('refused'),
      onRegionClosed: note('region closed'),
    },
  };
  hold = new RegionalHold({
    room: () => scene.room as unknown as Room,
    handlers: () => scene.handlers,
    usable: () => scene.usable,
    provable: () => scene.provable,
    markReconnecting: () => {
      calls.push('reconnecting');
      restarting = true;
    },
    close: () => scene.close(),
    facts: (reason) => ({ причина: reason, рестарт: restarting, послеВходаМс: 1000, вСети: true }),
    pageEngine: () => scene.pageEngine,
  });
  hold.granted(GRANT);
});

afterEach(() => {
  vi.useRealTimers();
});

describe('the page leg in its regional room', () => {
  it.each([
    ['another room', () => (scene.room.name = 'vr_ffffffffffffffffffffffffffffffff')],
    ['another person', () => (scene.room.localParticipant.identity = 'u2')],
    ['no sid yet', () => (scene.room.localParticipant.sid = '')],
  ])('refuses the possession in %s', (_case, arrange) => {
    arrange();
    expect(() => hold.checkPossession()).toThrow(MOVED);
    expect(hold.pageProof('u1')).toBeNull();
  });

  it('vouches for its proof only for its actor, while connected, and not once the sid moved at the end of the connect', () => {
    hold.checkPossession();
    expect(hold.identity()).toEqual(IDENTITY);
    expect(hold.pageProof('u1')).toBe(GRANT.proof);
    expect(hold.pageProof('u2')).toBeNull();
    scene.room.state = ConnectionState.Reconnecting;
    expect(hold.pageProof('u1')).toBeNull();
    scene.room.state = ConnectionState.Connected;
    scene.room.localParticipant.sid = 'PA_2';
    expect(() => hold.checkPossession()).toThrow(MOVED);
  });

  it('a plain grant takes no possession and vouches for nothing', () => {
    hold.granted(null);
    hold.checkPossession();
    expect(hold.pageProof('u1')).toBeNull();
    expect(hold.requestRoute('u1', IDENTITY, true)).toBe(false);
  });

  it('counts each source publication and names its live tracks, and nothing once closed', () => {
    expect(hold.publication('screen', false)).toEqual({ revision: 0, trackSids: [] });
    expect(hold.publication('screen', true)).toBeNull();
    publish(Track.Source.ScreenShare, 'TR_s');
    publish(Track.Source.ScreenShareAudio, 'TR_sa');
    hold.sourceMoved(Track.Source.ScreenShare, true);
    hold.sourceMoved(Track.Source.Microphone, true);
    expect(scene.calls).toEqual(['published ["screen"]']);
    expect(hold.publication('screen', true)).toEqual({ revision: 1, trackSids: ['TR_s', 'TR_sa'] });
    expect(hold.publication('camera', false)).toEqual({ revision: 0, trackSids: [] });
    hold.close();
    expect(hold.publication('screen', false)).toBeNull();
  });
});

describe('the move off a regional room', () => {
  it.each([
    ['a newer connection', true, ['retired true', 'dropped null restart']],
    ['no next connection', false, ['retired true', 'region closed']],
  ])('on a route notice with %s proves the stop first', async (_case, withNext, after) => {
    hold.checkPossession();
    publish(Track.Source.Microphone, 'TR_m');
    expect(hold.requestRoute('u1', { ...IDENTITY, participantSid: 'PA_old' }, withNext)).toBe(false);
    expect(hold.requestRoute('u2', IDENTITY, withNext)).toBe(false);
    expect(hold.requestRoute('u1', IDENTITY, withNext)).toBe(true);
    expect(scene.calls).toEqual(['reconnecting']);
    await vi.advanceTimersByTimeAsync(0);
    expect(scene.calls.slice(1)).toEqual(after);
    expect(hold.requestRoute('u1', IDENTITY, withNext)).toBe(false);
  });

  it.each([
    ['a close that hangs past 8 s', () => (scene.close = () => new Promise<void>(() => undefined)), 8000],
    ['a track that does not end', () => (scene.close = async () => void (scene.room.state = ConnectionState.Disconnected)), 0],
    ['a microphone step in flight', () => (scene.provable = false), 0],
  ])('after %s is refused with the latch', async (_case, arrange, waitMs) => {
    hold.checkPossession();
    publish(Track.Source.Microphone, 'TR_m');
    arrange();
    expect(hold.recover(1)).toBe(true);
    await vi.advanceTimersByTimeAsync(waitMs);
    expect(scene.calls).toEqual(['reconnecting', 'retired false', `refused ${JSON.stringify([STOP_UNPROVEN, true])}`]);
  });

  it('a drop keeps its reason, and nothing moves without a possession, once unusable or while the native engine has the sound', async () => {
    expect(hold.recover(2)).toBe(false);
    hold.checkPossession();
    scene.usable = false;
    expect(hold.recover(2)).toBe(false);
    scene.usable = true;
    scene.pageEngine = false;
    expect(hold.recover(2)).toBe(false);
    scene.pageEngine = true;
    expect(hold.recover(2)).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(scene.calls).toEqual(['reconnecting', 'retired true', 'dropped 2 restart']);
  });
});
