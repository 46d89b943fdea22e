// Native-SDK participants of a share: a share leg that publishes a moving pattern as H.264, and a
// viewer that decodes what it receives.
import { LocalVideoTrack, Room, RoomEvent, TrackKind, TrackPublishOptions, TrackSource, VideoBufferType, VideoCodec, VideoFrame, VideoSource, VideoStream } from '@livekit/rtc-node';

const FPS = 15;

export async function publishShare(url, token, { width, height, name }) {
  const room = new Room();
  await room.connect(url, token, { autoSubscribe: false, dynacast: false, adaptiveStream: false });
  const source = new VideoSource(width, height);
  const track = LocalVideoTrack.createVideoTrack(name, source);
  const options = new TrackPublishOptions({ source: TrackSource.SOURCE_SCREENSHARE, videoCodec: VideoCodec.H264, simulcast: false, videoEncoding: { maxBitrate: 1_000_000n, maxFramerate: FPS } });
  await room.localParticipant.publishTrack(track, options);
  const rgba = new Uint8Array(width * height * 4);
  let n = 0;
  const pump = setInterval(() => {
    // A bar that moves across a grey field, so that every frame differs from the last.
    rgba.fill(96);
    const bar = (n * 8) % width;
    for (let y = 0; y < height; y += 1) rgba.fill(240, (y * width + bar) * 4, (y * width + Math.min(width, bar + 16)) * 4);
    n += 1;
    source.captureFrame(new VideoFrame(rgba, width, height, VideoBufferType.RGBA));
  }, 1000 / FPS);
  return {
    async close() {
      clearInterval(pump);
      await room.disconnect();
      await source.close();
    },
  };
}

export async function joinViewer(url, token) {
  const room = new Room();
  const seen = new Map();
  room.on(RoomEvent.TrackSubscribed, async (track, _publication, participant) => {
    if (track.kind !== TrackKind.KIND_VIDEO) return;
    for await (const { frame } of new VideoStream(track)) {
      seen.set(participant.identity, { width: frame.width, height: frame.height, frames: (seen.get(participant.identity)?.frames ?? 0) + 1 });
    }
  });
  await room.connect(url, token, { autoSubscribe: true, dynacast: false, adaptiveStream: false });
  return {
    room,
    // The decoded frames from a participant so far, with the size of the last.
    seen: (identity) => seen.get(identity) ?? null,
    close: () => room.disconnect(),
  };
}
