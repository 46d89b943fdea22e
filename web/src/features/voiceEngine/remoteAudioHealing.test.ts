// @vitest-environment jsdom
import { type Room, Track } from 'livekit-client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Receive } from './callStats';
import { RemoteAudioHealing } from './remoteAudioHealing';
import type { RemoteMics } from './remoteMics';

interface FakePublication {
  trackSid: string;
  source: Track.Source;
  isSubscribed: boolean;
  isMuted: boolean;
  isEnabled: boolean;
  track: { kind: Track.Kind; mediaStreamTrack: MediaStreamTrack; receiver: RTCRtpReceiver } | undefined;
  setSubscribed(on: boolean): void;
  setEnabled(on: boolean): void;
}

let log: string[];
let elements: Map<string, HTMLAudioElement>;

function publication(identity: string, source = Track.Source.Microphone): FakePublication {
  const media = { id: `m-${identity}`, readyState: 'live', enabled: true } as unknown as MediaStreamTrack;
  const receiver = { getSynchronizationSources: () => [] } as unknown as RTCRtpReceiver;
  return {
    trackSid: `TR_${identity}_${source}`,
    source,
    isSubscribed: true,
    isMuted: false,
    isEnabled: true,
    track: { kind: Track.Kind.Audio, mediaStreamTrack: media, receiver },
    setSubscribed(on) {
      this.isSubscribed = on;
      log.push(`${on ? '+' : '-'}${identity}@${Date.now()}`);
    },
    setEnabled: () => undefined,
  };
}

function room(people: string[], extra: Record<string, FakePublication[]> = {}) {
  const remoteParticipants = new Map(
    [...people, 'me~a'].map((identity) => {
      const publications = [publication(identity), ...(extra[identity] ?? [])];
      const participant = {
        identity,
        audioTrackPublications: new Map(publications.map((one) => [one.trackSid, one])),
        getTrackPublication: (source: Track.Source) => publications.find((one) => one.source === source),
      };
      return [identity, participant];
    }),
  );
  return { localParticipant: { identity: 'me' }, remoteParticipants } as unknown as Room;
}

const micOf = (call: Room, identity: string) => call.remoteParticipants.get(identity)?.getTrackPublication(Track.Source.Microphone) as unknown as FakePublication;

function healing(call: Room, over: { steady?: boolean; gain?: number; measureNow?: () => void } = {}) {
  for (const identity of call.remoteParticipants.keys()) {
    const el = document.createElement('audio');
    document.body.append(el);
    elements.set(identity, el);
  }
  const mics = {
    applyAll: () => undefined,
    heal: () => undefined,
    element: (identity: string) => elements.get(identity) ?? null,
    track: (identity: string) => micOf(call, identity)?.track?.mediaStreamTrack ?? null,
    routeReady: () => true,
  } as unknown as RemoteMics;
  return new RemoteAudioHealing({ room: call, mics, gainOf: () => over.gain ?? 1, steady: () => over.steady ?? true, measureNow: over.measureNow ?? (() => undefined) });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(0);
  log = [];
  elements = new Map();
});

afterEach(() => {
  document.body.replaceChildren();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the healing pass', () => {
  it('re-subscribes a microphone whose element was removed from the page on the next pass, and never touches our own legs', () => {
    const call = room(['anna', 'boris']);
    const heal = healing(call);
    heal.healRemoteAudio();
    expect(log).toEqual([]);
    elements.get('anna')?.remove();
    heal.healRemoteAudio();
    vi.advanceTimersByTime(150);
    expect(log).toEqual(['-anna@0', '+anna@150']);
  });

  it('subscribes an unsubscribed publication and revives an ended track, at once three times and then with a wait', () => {
    const call = room(['anna', 'boris']);
    const heal = healing(call);
    micOf(call, 'boris').isSubscribed = false;
    Object.assign(micOf(call, 'anna').track?.mediaStreamTrack ?? {}, { readyState: 'ended' });
    const drops: number[] = [];
    for (let pass = 0; pass < 6; pass += 1) {
      heal.healRemoteAudio();
      drops.push(log.filter((line) => line.startsWith('-anna')).length);
      vi.advanceTimersByTime(500);
    }
    expect(log).toContain('+boris@0');
    expect(drops).toEqual([1, 2, 3, 3, 3, 3]);
    heal.healRemoteAudio();
    expect(log.filter((line) => line.startsWith('-anna'))).toHaveLength(4);
  });
});

describe('after a signalling resume', () => {
  it('twelve microphones are re-subscribed in three waves at 0, 250 and 500 ms, screen sound with them', () => {
    const people = Array.from({ length: 11 }, (_, index) => `p${index}`);
    const call = room(people, { p0: [publication('p0s', Track.Source.ScreenShareAudio)] });
    const heal = healing(call);
    heal.forceResubscribeRemoteAudio();
    vi.advanceTimersByTime(1000);
    const drops = log.filter((line) => line.startsWith('-')).map((line) => Number(line.split('@')[1]));
    expect(drops).toEqual([0, 0, 0, 0, 0, 250, 250, 250, 250, 250, 500, 500]);
  });

  it('resetting the jitter buffers rebuilds everyone subscribed and unmuted and says how many', () => {
    const call = room(['anna', 'boris', 'vera']);
    micOf(call, 'vera').isMuted = true;
    expect(healing(call).resetJitterBuffers()).toBe(2);
    vi.advanceTimersByTime(150);
    expect(log).toEqual(['-anna@0', '-boris@0', '+anna@150', '+boris@150']);
  });
});

describe('the statistics-driven heals', () => {
  const stats = (identity: string, over: Partial<Receive> = {}): Receive => ({
    trackId: `m-${identity}`,
    bufferMs: 40,
    concealment: 0,
    loss: 0,
    jitterMs: 5,
    stream: `IT-${identity}`,
    packets: 500,
    ...over,
  });

  it('a lossy receiver gets the 45 ms target on the receiver, as the jitter buffer target and the playout hint', () => {
    const call = room(['anna']);
    const heal = healing(call);
    const receiver = micOf(call, 'anna').track?.receiver as RTCRtpReceiver & { playoutDelayHint?: number };
    for (let poll = 0; poll < 2; poll += 1) heal.observeReceives([stats('anna', { loss: 0.02, packets: 500 + poll * 50 })]);
    expect([receiver.jitterBufferTarget, receiver.playoutDelayHint]).toEqual([45, 0.045]);
    heal.minimizePlayout();
    expect(receiver.jitterBufferTarget).toBe(45);
  });

  it('a microphone without packets for three polls is re-subscribed; nothing is judged while the call is not steady', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const call = room(['anna']);
    const unsteady = healing(call, { steady: false });
    for (let poll = 0; poll < 4; poll += 1) unsteady.observeReceives([stats('anna')]);
    expect(log).toEqual([]);
    const heal = healing(call);
    for (let poll = 0; poll < 4; poll += 1) heal.observeReceives([stats('anna')]);
    vi.advanceTimersByTime(150);
    expect(log).toEqual(['-anna@0', '+anna@150']);
  });

  it('a receiver whose audio arrives ever later measures the call at once and a second later', () => {
    const call = room(['anna']);
    const measureNow = vi.fn();
    const heal = healing(call, { measureNow });
    const receiver = micOf(call, 'anna').track?.receiver as unknown as { getSynchronizationSources: () => unknown[] };
    for (let poll = 0; poll < 5; poll += 1) {
      const at = performance.now();
      receiver.getSynchronizationSources = () => [{ timestamp: at, rtpTimestamp: (at - poll * 100) * 48 }];
      heal.сторожЗавала();
      vi.advanceTimersByTime(poll === 4 ? 0 : 2000);
    }
    expect(measureNow).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1000);
    expect(measureNow).toHaveBeenCalledTimes(2);
  });
});

describe('a remote mute', () => {
  it('keeps the end of the word for 250 ms while the sound plays here, and not when the person is turned down', () => {
    const call = room(['anna']);
    const mic = micOf(call, 'anna');
    const media = mic.track?.mediaStreamTrack as MediaStreamTrack;
    const muted = () => {
      mic.isMuted = true;
      media.enabled = false;
    };
    const participant = call.remoteParticipants.get('anna') as never;
    muted();
    healing(call, { gain: 0 }).deferRemoteMicMute(participant, mic as never);
    expect(media.enabled).toBe(false);
    const heal = healing(call);
    heal.deferRemoteMicMute(participant, mic as never);
    expect(media.enabled).toBe(true);
    vi.advanceTimersByTime(250);
    expect(media.enabled).toBe(false);
    heal.deferRemoteMicMute(participant, mic as never);
    heal.cancelRemoteMuteTails('anna');
    expect(media.enabled).toBe(false);
  });
});
