// A native-SDK listener for the room benchmark: joins with argv's address and token, listens to the
// participant argv names, prints {"ready": true} once its audio flows and then {"onset": ns,
// "stream_ms": ms} each time a sound starts after at least 200 ms of quiet, ns being the monotonic
// clock the benchmark reads too and ms the sound's place in the stream (the audio received before
// it), which a loaded machine's late deliveries do not move. Ends when its stdin ends.
import { AudioStream, Room, RoomEvent, dispose } from '@livekit/rtc-node';

const [url, token, speaker] = process.argv.slice(2);
const LOUD = 1500; // RMS of a 10 ms frame; the benchmark's tone has about 5,600, Opus's quiet well under 100
const QUIET_FRAMES = 20;
const say = (record) => process.stdout.write(`${JSON.stringify(record)}\n`);

const room = new Room();
room.on(RoomEvent.TrackSubscribed, async (track, _publication, participant) => {
  if (participant.identity !== speaker) return;
  let quiet = 0;
  let ready = false;
  let samples = 0;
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
    if (rms < LOUD) {
      quiet += 1;
      continue;
    }
    if (quiet >= QUIET_FRAMES) say({ onset: now.toString(), stream_ms: (at * 1000) / frame.sampleRate });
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
