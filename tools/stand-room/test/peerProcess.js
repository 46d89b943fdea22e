// A native-SDK participant in a process of its own, for the native room client's tests: joins with
// argv's address, token and tone, then prints once a second, as one JSON line, the dominant
// frequency it hears from each other participant and the publication it hears. Ends when its stdin
// ends.
import { dispose } from '@livekit/rtc-node';
import { joinRtcPeer } from './rtcPeer.js';

const [url, token, hz] = process.argv.slice(2);
const peer = await joinRtcPeer(url, token, Number(hz));
const report = setInterval(() => {
  const heard = {};
  const tracks = {};
  for (const p of peer.room.remoteParticipants.values()) {
    heard[p.identity] = peer.heardHz(p.identity);
    tracks[p.identity] = peer.heardSid(p.identity);
  }
  process.stdout.write(`${JSON.stringify({ heard, tracks })}\n`);
}, 1000);
process.stdin.resume();
process.stdin.on('end', async () => {
  clearInterval(report);
  await peer.close();
  await dispose();
  process.exit(0);
});
