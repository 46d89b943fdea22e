// The room's own test participant for the walk: joins a call's room on the native SDK with what a
// page announces (it shows share legs and their sound and decodes H.264, so that a share goes out
// on the sharer's H.264 leg), plays a tone as its microphone, and keeps what it hears and the
// pictures it decodes from each other participant.
import { createAnalyser } from '../stand-room/src/audio.js';
import { createTone } from '../stand-room/src/tone.js';

const sdk = await import(new URL('../stand-room/node_modules/@livekit/rtc-node/dist/index.js', import.meta.url));
const { AudioFrame, AudioSource, AudioStream, LocalAudioTrack, Room, RoomEvent, TrackKind, TrackPublishOptions, TrackSource, VideoStream } = sdk;

export const PAGE_ATTRIBUTES = { vleg: '1', vlega: '1', dec: 'h264,vp8' };

export async function joinPeer(url, token, identity, toneHz) {
  const room = new Room();
  const heard = new Map();
  const seen = new Map();
  room.on(RoomEvent.TrackSubscribed, async (track, _publication, participant) => {
    const who = participant.identity;
    if (track.kind === TrackKind.KIND_VIDEO) {
      for await (const { frame } of new VideoStream(track)) seen.set(who, { width: frame.width, height: frame.height, frames: (seen.get(who)?.frames ?? 0) + 1 });
      return;
    }
    const analyser = createAnalyser();
    heard.set(who, analyser);
    for await (const frame of new AudioStream(track, 48000, 1)) analyser.push({ samples: frame.data, sampleRate: frame.sampleRate, channelCount: frame.channels });
  });
  await room.connect(url, token, { autoSubscribe: true, dynacast: false, adaptiveStream: false });
  const source = new AudioSource(48000, 1);
  const track = LocalAudioTrack.createAudioTrack('microphone', source);
  await room.localParticipant.publishTrack(track, new TrackPublishOptions({ source: TrackSource.SOURCE_MICROPHONE }));
  // Paced by the clock: captureFrame never settles once the track is gone.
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
    identity,
    /** Forgets what it heard and saw, for a walk of its own. */
    forget() {
      heard.clear();
      seen.clear();
    },
    /** The strongest frequency heard from a participant (null before any sound), and its level. */
    heard: (identity) => (heard.has(identity) ? { hz: heard.get(identity).dominantHz(), db: heard.get(identity).level() } : null),
    /** The pictures decoded from a participant so far, with the size of the last. */
    seen: (identity) => seen.get(identity) ?? null,
    async close() {
      clearInterval(pump);
      await room.disconnect();
      await source.close();
      await sdk.dispose();
    },
  };
}
