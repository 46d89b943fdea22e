// The viewer of the glass-to-glass benchmark: a native-SDK participant that decodes every video
// track of the room and prints one JSON line whenever the centre of a participant's picture turns
// red or blue: {"who", "colour", "at"}, `at` the wall clock in milliseconds (fractional) when the
// frame was decoded; and once a second {"frames": per participant the frames decoded and the last
// centre}, for a run that sees no change. Ends when its stdin ends.
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { pathToFileURL } from 'node:url';

// The media room stand-in's own copy of the SDK.
const sdk = pathToFileURL(resolve(import.meta.dirname, '../tools/stand-room/node_modules/@livekit/rtc-node/dist/index.js'));
const { dispose, Room, RoomEvent, TrackKind, VideoBufferType, VideoStream } = await import(sdk.href);

const [url, token] = process.argv.slice(2);
const room = new Room();
const now = () => performance.timeOrigin + performance.now();

const colourOf = ([r, g, b]) => {
  if (r > 160 && g < 90 && b < 90) return 'red';
  if (b > 160 && r < 90 && g < 120) return 'blue';
  return 'other';
};

const frames = {};
room.on(RoomEvent.TrackSubscribed, async (track, _publication, participant) => {
  if (track.kind !== TrackKind.KIND_VIDEO) return;
  let last = 'other';
  for await (const { frame } of new VideoStream(track)) {
    const at = now();
    const rgba = frame.convert(VideoBufferType.RGBA);
    const i = (Math.floor(rgba.height / 2) * rgba.width + Math.floor(rgba.width / 2)) * 4;
    const centre = [rgba.data[i], rgba.data[i + 1], rgba.data[i + 2]];
    frames[participant.identity] = { n: (frames[participant.identity]?.n ?? 0) + 1, centre };
    const colour = colourOf(centre);
    if (colour === last || colour === 'other') continue;
    last = colour;
    process.stdout.write(`${JSON.stringify({ who: participant.identity, colour, at })}\n`);
  }
});
await room.connect(url, token, { autoSubscribe: true, dynacast: false, adaptiveStream: false });
process.stdout.write(`${JSON.stringify({ ready: true })}\n`);
const report = setInterval(() => process.stdout.write(`${JSON.stringify({ frames })}\n`), 1000);
createInterface({ input: process.stdin }).on('close', async () => {
  clearInterval(report);
  await room.disconnect();
  await dispose();
  process.exit(0);
});
