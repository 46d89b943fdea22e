// @vitest-environment jsdom
import { RoomEvent, Track } from 'livekit-client';
import { describe, expect, it, vi } from 'vitest';
import type { RoomHandlers } from '../../store/voice';

vi.stubGlobal('RTCPeerConnection', class {});
vi.stubGlobal('MediaStream', class {});
const { VoiceConnection } = await import('./voiceConnection');

// Every handler a no-op: this test only looks at the page's audio elements.
const handlers = new Proxy({}, { get: (_target, key) => (key === 'заблокирован' ? () => false : key === 'getMicBoost' ? () => null : () => undefined) }) as RoomHandlers;

describe("a person's screen sound", () => {
  it('neither replaces nor takes away the element playing their microphone', async () => {
    const call = new VoiceConnection(handlers);
    const room = (call as unknown as { room: { emit(event: RoomEvent, ...args: unknown[]): void } }).room;
    const anna = { identity: 'anna' };
    const subscribed = (source: Track.Source, id: string) => {
      const track = { kind: Track.Kind.Audio, mediaStreamTrack: { id } };
      const publication = { source, setSubscribed: () => undefined };
      return [track, publication, anna] as const;
    };
    room.emit(RoomEvent.TrackSubscribed, ...subscribed(Track.Source.Microphone, 'mic'));
    const mic = document.querySelector('audio[data-identity="anna"]');
    room.emit(RoomEvent.TrackSubscribed, ...subscribed(Track.Source.ScreenShareAudio, 'screen'));
    room.emit(RoomEvent.TrackUnsubscribed, ...subscribed(Track.Source.ScreenShareAudio, 'screen'));
    expect(mic?.isConnected).toBe(true);
    expect(document.querySelectorAll('audio')).toHaveLength(1);
    await call.disconnect('test');
  });
});
