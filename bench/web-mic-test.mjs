// The voice page's microphone test against the same processing in a call, on one fake microphone
// in one run, in alternating rounds: the CPU of every browser process per second while the test
// runs, and while the person sits alone in a call; goal: the test at most 1.1 x the call.
import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pcmWav } from '../tools/sfx/pcmWav.mjs';
import { ALICE, GENERAL, GUILD, ROOM, startPageBench } from './benchRoom.mjs';
import { browserCpuByKind, median } from './processTree.mjs';
import { signIn } from './signedInPage.mjs';

const webRoot = resolve(process.argv[2] ?? 'build/web');
const ROUNDS = Number(process.env.ROUNDS ?? 3);
const SECONDS = Number(process.env.SECONDS ?? 30);
// The suppressor both sides run: the neural one, so the figure is about the chain, not the browser's.
const DENOISER = process.env.DENOISER ?? 'rnnoise';
const SETTLE_MS = 3000;

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-mic-test-'));
const wav = join(profile, 'speech.wav');
// Syllables four times a second over a voice whose pitch wanders, as the browser journeys use.
const speech = (i) => {
  const t = i / 48_000;
  const syllable = Math.max(0, Math.sin(2 * Math.PI * 4 * t)) ** 2;
  const phase = 2 * Math.PI * (160 * t + 8 * Math.sin(2 * Math.PI * 0.7 * t));
  return syllable * (Math.sin(phase) + 0.6 * Math.sin(2 * phase) + 0.35 * Math.sin(3 * phase)) * 0.25 * 32767;
};
await writeFile(wav, pcmWav(48_000, 480_000, speech));
const { admin, service, context, close } = await startPageBench(webRoot, profile, ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${wav}`, '--autoplay-policy=no-user-gesture-required']);

const inRoom = async (want) => {
  for (;;) {
    const state = await admin('/state');
    const person = state.rooms.find((entry) => entry.name === ROOM)?.participants.find((participant) => participant.identity === ALICE);
    const sending = person?.tracks.some((track) => track.source === 'microphone' && track.receiving) ?? false;
    if (sending === want && (want || !person)) return;
    await sleep(50);
  }
};

/** CPU seconds per second of the browser's processes over the measured stretch, in all and by kind. */
const cpuPerSecond = async () => {
  await sleep(SETTLE_MS);
  const before = browserCpuByKind(profile);
  const started = performance.now();
  await sleep(SECONDS * 1000);
  const after = browserCpuByKind(profile);
  const elapsed = (performance.now() - started) / 1000;
  const kinds = Object.fromEntries(Object.keys(after).map((kind) => [kind, (after[kind] - (before[kind] ?? 0)) / elapsed]));
  return { total: Object.values(kinds).reduce((sum, value) => sum + value, 0), kinds };
};

try {
  const page = await signIn(context, service.origin);
  await page.goto(`${service.origin}/channels/${GUILD}/${GENERAL}`);
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  await page.evaluate((denoiser) => window.__quoval.voice.useVoice.getState().setDenoiser(denoiser), DENOISER);
  await page.locator('.channel-row .channel-name', { hasText: 'Гостиная' }).waitFor();
  const voice = (pick) => page.evaluate(pick);
  const dialog = page.getByRole('dialog', { name: 'Настройки' });

  const testRound = async () => {
    await page.evaluate(() => window.__quoval.store.openSettings('devices'));
    const button = dialog.locator('.mic-test').getByRole('button', { name: 'Проверка микрофона' });
    await button.click();
    await dialog.locator('.mic-test').getByRole('button', { name: 'Остановить проверку' }).waitFor();
    await page.waitForFunction(() => document.querySelector('.mic-meter-zone')?.textContent === 'Слышно');
    const line = await dialog.getByText(/В проверке работает|поэтому|Шумодав недоступен/).first().textContent().catch(() => 'no suppressor line');
    const { total: cpu, kinds } = await cpuPerSecond();
    await dialog.locator('.mic-test').getByRole('button', { name: 'Остановить проверку' }).click();
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    return { cpu, kinds, runs: line };
  };

  const callRound = async () => {
    await page.evaluate(() => {
      const row = [...document.querySelectorAll('.channel-row')].find((item) => item.querySelector('.channel-name')?.textContent?.trim() === 'Гостиная');
      row?.querySelector('.channel')?.click();
    });
    await inRoom(true);
    const { total: cpu, kinds } = await cpuPerSecond();
    const runs = await voice(() => {
      const state = window.__quoval.voice.useVoice.getState();
      // The engine does not name its running suppressor yet; its processor answers for the gate and floor.
      return `${state.denoiser} chosen, own processor ${state.gateLive === null ? 'absent' : 'present'} (noise floor ${state.micFloorDb?.toFixed(0) ?? 'unmeasured'} dB)`;
    });
    await voice(() => window.__quoval.voice.useVoice.getState().leave({ by: 'button' }));
    await inRoom(false);
    // Joins are rate limited per person; the pause keeps the rounds below the limit.
    await sleep(2200);
    return { cpu, kinds, runs };
  };

  const tests = [];
  const calls = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    tests.push(await testRound());
    calls.push(await callRound());
  }
  const figure = (rounds) => median(rounds.map((round) => round.cpu));
  const ratio = figure(tests) / figure(calls);
  const list = (rounds) => rounds.map((round) => round.cpu.toFixed(3)).join(' ');
  console.log(`microphone test CPU (all browser processes, s per s over ${SECONDS} s): test median ${figure(tests).toFixed(3)}, call median ${figure(calls).toFixed(3)}, ratio ${ratio.toFixed(2)} (goal <= 1.10)`);
  console.log(`  test rounds ${list(tests)}; call rounds ${list(calls)}`);
  const kindMedians = (rounds) => Object.fromEntries(Object.keys(rounds[0].kinds).map((kind) => [kind, median(rounds.map((round) => round.kinds[kind] ?? 0))]));
  const testKinds = kindMedians(tests);
  const callKinds = kindMedians(calls);
  for (const kind of new Set([...Object.keys(testKinds), ...Object.keys(callKinds)])) console.log(`  ${kind}: test ${(testKinds[kind] ?? 0).toFixed(3)}, call ${(callKinds[kind] ?? 0).toFixed(3)}`);
  console.log(`  the test ran: ${tests[0].runs}; the call ran: ${calls[0].runs}`);
  process.exitCode = ratio <= 1.1 ? 0 : 1;
} finally {
  await close();
}
