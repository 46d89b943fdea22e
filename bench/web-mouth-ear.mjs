// Mouth to ear on the page's own engine beside a bare livekit-client page publishing the same
// sound through the same local media room at the same time, each in a room alone with the
// native-SDK listener of the native engine's benchmark (tools/stand-room/test/onsetPeer.js). The
// page engine runs as it comes (the browser's suppression) and with RNNoise, in alternating calls.
// Chromium's fake microphone plays a loop of 600 ms of quiet and 410 ms of a vowel. The mouth
// is the first sound sample the capture hands the page (its frame at its capture time), the ear the
// listener's first sound sample (its frame at its arrival), both on the machine's monotonic clock;
// the track the page hands to WebRTC is read too, so the page's own processing shows apart from the
// rest. Goal: each page median at most 1.3 x the bare page's. With the native engine's benchmark
// built (build-bench/bench/bench_room, or NATIVE_BENCH), its figure on this machine follows.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { pcmWav } from '../tools/sfx/pcmWav.mjs';
import { ALICE, GENERAL, GUILD, ROOM, startPageBench } from './benchRoom.mjs';
import { installEarTaps } from './earTaps.mjs';
import { signIn } from './signedInPage.mjs';

const webRoot = resolve(process.argv[2] ?? 'build/web');
const CALLS = Number(process.env.CALLS ?? 8);
const ONSETS_PER_CALL = Number(process.env.ONSETS_PER_CALL ?? 3);
const nativeBench = resolve(process.env.NATIVE_BENCH ?? 'build-bench/bench/bench_room');
const GOAL = 1.3;
// The bare page calls in a room of its own, so neither publisher hears the other.
const BARE_ROOM = `${ROOM}-bare`;
const RATE = 48_000;
const QUIET_SAMPLES = 28_800;
// 101 of the fake microphone's 10 ms reads (it reads whole ones, a loop rounded up to them): the
// onsets fall in turn into the first and the second half of the 20 ms Opus frames.
const LOOP_SAMPLES = 48_480;

const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const nowMs = () => Number(process.hrtime.bigint()) / 1e6;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// A vowel at 150 Hz over a quiet room: speech enough for the noise model to let through.
const vowel = (i) => 0.22 * Math.sin((2 * Math.PI * 150 * i) / RATE) + 0.12 * Math.sin((2 * Math.PI * 300 * i) / RATE) + 0.06 * Math.sin((2 * Math.PI * 750 * i) / RATE) + 0.03 * Math.sin((2 * Math.PI * 1350 * i) / RATE);
const room = (i) => 0.0003 * Math.sin(i * 12.9898) * Math.sin(i * 0.0137);
const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-ear-'));
const sound = join(profile, 'onsets.wav');
await writeFile(sound, pcmWav(RATE, LOOP_SAMPLES, (i) => (room(i) + (i < QUIET_SAMPLES ? 0 : vowel(i - QUIET_SAMPLES))) * 32767));
const bench = await startPageBench(webRoot, profile, ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${sound}`, '--autoplay-policy=no-user-gesture-required']);
const { admin, context, service, bareOrigin } = bench;

/** The offset from a page's clock to this process's monotonic one, from the quickest of a few round trips. */
async function pageClock(page) {
  let best = null;
  for (let i = 0; i < 25; i += 1) {
    const before = nowMs();
    const at = await page.evaluate(() => performance.now());
    const after = nowMs();
    if (!best || after - before < best.trip) best = { trip: after - before, offset: (before + after) / 2 - at };
  }
  return best.offset;
}

/** The native listener of `speaker` in `room`: its onsets on the monotonic clock, in ms. */
async function listen(speaker, room) {
  const { token } = await admin('/token', { identity: `ear-${speaker}`, room, canSubscribe: true });
  const child = spawn(process.execPath, ['tools/stand-room/test/onsetPeer.js', bench.room.ws, token, speaker], { stdio: ['pipe', 'pipe', 'inherit'] });
  const onsets = [];
  createInterface({ input: child.stdout }).on('line', (line) => {
    const record = JSON.parse(line);
    if (record.onset) onsets.push({ sound: Number(BigInt(record.sound_ns)) / 1e6, frame: Number(BigInt(record.onset)) / 1e6 });
  });
  return { onsets, stop: () => child.stdin.end() };
}

const gone = async (identity, room) => {
  for (;;) {
    const state = await admin('/state');
    if (!state.rooms.find((entry) => entry.name === room)?.participants.some((participant) => participant.identity === identity)) return;
    await sleep(50);
  }
};
const micArrives = async (identity, room) => {
  for (;;) {
    const state = await admin('/state');
    const person = state.rooms.find((entry) => entry.name === room)?.participants.find((participant) => participant.identity === identity);
    if (person?.tracks.some((track) => track.source === 'microphone' && track.receiving)) return;
    await sleep(20);
  }
};

/** Each heard onset with its mouth and the sent onset between them, as latencies in ms. */
function pairs(heard, taps, offset, from, to) {
  const mouths = taps.capture.map((ms) => ms + offset);
  const sent = taps.sent.map((ms) => ms + offset);
  const rows = [];
  for (const { sound: ear, frame } of heard.filter((onset) => onset.sound >= from && onset.sound < to)) {
    const mouth = Math.max(...mouths.filter((ms) => ms <= ear));
    // Onsets a second apart: one heard further than that from its mouth was a lost one.
    if (!Number.isFinite(mouth) || ear - mouth > 900) continue;
    const out = sent.filter((ms) => ms >= mouth && ms <= ear);
    rows.push({ total: ear - mouth, byFrame: frame - mouth, chain: out.length > 0 ? Math.min(...out) - mouth : null });
  }
  return rows;
}

function describe(label, rows) {
  const totals = rows.map((row) => row.total);
  const chains = rows.map((row) => row.chain).filter((ms) => ms !== null);
  const after = rows.filter((row) => row.chain !== null).map((row) => row.total - row.chain);
  console.log(`${label}: median ${median(totals).toFixed(1)} ms, max ${Math.max(...totals).toFixed(1)} ms over ${rows.length} onsets; medians: mouth to the track handed to WebRTC ${chains.length ? `${median(chains).toFixed(1)} ms, from there to the ear ${median(after).toFixed(1)} ms` : 'not seen'}`);
  console.log(`  onsets ${totals.map((ms) => ms.toFixed(0)).join(' ')}; by the listener's first loud frame, as the native benchmark counts: median ${median(rows.map((row) => row.byFrame)).toFixed(1)} ms`);
  return median(totals);
}

function nativeFigure() {
  if (!existsSync(nativeBench)) return console.log(`native engine: not built (${nativeBench}); make bench builds it`);
  const run = spawnSync(nativeBench, ['--benchmark_filter=MouthToEar', '--benchmark_format=json'], { encoding: 'utf8', env: { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' } });
  const counters = run.status === 0 ? JSON.parse(run.stdout).benchmarks?.[0] : null;
  if (!counters?.mouth_to_ear_ms_median) return console.log(`native engine: could not run (exit ${run.status})`);
  console.log(`native engine (bench_room MouthToEar, after the pages): median ${counters.mouth_to_ear_ms_median.toFixed(1)} ms, max ${counters.mouth_to_ear_ms_max.toFixed(1)} ms over 20 onsets`);
}

try {
  await context.addInitScript(installEarTaps);
  const page = await signIn(context, service.origin);
  await page.goto(`${service.origin}/channels/${GUILD}/${GENERAL}`);
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await page.locator('.channel-row .channel-name', { hasText: 'Гостиная' }).waitFor();
  const bare = await context.newPage();
  await bare.goto(bareOrigin);
  await bare.waitForFunction(() => typeof window.LivekitClient === 'object');
  const { token } = await admin('/token', { identity: 'bare', room: BARE_ROOM, canPublish: true, canSubscribe: true });
  const ears = { page: await listen(ALICE, ROOM), bare: await listen('bare', BARE_ROOM) };

  const join = async (denoiser) => {
    await page.evaluate((name) => window.__quoval.voice.useVoice.getState().setDenoiser(name), denoiser);
    await page.locator('.channel-row .channel-name', { hasText: 'Гостиная' }).click();
    await bare.evaluate(
      async ({ url, token }) => {
        const { Room, createLocalAudioTrack, Track, AudioPresets } = window.LivekitClient;
        window.benchRoom = new Room();
        await window.benchRoom.connect(url, token);
        // The page engine's own publication options, so only its processing differs.
        await window.benchRoom.localParticipant.publishTrack(await createLocalAudioTrack(), { source: Track.Source.Microphone, audioPreset: { maxBitrate: Math.min(AudioPresets.speech.maxBitrate, 64_000) }, dtx: false, red: true });
      },
      { url: bench.room.ws, token },
    );
    await Promise.all([micArrives(ALICE, ROOM), micArrives('bare', BARE_ROOM)]);
  };
  const leave = async () => {
    await page.evaluate(() => window.__quoval.voice.useVoice.getState().leave({ by: 'button' }));
    await bare.evaluate(() => window.benchRoom.disconnect());
    await Promise.all([gone(ALICE, ROOM), gone('bare', BARE_ROOM)]);
  };
  const tapped = (side) => side.evaluate(() => ({ capture: window.__earTaps.capture, sent: window.__earTaps.sent, workerStart: window.__earTaps.workerStart, workerStats: window.__earTaps.workerStats }));

  // The page engine as it comes and with its own noise model (and with it the yield stage), in
  // alternating calls, the bare page in every call beside it. Each call's capture and the
  // listener's jitter buffer meet at a new place in their 10 ms frames; the first seconds of a call
  // settle the gate, the gain and the jitter buffers and are not counted.
  const setups = [
    { label: 'page engine, the browser\'s suppression (the default)', denoiser: 'browser', rows: [] },
    { label: 'page engine with RNNoise', denoiser: 'rnnoise', rows: [] },
  ];
  const windows = [];
  for (let call = 0; call < CALLS * setups.length; call += 1) {
    const setup = setups[call % setups.length];
    await join(setup.denoiser);
    const from = nowMs() + 3000;
    await sleep(3000 + ONSETS_PER_CALL * 1010 + 300);
    windows.push({ setup, from, to: nowMs(), worker: await tapped(page) });
    await leave();
    // Joins are rate limited per person; the pause keeps the calls below the limit.
    await sleep(2200);
  }
  const offsets = { page: await pageClock(page), bare: await pageClock(bare) };
  const bareTaps = await tapped(bare);
  ears.page.stop();
  ears.bare.stop();

  const theirs = [];
  for (const { setup, from, to, worker } of windows) {
    setup.worker = worker;
    setup.rows.push(...pairs(ears.page.onsets, worker, offsets.page, from, to));
    theirs.push(...pairs(ears.bare.onsets, bareTaps, offsets.bare, from, to));
  }
  const enough = CALLS * ONSETS_PER_CALL * 0.75;
  if (theirs.length < enough * setups.length || setups.some((setup) => setup.rows.length < enough)) {
    console.log(`too few onsets heard: ${setups.map((setup) => `${setup.label} ${setup.rows.length}`).join(', ')}, bare ${theirs.length}`);
    process.exitCode = 2;
  } else {
    const bareMs = describe('bare livekit-client', theirs);
    let met = true;
    for (const setup of setups) {
      const start = setup.worker.workerStart;
      const echo = setup.worker.workerStats?.aec;
      console.log(`${setup.label} — the microphone worker: ${start ? `engine ${start.engine}, echo stage ${start.aec ? 'on' : 'off'}, yield ${start.engine === 'rnnoise' ? (start.уступ ?? 'дальний') : 'off'}` : 'not started (the graph path)'}${echo ? `; the echo stage waited for raw audio ${echo.ждалРаз} times in its last report` : ''}`);
      const pageMs = describe(setup.label, setup.rows);
      const ratio = pageMs / bareMs;
      met &&= ratio <= GOAL;
      console.log(`mouth to ear: ${setup.label} ${pageMs.toFixed(1)} ms, bare ${bareMs.toFixed(1)} ms, the page's own part ${(pageMs - bareMs).toFixed(1)} ms; ratio ${ratio.toFixed(2)} (goal <= ${GOAL}, ${ratio <= GOAL ? 'met' : 'NOT met'})`);
    }
    process.exitCode = met ? 0 : 1;
  }
} finally {
  await bench.close();
}
if (process.exitCode !== 2) nativeFigure();
