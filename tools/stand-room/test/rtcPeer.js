// A test participant on the native SDK: sends a tone and measures what it hears from each other
// participant.
import { AudioStream, Room, RoomEvent } from '@livekit/rtc-node';
import { createAnalyser } from '../src/audio.js';
import { publishTone } from './tonePublisher.js';

// `options` add to the room's connect options (end-to-end encryption, say).
export async function joinRtcPeer(url, token, toneHz, options = {}) {
  const room = new Room();
  const heard = new Map();
  room.on(RoomEvent.TrackSubscribed, async (track, publication, participant) => {
    const analyser = createAnalyser();
    heard.set(participant.identity, { analyser, sid: publication.sid });
    for await (const frame of new AudioStream(track, 48000, 1)) {
      analyser.push({ samples: frame.data, sampleRate: frame.sampleRate, channelCount: frame.channels });
    }
  });
  await room.connect(url, token, { autoSubscribe: true, dynacast: false, ...options });
  const tone = await publishTone(room, toneHz);
  return {
    room,
    heardHz: (identity) => heard.get(identity)?.analyser.dominantHz() ?? null,
    heardDb: (identity) => heard.get(identity)?.analyser.level() ?? null,
    // How many samples of another participant's sound this peer took in.
    heardSamples: (identity) => heard.get(identity)?.analyser.frames ?? 0,
    // The attributes another participant carries, as this peer was told them.
    attributesOf: (identity) => room.remoteParticipants.get(identity)?.attributes ?? null,
    // The publication whose audio `heardHz` measures.
    heardSid: (identity) => heard.get(identity)?.sid ?? null,
    // The encryption another participant's first track is announced with.
    encryptionOf: (identity) => [...(room.remoteParticipants.get(identity)?.trackPublications.values() ?? [])][0]?.encryptionType ?? null,
    async close() {
      tone.stop();
      await room.disconnect();
      await tone.close();
    },
  };
}
