// @vitest-environment jsdom
import { Track } from 'livekit-client';
import { describe, expect, it, vi } from 'vitest';
import type { RoomHandlers } from '../../store/voice';

vi.stubGlobal('RTCPeerConnection', class {});
const { VoiceConnection } = await import('./voiceConnection');

const handlers = new Proxy({}, { get: () => () => undefined }) as RoomHandlers;

const person = (identity: string, microphone: { isMuted: boolean } | null, isSpeaking = false) => ({
  identity,
  isSpeaking,
  getTrackPublication: (source: Track.Source) => (source === Track.Source.Microphone ? (microphone ?? undefined) : undefined),
});

function recordsOf(people: ReturnType<typeof person>[]) {
  const connection = new VoiceConnection(handlers);
  const inner = connection as unknown as { room: { remoteParticipants: Map<string, unknown> }; participantList: { records(): { identity: string; muted: boolean; speaking: boolean; isLocal: boolean }[] } };
  inner.room.remoteParticipants = new Map(people.map((entry) => [entry.identity, entry]));
  const records = inner.participantList.records().filter((record) => !record.isLocal);
  void connection.disconnect('test');
  return records;
}

describe("the participants' records", () => {
  it.each([
    ['a page leg with an unmuted microphone', [person('anna', { isMuted: false })], false],
    ['a page leg with a muted microphone', [person('anna', { isMuted: true })], true],
    ['no microphone anywhere', [person('anna', null)], true],
    ["the audio leg's unmuted microphone", [person('anna', null), person('anna~a', { isMuted: false })], false],
    ["the audio leg's muted microphone", [person('anna', null), person('anna~a', { isMuted: true })], true],
  ])('%s: muted %s', (_name, people, muted) => {
    expect(recordsOf(people)).toEqual([expect.objectContaining({ identity: 'anna', muted })]);
  });

  it('lists no audio leg of its own, and a person speaks when the audio leg does', () => {
    expect(recordsOf([person('anna', null), person('anna~a', { isMuted: false }, true)])).toEqual([expect.objectContaining({ identity: 'anna', speaking: true })]);
  });
});
