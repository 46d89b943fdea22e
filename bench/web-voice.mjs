// A voice call on the page's own engine beside a bare livekit-client page in the same local media
// room, measured side by side in one run, in alternating rounds:
// - join: from the click on the voice row (the bare page: from its start) until the room reports
//   the person's microphone arriving; goal: the page's median at most 1.3 x the bare one;
// - CPU: the browser's processes over a call with one other person playing a tone; goal: at most
//   1.15 x the bare page's over the same time.
import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pcmWav } from '../tools/sfx/pcmWav.mjs';
import { ALICE, GENERAL, GUILD, ROOM, startPageBench } from './benchRoom.mjs';
import { browserCpuSeconds } from './processTree.mjs';
import { signIn } from './signedInPage.mjs';

const webRoot = resolve(process.argv[2] ?? 'build/web');
const ROUNDS = Number(process.env.ROUNDS ?? 5);
const CALL_SECONDS = Number(process.env.CALL_SECONDS ?? 120);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-voice-'));
const tone = join(profile, 'a440.wav');
await writeFile(tone, pcmWav(48000, 480000, (i) => Math.sin((2 * Math.PI * 440 * i) / 48000) * 0.4 * 32767));
const { room, admin, service, context, bareOrigin, close } = await startPageBench(webRoot, profile, ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${tone}`, '--autoplay-policy=no-user-gesture-required']);

const micArrives = async (identity) => {
  for (;;) {
    const state = await admin('/state');
    const person = state.rooms.find((entry) => entry.name === ROOM)?.participants.find((participant) => participant.identity === identity);
    if (person?.tracks.some((track) => track.source === 'microphone' && track.receiving)) return;
    await sleep(10);
  }
};
const gone = async (identity) => {
  for (;;) {
    const state = await admin('/state');
    if (!state.rooms.find((entry) => entry.name === ROOM)?.participants.some((participant) => participant.identity === identity)) return;
    await sleep(50);
  }
};


try {
  await admin('/virtual', { room: ROOM, identity: 'tone-player', toneHz: 1000 });
  const page = await signIn(context, service.origin);
  await page.goto(`${service.origin}/channels/${GUILD}/${GENERAL}`);
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  // The click is the page's own, so the driver's waits for the element stay out of the figure.
  const clickLounge = () =>
    page.evaluate(() => {
      const row = [...document.querySelectorAll('.channel-row')].find((item) => item.querySelector('.channel-name')?.textContent?.trim() === 'Гостиная');
      row?.querySelector('.channel')?.click();
    });
  await page.locator('.channel-row .channel-name', { hasText: 'Гостиная' }).waitFor();
  const leave = () => page.evaluate(() => window.__quoval.voice.useVoice.getState().leave({ by: 'button' }));

  const bare = await context.newPage();
  await bare.goto(bareOrigin);
  await bare.waitForFunction(() => typeof window.LivekitClient === 'object');
  let bareRound = 0;
  const bareJoin = async () => {
    bareRound += 1;
    const identity = `bare-${bareRound}`;
    const { token } = await admin('/token', { identity, room: ROOM, canPublish: true });
    const started = performance.now();
    void bare.evaluate(
      async ({ url, token }) => {
        const { Room, createLocalAudioTrack, Track } = window.LivekitClient;
        window.benchRoom = new Room();
        // A bare call plays what it hears, as the page does.
        window.benchRoom.on('trackSubscribed', (track) => track.kind === 'audio' && document.body.append(track.attach()));
        await window.benchRoom.connect(url, token);
        await window.benchRoom.localParticipant.publishTrack(await createLocalAudioTrack(), { source: Track.Source.Microphone });
      },
      { url: room.ws, token },
    );
    await micArrives(identity);
    return { ms: performance.now() - started, identity };
  };
  const bareLeave = async (identity) => {
    await bare.evaluate(() => window.benchRoom.disconnect());
    await gone(identity);
  };

  // The first join loads the engine's chunk; it is measured too, but the rounds after it decide.
  const ours = [];
  const phases = [];
  const connected = [];
  const theirs = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const started = performance.now();
    await clickLounge();
    await page.waitForFunction(() => window.__quoval.voice.useVoice.getState().connected, null, { polling: 10 });
    const connectedAt = performance.now() - started;
    await micArrives(ALICE);
    ours.push(performance.now() - started);
    connected.push(connectedAt);
    phases.push(await page.evaluate(() => window.__quoval.voice.useVoice.getState().joinPhases.map((phase) => `${phase.name} ${phase.ms}`).join(', ')));
    await leave();
    await gone(ALICE);
    const { ms, identity } = await bareJoin();
    theirs.push(ms);
    await bareLeave(identity);
    // Joins are rate limited per person; the pause keeps the rounds below the limit.
    await sleep(2200);
  }
  const joinRatio = median(ours) / median(theirs);
  console.log(`join (click to microphone published): page median ${median(ours).toFixed(0)} ms, bare livekit-client ${median(theirs).toFixed(0)} ms, ratio ${joinRatio.toFixed(2)} (goal <= 1.30)`);
  console.log(`  page rounds ${ours.map((ms) => ms.toFixed(0)).join(' ')}; bare rounds ${theirs.map((ms) => ms.toFixed(0)).join(' ')}`);
  console.log(`  page phases: ${phases.join(' | ')}; store connected after ${connected.map((ms) => ms.toFixed(0)).join(' ')} ms`);

  // CPU of a call: each side alone in the room with the tone player, for the same time, as the CPU
  // time of every process of this browser; the side not in the call is a blank page meanwhile.
  const callCpu = async () => {
    const before = browserCpuSeconds(profile);
    await sleep(CALL_SECONDS * 1000);
    return browserCpuSeconds(profile) - before;
  };
  await clickLounge();
  await micArrives(ALICE);
  await bare.goto('about:blank');
  const ourCpu = await callCpu();
  await leave();
  await gone(ALICE);
  await page.goto('about:blank');
  await bare.goto(bareOrigin);
  await bare.waitForFunction(() => typeof window.LivekitClient === 'object');
  const { identity } = await bareJoin();
  const bareCpu = await callCpu();
  await bareLeave(identity);
  const cpuRatio = ourCpu / bareCpu;
  console.log(`call CPU over ${CALL_SECONDS} s (all browser processes): page ${ourCpu.toFixed(2)} s, bare livekit-client ${bareCpu.toFixed(2)} s, ratio ${cpuRatio.toFixed(2)} (goal <= 1.15)`);
  process.exitCode = joinRatio <= 1.3 && cpuRatio <= 1.15 ? 0 : 1;
} finally {
  await close();
}
