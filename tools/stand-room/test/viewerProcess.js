// A native-SDK viewer in a process of its own, for the native room client's tests: joins with argv's
// address and token, then prints once a second, as one JSON line, the decoded frames it has from
// each participant and the size of the last. Ends when its stdin ends.
import { dispose } from '@livekit/rtc-node';
import { joinViewer } from './sharePeers.js';

const [url, token] = process.argv.slice(2);
const viewer = await joinViewer(url, token);
const report = setInterval(() => {
  const seen = {};
  for (const p of viewer.room.remoteParticipants.values()) seen[p.identity] = viewer.seen(p.identity);
  process.stdout.write(`${JSON.stringify({ seen })}\n`);
}, 1000);
process.stdin.resume();
process.stdin.on('end', async () => {
  clearInterval(report);
  await viewer.close();
  await dispose();
  process.exit(0);
});
