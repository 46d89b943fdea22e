// A native-SDK viewer of a share leg for the native share's tests: prints once a second, as one
// JSON line, per participant the decoded frames, the last size and the last frame's centre as
// RGB; a line "rx <digits>" on stdin sends those digits as a "shareRx" data message, and
// "flood <n>" sends n malformed ones as fast as it can. Ends when its stdin ends.
import { createInterface } from 'node:readline';
import { dispose, Room, RoomEvent, TrackKind, VideoBufferType, VideoStream } from '@livekit/rtc-node';

const [url, token] = process.argv.slice(2);
const room = new Room();
const seen = new Map();
room.on(RoomEvent.TrackSubscribed, async (track, _publication, participant) => {
  if (track.kind !== TrackKind.KIND_VIDEO) return;
  for await (const { frame } of new VideoStream(track)) {
    const rgba = frame.convert(VideoBufferType.RGBA);
    const at = (Math.floor(rgba.height / 2) * rgba.width + Math.floor(rgba.width / 2)) * 4;
    const centre = [rgba.data[at], rgba.data[at + 1], rgba.data[at + 2]];
    seen.set(participant.identity, { width: frame.width, height: frame.height, frames: (seen.get(participant.identity)?.frames ?? 0) + 1, centre });
  }
});
await room.connect(url, token, { autoSubscribe: true, dynacast: false, adaptiveStream: false });
const report = setInterval(() => process.stdout.write(`${JSON.stringify({ seen: Object.fromEntries(seen) })}\n`), 1000);
const lines = createInterface({ input: process.stdin });
lines.on('line', (line) => {
  const [word, digits = ''] = line.split(' ');
  const send = (text) => room.localParticipant.publishData(new TextEncoder().encode(text), { reliable: true, topic: 'shareRx' });
  if (word === 'rx') void send(digits);
  if (word === 'flood') {
    const bad = ['', '+12', '-5', '1234567', '12a', ' 900', '900\n', '９００', 'x'.repeat(4096), '\u0000'];
    for (let i = 0; i < Number(digits); ++i) void send(bad[i % bad.length]);
  }
});
lines.on('close', async () => {
  clearInterval(report);
  await room.disconnect();
  await dispose();
  process.exit(0);
});
