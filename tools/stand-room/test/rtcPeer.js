// A test participant on the native SDK: sends a tone and measures what it hears from each other
// participant.
import { AudioFrame, AudioSource, AudioStream, LocalAudioTrack, Room, RoomEvent, TrackPublishOptions, TrackSource } from '@livekit/rtc-node';
import { createAnalyser } from '../src/audio.js';
import { createTone } from '../src/tone.js';

export async function joinRtcPeer(url, token, toneHz) {
  const room = new Room();
  const heard = new Map();
  room.on(RoomEvent.TrackSubscribed, async (track, publication, participant) => {
    const analyser = createAnalyser();
    heard.set(participant.identity, { analyser, sid: publication.sid });
    for await (const frame of new AudioStream(track, 48000, 1)) {
      analyser.push({ samples: frame.data, sampleRate: frame.sampleRate, channelCount: frame.channels });
    }
  });
  await room.connect(url, token, { autoSubscribe: true, dynacast: false });
  const source = new AudioSource(48000, 1);
  const track = LocalAudioTrack.createAudioTrack('microphone', source);
  await room.localParticipant.publishTrack(track, new TrackPublishOptions({ source: TrackSource.SOURCE_MICROPHONE }));
  // Paced by the clock rather than by captureFrame, which never settles once the track is gone.
  const tone = createTone(toneHz);
  const started = Date.now();
  let sent = 0;
  const pump = setInterval(() => {
    for (; sent < (Date.now() - started) / 10; sent += 1) {
      const f = tone();
      source.captureFrame(new AudioFrame(f.samples, f.sampleRate, 1, f.numberOfFrames)).catch(() => {});
    }
  }, 10);
  return {
    room,
    heardHz: (identity) => heard.get(identity)?.analyser.dominantHz() ?? null,
    heardDb: (identity) => heard.get(identity)?.analyser.level() ?? null,
    // The attributes another participant carries, as this peer was told them.
    attributesOf: (identity) => room.remoteParticipants.get(identity)?.attributes ?? null,
    // The publication whose audio `heardHz` measures.
    heardSid: (identity) => heard.get(identity)?.sid ?? null,
    async close() {
      clearInterval(pump);
      await room.disconnect();
      await source.close();
    },
  };
}
