// The room's own test participant for the walk: joins a call's room on the native SDK with what a
// page announces (it shows share legs and their sound and decodes H.264, so that a share goes out
// on the sharer's H.264 leg), plays a tone as its microphone, and keeps what it hears and the
// pictures it decodes from each other participant (of a camera, the last one too).
import { createAnalyser } from '../stand-room/src/audio.js';
import { publishTone } from '../stand-room/test/tonePublisher.js';

const sdk = await import(new URL('../stand-room/node_modules/@livekit/rtc-node/dist/index.js', import.meta.url));
const { AudioStream, Room, RoomEvent, TrackKind, TrackSource, VideoBufferType, VideoStream } = sdk;

export const PAGE_ATTRIBUTES = { vleg: '1', vlega: '1', dec: 'h264,vp8' };

export async function joinPeer(url, token, identity, toneHz) {
  const room = new Room();
  const heard = new Map();
  const seen = new Map();
  const cameras = new Map();
  room.on(RoomEvent.TrackSubscribed, async (track, publication, participant) => {
    const who = participant.identity;
    if (track.kind === TrackKind.KIND_VIDEO) {
      const camera = publication.source === TrackSource.SOURCE_CAMERA;
      const kept = camera ? cameras : seen;
      for await (const { frame } of new VideoStream(track)) kept.set(who, { width: frame.width, height: frame.height, frames: (kept.get(who)?.frames ?? 0) + 1, ...(camera ? { last: frame } : {}) });
      return;
    }
    const analyser = createAnalyser();
    heard.set(who, analyser);
    for await (const frame of new AudioStream(track, 48000, 1)) analyser.push({ samples: frame.data, sampleRate: frame.sampleRate, channelCount: frame.channels });
  });
  await room.connect(url, token, { autoSubscribe: true, dynacast: false, adaptiveStream: false });
  const tone = await publishTone(room, toneHz);
  return {
    identity,
    /** Forgets what it heard and saw, for a walk of its own. */
    forget() {
      heard.clear();
      seen.clear();
      cameras.clear();
    },
    /** The strongest frequency heard from a participant (null before any sound), and its level. */
    heard: (identity) => (heard.has(identity) ? { hz: heard.get(identity).dominantHz(), db: heard.get(identity).level() } : null),
    /** The pictures decoded from a participant so far, with the size of the last. */
    seen: (identity) => seen.get(identity) ?? null,
    /** The camera pictures decoded from a participant so far and the last as RGBA bytes, or null. */
    camera(identity) {
      const got = cameras.get(identity);
      if (!got) return null;
      const { data, width, height } = got.last.convert(VideoBufferType.RGBA);
      return { frames: got.frames, picture: { data, width, height } };
    },
    async close() {
      tone.stop();
      await room.disconnect();
      await tone.close();
      await sdk.dispose();
    },
  };
}
