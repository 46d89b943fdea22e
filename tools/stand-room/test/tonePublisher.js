// A native SDK participant's microphone that plays a tone: stop it before leaving the room, close
// its source after.
import { AudioFrame, AudioSource, LocalAudioTrack, TrackPublishOptions, TrackSource } from '@livekit/rtc-node';
import { createTone } from '../src/tone.js';

export async function publishTone(room, toneHz) {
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
  return { stop: () => clearInterval(pump), close: () => source.close() };
}
