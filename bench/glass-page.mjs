// The baseline of the glass-to-glass benchmark: a bare livekit-client page in real Chromium (with a
// window, on the test display) shares the whole screen through getDisplayMedia into the room as
// H.264, at the native share's size and frame rate. Prints {"published": codec} once the track is
// out; ends with its stdin. Run from the repository: node bench/glass-page.mjs URL TOKEN MAX_SIDE FPS
import { mkdtemp, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { serveBarePage } from './benchRoom.mjs';

const [url, token, maxSide, fps] = process.argv.slice(2);
const { chromium } = createRequire(resolve('web/package.json'))('playwright-core');
const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-glass-'));
const bare = await serveBarePage();
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: false,
  // A small window in a corner: the shared screen's centre stays the marker's.
  args: ['--no-sandbox', '--window-position=0,0', '--window-size=320,240', '--auto-select-desktop-capture-source=Entire screen', '--disable-renderer-backgrounding',
    '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows'],
  viewport: { width: 320, height: 200 },
});
const page = context.pages()[0] ?? (await context.newPage());
await page.goto(bare.origin);
const codec = await page.evaluate(async ({ url, token, maxSide, fps }) => {
  const room = new LivekitClient.Room({ dynacast: false, adaptiveStream: false });
  await room.connect(url, token);
  const stream = await navigator.mediaDevices.getDisplayMedia({
    video: { width: { max: maxSide }, height: { max: maxSide }, frameRate: fps }, audio: false,
  });
  const track = stream.getVideoTracks()[0];
  track.contentHint = 'detail';
  await room.localParticipant.publishTrack(track, { source: LivekitClient.Track.Source.ScreenShare, videoCodec: 'h264', simulcast: false });
  window.benchRoom = room;
  return 'h264';
}, { url, token, maxSide: Number(maxSide), fps: Number(fps) });
process.stdout.write(`${JSON.stringify({ published: codec })}\n`);
createInterface({ input: process.stdin }).on('close', async () => {
  await context.close();
  bare.close();
  await rm(profile, { recursive: true, force: true });
  process.exit(0);
});
