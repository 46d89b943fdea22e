// A voice call on the page's own engine beside a bare livekit-client page in the same local media
// room, measured side by side in one run, in alternating rounds:
// - join: from the click on the voice row (the bare page: from its start) until the room reports
//   the person's microphone arriving; goal: at most 1.3 x the bare page;
// - CPU: the browser's processes over a call with one other person playing a tone; goal: at most
//   1.15 x the bare page's over the same time.
// With a second web root (an earlier build, served by a stand-in of its own on the same room) it is
// measured in the same rounds, beside both. Rounds rotate which side goes first; each pair is judged
// on the median of its round-by-round ratios, so a slow stretch of the machine counts on both sides.
import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pcmWav } from '../tools/sfx/pcmWav.mjs';
import { ALICE, GENERAL, GUILD, ROOM, micArrives as micArrivesIn, startBareCall, startPageBench } from './benchRoom.mjs';
import { browserCpuByKind } from './processTree.mjs';
import { signIn } from './signedInPage.mjs';

const webRoot = resolve(process.argv[2] ?? 'build/web');
const earlierRoot = process.argv[3] ? resolve(process.argv[3]) : null;
const ROUNDS = Number(process.env.ROUNDS ?? 5);
const CALL_SECONDS = Number(process.env.CALL_SECONDS ?? 120);
const CPU_ROUNDS = Number(process.env.CPU_ROUNDS ?? 1);
// The call's first seconds load and compile the engine; the window starts after them.
const SETTLE_MS = 10_000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-voice-'));
const tone = join(profile, 'a440.wav');
await writeFile(tone, pcmWav(48000, 480000, (i) => Math.sin((2 * Math.PI * 440 * i) / 48000) * 0.4 * 32767));
const { room, admin, service, context, bareOrigin, serveAlso, close } = await startPageBench(webRoot, profile, ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${tone}`, '--autoplay-policy=no-user-gesture-required']);

const micArrives = (identity) => micArrivesIn(admin, identity);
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
  const openChannel = async (tab, origin) => {
    await tab.goto(`${origin}/channels/${GUILD}/${GENERAL}`);
    await tab.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
    await tab.locator('.channel-row .channel-name', { hasText: 'Гостиная' }).waitFor();
  };
  // The click is the page's own, so the driver's waits for the element stay out of the figure.
  const clickLoungeOn = (tab) =>
    tab.evaluate(() => {
      const row = [...document.querySelectorAll('.channel-row')].find((item) => item.querySelector('.channel-name')?.textContent?.trim() === 'Гостиная');
      row?.querySelector('.channel')?.click();
    });
  const leaveOn = (tab) => tab.evaluate(() => window.__quoval.voice.useVoice.getState().leave({ by: 'button' }));

  const bare = await context.newPage();
  let bareRound = 0;
  const bareJoin = async () => {
    bareRound += 1;
    const identity = `bare-${bareRound}`;
    const started = await startBareCall(bare, admin, room, identity);
    await micArrives(identity);
    return { ms: performance.now() - started, identity };
  };
  const bareLeave = async (identity) => {
    await bare.evaluate(() => window.benchRoom.disconnect());
    await gone(identity);
  };

  const pageSide = (name, tab, origin) => ({
    name,
    // The stand-ins share one host's cookies, so a turn signs in again when the other's sign-in
    // replaced its session; before anything is timed.
    async open() {
      await tab.goto(`${origin}/channels/${GUILD}/${GENERAL}`);
      const form = tab.getByRole('button', { name: 'Войти по почте' });
      await tab.locator('main[data-app="quorin"][data-gateway="up"]').or(form).first().waitFor();
      if (await form.isVisible()) await signIn(context, origin, tab);
      await openChannel(tab, origin);
    },
    async join() {
      const started = performance.now();
      await clickLoungeOn(tab);
      await tab.waitForFunction(() => window.__quoval.voice.useVoice.getState().connected, null, { polling: 10 });
      const connectedAt = performance.now() - started;
      await micArrives(ALICE);
      const ms = performance.now() - started;
      const phases = await tab.evaluate(() => window.__quoval.voice.useVoice.getState().joinPhases.map((phase) => `${phase.name} ${phase.ms}`).join(', '));
      return { ms, note: `${phases}; connected after ${connectedAt.toFixed(0)} ms` };
    },
    async start() {
      await this.open();
      await clickLoungeOn(tab);
      await micArrives(ALICE);
    },
    async stop() {
      await leaveOn(tab);
      await gone(ALICE);
      await tab.goto('about:blank');
      await sleep(2200);
    },
  });
  let bareIdentity = null;
  const sides = [
    pageSide('page', page, service.origin),
    {
      name: 'bare livekit-client',
      async open() {
        await bare.goto(bareOrigin);
        await bare.waitForFunction(() => typeof window.LivekitClient === 'object');
      },
      async join() {
        const { ms, identity } = await bareJoin();
        bareIdentity = identity;
        return { ms, note: '' };
      },
      async start() {
        await this.open();
        ({ identity: bareIdentity } = await bareJoin());
      },
      async stop() {
        await bareLeave(bareIdentity);
        await bare.goto('about:blank');
      },
    },
  ];
  if (earlierRoot) {
    const earlier = await serveAlso(earlierRoot);
    sides.splice(1, 0, pageSide('earlier build', await context.newPage(), earlier.origin));
  }
  const BARE = 'bare livekit-client';
  const pairs = sides.filter((side) => side.name !== BARE).flatMap((side) => [[side.name, BARE], ...(side.name === 'page' && earlierRoot ? [['page', 'earlier build']] : [])]);
  /** The medians, by side, of whole runs, and of each pair's ratio taken round by round. */
  const judge = (label, runs, goal) => {
    for (const { name } of sides) console.log(`  ${name}: median ${median(runs.get(name)).toFixed(2)}; rounds ${runs.get(name).map((v) => v.toFixed(2)).join(' ')}`);
    const ratios = new Map();
    for (const [a, b] of pairs) {
      const each = runs.get(a).map((value, round) => value / runs.get(b)[round]);
      const ratio = median(each);
      ratios.set(`${a}/${b}`, ratio);
      const spread = `${Math.min(...each).toFixed(2)}-${Math.max(...each).toFixed(2)}`;
      console.log(`  ${label} ${a} to ${b}: median of round ratios ${ratio.toFixed(2)} (spread ${spread})${b === BARE ? ` (goal <= ${goal.toFixed(2)}, ${ratio <= goal ? 'met' : 'NOT met'})` : ''}`);
    }
    return ratios.get(`page/${BARE}`);
  };

  // Joins in rounds, each side once a round in rotating order; every turn opens its page afresh.
  const joins = new Map(sides.map((side) => [side.name, []]));
  for (let round = 0; round < ROUNDS; round += 1) {
    for (let turn = 0; turn < sides.length; turn += 1) {
      const side = sides[(turn + round) % sides.length];
      await side.open();
      const { ms, note } = await side.join();
      joins.get(side.name).push(ms);
      if (note) console.log(`  round ${round + 1}, ${side.name}: ${ms.toFixed(0)} ms (${note})`);
      await side.stop();
    }
  }
  console.log('join (click to microphone published), ms:');
  const joinRatio = judge('join', joins, 1.3);

  // CPU of a call: each side alone in the room with the tone player, for the same time, as the CPU
  // time of every process of this browser; the sides not in the call are blank pages meanwhile.
  // The pages' warnings during a window, counted by line: a microphone path that fell back under
  // load or a heal that rebuilt a stream makes that window's figure one of another call.
  let warnings = null;
  context.on('console', (message) => {
    if (!warnings || message.type() !== 'warning') return;
    const line = message.text().slice(0, 100).replace(/\d+/g, '#');
    warnings.set(line, (warnings.get(line) ?? 0) + 1);
  });
  const cpu = new Map(sides.map((side) => [side.name, []]));
  for (let round = 0; round < CPU_ROUNDS; round += 1) {
    for (let turn = 0; turn < sides.length; turn += 1) {
      const side = sides[(turn + round) % sides.length];
      await side.start();
      await sleep(SETTLE_MS);
      const before = browserCpuByKind(profile);
      warnings = new Map();
      await sleep(CALL_SECONDS * 1000);
      const after = browserCpuByKind(profile);
      const heard = warnings;
      warnings = null;
      await side.stop();
      if (heard.size > 0) console.log(`  round ${round + 1}, ${side.name}, warnings in the window: ${[...heard].map(([line, count]) => `×${count} ${line}`).join(' | ')}`);
      const kinds = Object.fromEntries(Object.entries(after).map(([kind, seconds]) => [kind, seconds - (before[kind] ?? 0)]));
      cpu.get(side.name).push({ total: Object.values(kinds).reduce((sum, value) => sum + value, 0), kinds });
    }
  }
  const medianOf = (name, pick) => median(cpu.get(name).map(pick));
  console.log(`call CPU over ${CALL_SECONDS} s (all browser processes), ${CPU_ROUNDS} rotating round(s), CPU-s/s:`);
  const cpuRatio = judge('call CPU', new Map([...cpu].map(([name, runs]) => [name, runs.map((run) => run.total / CALL_SECONDS)])), 1.15);
  for (const { name } of sides) {
    const kinds = [...new Set(cpu.get(name).flatMap((run) => Object.keys(run.kinds)))].map((kind) => [kind, medianOf(name, (run) => run.kinds[kind] ?? 0)]).sort((a, b) => b[1] - a[1]);
    console.log(`    ${name} by process: ${kinds.map(([kind, seconds]) => `${kind} ${(seconds / CALL_SECONDS).toFixed(3)}`).join(', ')}`);
  }
  process.exitCode = joinRatio <= 1.3 && cpuRatio <= 1.15 ? 0 : 1;
} finally {
  await close();
}
