// A 1080p30 browser share from the page beside a bare livekit-client page publishing the same fake
// screen capture in the same local media room, measured side by side in one run, in alternating
// rounds. Each side's share costs the CPU of its browser's processes while sharing, less the same
// side's CPU in the room over the same time without sharing; goal: the page's median cost at most
// 1.2 x the bare page's.
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { ALICE, GENERAL, GUILD, ROOM, startPageBench } from './benchRoom.mjs';
import { browserCpuSeconds, median } from './processTree.mjs';
import { signIn } from './signedInPage.mjs';

const webRoot = resolve(process.argv[2] ?? 'build/web');
const ROUNDS = Number(process.env.ROUNDS ?? 3);
const SECONDS = Number(process.env.SHARE_SECONDS ?? 20);
const GOAL = 1.2;

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Both sides capture a 1920×1080 screen at 30 frames a second: the fake device scales to any size asked.
const SAME_CAPTURE = () => {
  const devices = navigator.mediaDevices;
  const pick = devices.getDisplayMedia.bind(devices);
  devices.getDisplayMedia = (options) => {
    const video = typeof options?.video === 'object' ? options.video : {};
    return pick({ ...options, audio: false, video: { ...video, width: { max: 1920 }, height: { max: 1080 }, frameRate: 30 } });
  };
};

const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-share-'));
const { room, admin, service, context, bareOrigin, close } = await startPageBench(webRoot, profile, ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream=display-media-type=monitor', '--autoplay-policy=no-user-gesture-required']);
/** Waits until the room receives packets of the person's screen, or until it has none. */
const screenFlows = async (identity, wanted = true) => {
  for (;;) {
    const state = await admin('/state');
    const person = state.rooms.find((entry) => entry.name === ROOM)?.participants.find((participant) => participant.identity === identity);
    const screen = person?.tracks.find((track) => track.source === 'screen_share');
    if (wanted ? screen?.packets > 0 : !screen) return;
    await sleep(50);
  }
};

await context.addInitScript(SAME_CAPTURE);

/** CPU seconds of the browser over the measuring time. */
const cpuOver = async () => {
  const before = browserCpuSeconds(profile);
  await sleep(SECONDS * 1000);
  return browserCpuSeconds(profile) - before;
};

try {
  const page = await signIn(context, service.origin);
  await page.goto(`${service.origin}/channels/${GUILD}/${GENERAL}`);
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await page.locator('.channel-row .channel-name', { hasText: 'Гостиная' }).first().click();
  await page.waitForFunction(() => window.__quoval.voice.useVoice.getState().connected, null, { timeout: 30_000 });
  // The join opens the call over the window; folded, the voice bar's share button is in reach.
  const overlay = page.locator('.dc-overlay');
  await overlay.waitFor({ timeout: 20_000 });
  await overlay.getByRole('button', { name: 'Свернуть звонок' }).click();
  await overlay.waitFor({ state: 'detached' });
  await page.evaluate(() => window.__quoval.voice.useVoice.setState({ screenQuality: '1080p30' }));

  const bare = await context.newPage();
  await bare.goto(bareOrigin);
  await bare.waitForFunction(() => typeof window.LivekitClient === 'object');
  const { token } = await admin('/token', { identity: 'bare', room: ROOM, canPublish: true, attributes: { vleg: '1' } });
  await bare.evaluate(
    async ({ url, token }) => {
      window.benchRoom = new window.LivekitClient.Room({ dynacast: true });
      await window.benchRoom.connect(url, token);
    },
    { url: room.ws, token },
  );

  const pageCosts = [];
  const bareCosts = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const pageIdle = await cpuOver();
    await page.getByRole('button', { name: 'Показать экран' }).first().click();
    await screenFlows(ALICE);
    const pageSharing = await cpuOver();
    await page.evaluate(() => window.__quoval.voice.useVoice.getState().stopScreenShare());
    await screenFlows(ALICE, false);

    const bareIdle = await cpuOver();
    await bare.evaluate(() => window.benchRoom.localParticipant.setScreenShareEnabled(true, { resolution: { width: 1920, height: 1080, frameRate: 30 } }));
    await screenFlows('bare');
    const bareSharing = await cpuOver();
    await bare.evaluate(() => window.benchRoom.localParticipant.setScreenShareEnabled(false));
    await screenFlows('bare', false);

    pageCosts.push(pageSharing - pageIdle);
    bareCosts.push(bareSharing - bareIdle);
    console.log(`round ${round + 1}: page ${pageIdle.toFixed(2)} → ${pageSharing.toFixed(2)} s, bare ${bareIdle.toFixed(2)} → ${bareSharing.toFixed(2)} s of CPU over ${SECONDS} s`);
  }
  const ratio = median(pageCosts) / median(bareCosts);
  console.log(`1080p30 share CPU over ${SECONDS} s: page median ${median(pageCosts).toFixed(2)} s, bare livekit-client ${median(bareCosts).toFixed(2)} s, ratio ${ratio.toFixed(2)} (goal <= ${GOAL})`);
  process.exitCode = ratio <= GOAL ? 0 : 1;
} finally {
  await close();
}
