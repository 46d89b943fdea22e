// A native-SDK listener for the room benchmark: joins with argv's address and token, listens to the
// participant argv names, prints {"ready": true} once its audio flows and then {"onset": ns,
// "sound_ns": ns, "stream_ms": ms} each time a sound starts after at least 200 ms of quiet: onset is
// the arrival of its first loud frame on the monotonic clock the benchmark reads too, sound_ns the
// place of its first sample above the quiet on that clock, each frame placed at its arrival (free of
// the 10 ms frames' grid), and ms the sound's place in the stream (the audio received before it),
// which a loaded machine's late deliveries do not move. Ends when its stdin ends.
import { AudioStream, Room, RoomEvent, dispose } from '@livekit/rtc-node';

const [url, token, speaker] = process.argv.slice(2);
const LOUD = 1500; // RMS of a 10 ms frame; the benchmark's tone has about 5,600, Opus's quiet well under 100
const QUIET_FRAMES = 20;
const SOUND = 330; // a sample above the quiet: about 0.01 of full scale
/** The first sample above the quiet in these frames, each placed at its arrival, on the monotonic clock. */
function firstSound(frames, rate) {
  for (const { data, at } of frames) {
    const i = data.findIndex((sample) => Math.abs(sample) > SOUND);
    if (i >= 0) return at + BigInt(Math.round((i * 1e9) / rate));
  }
  return frames[frames.length - 1].at;
}
const say = (record) => process.stdout.write(`${JSON.stringify(record)}\n`);

const room = new Room();
room.on(RoomEvent.TrackSubscribed, async (track, _publication, participant) => {
  if (participant.identity !== speaker) return;
  let quiet = 0;
  let ready = false;
  let samples = 0;
  let before = { data: new Int16Array(0), at: 0n };
  for await (const frame of new AudioStream(track, 48000, 1)) {
    const now = process.hrtime.bigint();
    let sum = 0;
    for (const sample of frame.data) sum += sample * sample;
    const rms = Math.sqrt(sum / Math.max(1, frame.data.length));
    const at = samples;
    samples += frame.samplesPerChannel;
    if (!ready) {
      ready = true;
      say({ ready: true });
    }
    const previous = before;
    before = { data: Int16Array.from(frame.data), at: now };
    if (rms < LOUD) {
      quiet += 1;
      continue;
    }
    if (quiet >= QUIET_FRAMES) say({ onset: now.toString(), sound_ns: firstSound([previous, before], frame.sampleRate).toString(), stream_ms: (at * 1000) / frame.sampleRate });
    quiet = 0;
  }
});
await room.connect(url, token, { autoSubscribe: true, dynacast: false });
process.stdin.resume();
process.stdin.on('end', async () => {
  await room.disconnect();
  await dispose();
  process.exit(0);
});
