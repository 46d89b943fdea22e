// An interface sound against a bare AudioBufferSourceNode, side by side in one signed-in page and
// in alternating rounds: the time from the call to the first non-zero sample a recorder hears, for
// the page at its sound bus after `joinCall()`, for the bare side behind a `start()` of the same
// decoded buffer on the same context. Goal: the page's median at most 1.2 x the bare one.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startStandService } from '../tools/stand-service/src/server.js';
import { launchBrowser, signIn } from './signedInPage.mjs';

const webRoot = resolve(process.argv[2] ?? 'build/web');
const ROUNDS = Number(process.env.ROUNDS ?? 40);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Posts the time of the first non-zero sample after each arming; outputs silence.
const RECORDER = `
registerProcessor('first-sound', class extends AudioWorkletProcessor {
  constructor() { super(); this.armed = false; this.port.onmessage = () => { this.armed = true; }; }
  process(inputs) {
    const channel = inputs[0] && inputs[0][0];
    if (this.armed && channel) {
      for (let i = 0; i < channel.length; i += 1) if (channel[i] !== 0) { this.armed = false; this.port.postMessage(currentFrame + i); break; }
    }
    return true;
  }
});`;

const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-sounds-'));
const service = await startStandService({ webRoot, dataDir: join(profile, 'stand'), livedIn: true });
const context = await launchBrowser(profile, ['--autoplay-policy=no-user-gesture-required']);

try {
  const page = await signIn(context, service.origin);
  await page.evaluate(async (recorder) => {
    const { sounds } = window.__quoval;
    // The first call makes the context and decodes the file; it is not measured.
    sounds.joinCall();
    while (!sounds.soundBus() || sounds.soundBus().context.state !== 'running') await new Promise((done) => setTimeout(done, 20));
    const bus = sounds.soundBus();
    const ctx = bus.context;
    await ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([recorder], { type: 'text/javascript' })));
    const recorderAt = (input) => {
      const node = new AudioWorkletNode(ctx, 'first-sound');
      const mute = ctx.createGain();
      mute.gain.value = 0;
      input.connect(node);
      node.connect(mute).connect(ctx.destination);
      return node;
    };
    const bareIn = ctx.createGain();
    const buffer = await ctx.decodeAudioData(await (await fetch('/sfx/joinCall.wav?v=3')).arrayBuffer());
    window.benchSounds = { page: recorderAt(bus), bare: recorderAt(bareIn), bareIn, buffer };
  }, RECORDER);
  await page.waitForTimeout(600);

  const round = (side) =>
    page.evaluate(
      (which) =>
        new Promise((done) => {
          const { sounds } = window.__quoval;
          const bench = window.benchSounds;
          const recorder = bench[which];
          recorder.port.onmessage = () => done(performance.now() - started);
          recorder.port.postMessage('arm');
          let started = 0;
          // Armed before the call: the recorder hears the arming a render quantum ahead at most.
          setTimeout(() => {
            started = performance.now();
            if (which === 'page') sounds.joinCall();
            else {
              const source = bench.bareIn.context.createBufferSource();
              source.buffer = bench.buffer;
              source.connect(bench.bareIn);
              source.onended = () => source.disconnect();
              source.start();
            }
          }, 50);
        }),
      side,
    );

  const ours = [];
  const theirs = [];
  // Alternating which side goes first keeps the order out of the figures.
  for (let i = 0; i < ROUNDS; i += 1) {
    if (i % 2 === 0) {
      ours.push(await round('page'));
      theirs.push(await round('bare'));
    } else {
      theirs.push(await round('bare'));
      ours.push(await round('page'));
    }
    // Own sounds repeat after 400 ms at the earliest; each also lasts 400 ms.
    await page.waitForTimeout(600);
  }
  const ratio = median(ours) / median(theirs);
  console.log(`joinCall() to first sound at the bus: page median ${median(ours).toFixed(2)} ms, bare start() ${median(theirs).toFixed(2)} ms, ratio ${ratio.toFixed(2)} (goal <= 1.20)`);
  console.log(`  page rounds ${ours.map((ms) => ms.toFixed(1)).join(' ')}`);
  console.log(`  bare rounds ${theirs.map((ms) => ms.toFixed(1)).join(' ')}`);
  process.exitCode = ratio <= 1.2 ? 0 : 1;
} finally {
  await context.close();
  await service.close();
  await rm(profile, { recursive: true, force: true });
}
