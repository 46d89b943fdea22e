// One participant of a two-way Opus call, four ways in alternating runs: the native voice engine
// (bench_voice_call: process CPU per second), the machine's floor for the same wake-ups, packets and
// Opus work (bench_wake_cost's OneSideWakeFloorWithOpus), bare libwebrtc with a bare processing
// module of the engine's stages and settings at 48 kHz mono (bench_bare_call), and a headless
// Chromium page of the browser SDK calling another such page through the local media room (CPU of
// the first browser's whole process tree per second). The browser pages send Chromium's fake microphone with the
// browser's default processing (echo cancellation, noise suppression, gain control), as the native
// engine processes its simulated one by default. Each figure is the median of one-second windows,
// each ratio the median over the runs. Started by bench/voice-call.sh.
import { execFile } from 'node:child_process';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { startRoomProcess } from '../tools/stand-room/test/roomProcess.js';
import { TICKS_PER_S, childrenOf, median, treeTicks } from './processTree.mjs';

const standRoom = createRequire(resolve('tools/stand-room/package.json'));
const { chromium } = standRoom('playwright-core');
const SDK = resolve('tools/stand-room/node_modules/livekit-client/dist/livekit-client.umd.js');

const build = resolve(process.argv[2] ?? 'build-bench');
const RUNS = Number(process.env.VOICE_CALL_RUNS ?? 3);
const WINDOWS = 7;
const GOAL_FLOOR_RATIO = 1.5;
const GOAL_BROWSER_RATIO = 0.25;
const GOAL_BARE_RATIO = 1.2;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const run = promisify(execFile);

/** The counters of one benchmark of a benchmark binary's JSON report. */
async function benchmarkCounters(binary, filter) {
  const { stdout } = await run(join(build, 'bench', binary), [`--benchmark_filter=${filter}`, '--benchmark_format=json'], {
    maxBuffer: 1 << 24,
    env: { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' },
  });
  const [result] = JSON.parse(stdout).benchmarks;
  if (!result || result.error_occurred) throw new Error(`${binary}: ${result?.error_message ?? 'no result'}`);
  return result;
}

async function adminToken(room, identity) {
  const answer = await fetch(`http://127.0.0.1:${room.port}/admin/token`, {
    method: 'POST',
    headers: { 'x-admin-token': room.adminToken },
    body: JSON.stringify({ identity, room: 'call' }),
  });
  if (!answer.ok) throw new Error(`token: ${await answer.text()}`);
  return (await answer.json()).token;
}

const ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run',
  '--autoplay-policy=no-user-gesture-required', '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
  // The room cannot resolve the browser's mDNS names for its host candidates.
  '--disable-features=WebRtcHideLocalIpsWithMdns',
];

/** A browser with one page in the room: it publishes its microphone and plays what it hears. */
async function joinBrowser(url, token) {
  const before = new Set(childrenOf(process.pid));
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ARGS });
  const pid = Number(childrenOf(process.pid).find((candidate) => !before.has(candidate)));
  const page = await browser.newPage();
  // Any page of the room's own loopback origin: a secure context, so that it may open the microphone.
  await page.goto(`${url.replace(/^ws/, 'http')}/participant`);
  await page.addScriptTag({ path: SDK });
  await page.evaluate(
    async ({ url, token }) => {
      const { Room, RoomEvent } = window.LivekitClient;
      const room = new Room();
      window.room = room;
      room.on(RoomEvent.TrackSubscribed, (track) => document.body.append(track.attach()));
      await room.connect(url, token);
      await room.localParticipant.setMicrophoneEnabled(true);
    },
    { url, token },
  );
  const heard = () =>
    page.evaluate(async () => {
      let packets = 0;
      for (const participant of window.room.remoteParticipants.values()) {
        for (const publication of participant.audioTrackPublications.values()) {
          const stats = await publication.track?.receiver?.getStats();
          stats?.forEach((entry) => {
            if (entry.type === 'inbound-rtp') packets += entry.packetsReceived ?? 0;
          });
        }
      }
      return packets;
    });
  return { pid, heard, close: () => browser.close() };
}

/** CPU of the first participant's browser per second, median of one-second windows, once both hear. */
async function browserCall() {
  const room = await startRoomProcess();
  const first = await joinBrowser(room.ws, await adminToken(room, 'first'));
  const second = await joinBrowser(room.ws, await adminToken(room, 'second'));
  try {
    for (let i = 0; i < 100 && ((await first.heard()) === 0 || (await second.heard()) === 0); i += 1) await sleep(100);
    await sleep(1000);
    const heardBefore = [await first.heard(), await second.heard()];
    const started = Date.now();
    const windows = [];
    for (let n = 0; n < WINDOWS; n += 1) {
      const ticks = treeTicks(first.pid);
      const at = process.hrtime.bigint();
      await sleep(1000);
      windows.push((treeTicks(first.pid) - ticks) / TICKS_PER_S / (Number(process.hrtime.bigint() - at) / 1e9));
    }
    const seconds = (Date.now() - started) / 1000;
    const packets = [(await first.heard()) - heardBefore[0], (await second.heard()) - heardBefore[1]].map((count) => count / seconds);
    if (packets.some((rate) => rate < 45)) throw new Error(`a browser hears fewer than 45 packets a second (${packets.join(', ')})`);
    return median(windows);
  } finally {
    await first.close();
    await second.close();
    await room.close();
  }
}

const rows = [];
for (let n = 0; n < RUNS; n += 1) {
  const native = (await benchmarkCounters('bench_voice_call', '^OneSideOfTwoWayNativeCallCpuPerSecond')).cpu_s_per_s;
  const floor = (await benchmarkCounters('bench_wake_cost', '^OneSideWakeFloorWithOpus')).cpu_s_per_s;
  const bare = (await benchmarkCounters('bench_bare_call', '^OneSideOfTwoWayBareProcessedCall')).cpu_s_per_s;
  const browser = await browserCall();
  rows.push({ native, floor, bare, browser });
  console.log(
    `run ${n + 1}: native ${native.toFixed(4)}, floor ${floor.toFixed(4)}, bare ${bare.toFixed(4)}, browser ${browser.toFixed(4)} CPU s per s`,
  );
}
const toFloor = median(rows.map((row) => row.native / row.floor));
const toBare = median(rows.map((row) => row.native / row.bare));
const toBrowser = median(rows.map((row) => row.native / row.browser));
console.log(`One participant of a two-way Opus call, CPU s per s of call, median of ${RUNS} alternating runs`);
console.log(`  native voice engine        ${median(rows.map((row) => row.native)).toFixed(4)}`);
console.log(`  floor (wake-ups and Opus)  ${median(rows.map((row) => row.floor)).toFixed(4)}`);
console.log(`  bare libwebrtc, processed  ${median(rows.map((row) => row.bare)).toFixed(4)}`);
console.log(`  Chromium page, whole tree  ${median(rows.map((row) => row.browser)).toFixed(4)}`);
console.log(`  native / floor    ${toFloor.toFixed(2)}x (goal <= ${GOAL_FLOOR_RATIO}x) ${toFloor <= GOAL_FLOOR_RATIO ? 'within goal' : 'OVER GOAL'}`);
console.log(`  native / bare     ${toBare.toFixed(2)}x (goal <= ${GOAL_BARE_RATIO}x) ${toBare <= GOAL_BARE_RATIO ? 'within goal' : 'OVER GOAL'}`);
console.log(`  native / Chromium ${toBrowser.toFixed(2)}x (goal <= ${GOAL_BROWSER_RATIO}x) ${toBrowser <= GOAL_BROWSER_RATIO ? 'within goal' : 'OVER GOAL'}`);
process.exitCode = toFloor <= GOAL_FLOOR_RATIO && toBare <= GOAL_BARE_RATIO && toBrowser <= GOAL_BROWSER_RATIO ? 0 : 1;
