// RNNoise against DeepFilterNet, each rendered in real time through the files the application
// loads: the noise removed, what a clean voice lost, a sweep of noise levels and keyboard clicks.
import { SHORT, done, fail, log, logAll } from '/bench-frame.js';
import { db, envelope, findWords, fixed, gapsBetween, rms } from '/audio-metrics.js';
import { ENGINES, buildEngine } from '/bench-engines.js';
import { sleep } from '/bench-text.js';
import { DURATION_S, SR, buildSignal, lcg, renderClick } from '/speech-signal.js';
import { clicksLine, engineBlock, sweepLine } from '/denoise-figures.js';

const RENDER_S = DURATION_S + 0.5;
const LENGTH = Math.round(RENDER_S * SR);
// The sweep's last floor is the noisy block's own, so that the two can be checked against each other.
const SWEEP_DB = [-45, -35, -26];
const CLICKS_S = [0.95, 1.85, 2.75, 3.65];

function clicky() {
  const x = buildSignal({ floorDb: -45 });
  const next = lcg(0x9e37);
  const rnd = () => next() / 2 ** 32;
  for (const at of CLICKS_S) renderClick(x, Math.round(at * SR), rnd);
  return x;
}

/** One real-time render; the head is the silence recorded before the source started. */
async function render(input, key) {
  const context = new AudioContext({ sampleRate: SR, latencyHint: 'interactive' });
  try {
    await context.audioWorklet.addModule('/aec-recorder-worklet.js');
    await context.resume();
    const buffer = context.createBuffer(1, LENGTH, SR);
    buffer.copyToChannel(input.subarray(0, LENGTH), 0);
    const source = context.createBufferSource();
    source.buffer = buffer;
    // The engine first: DeepFilterNet takes seconds to fetch and compile, which must not count as its delay.
    const engine = await buildEngine(context, key, log);
    const recorder = new AudioWorkletNode(context, 'aec-recorder', { numberOfInputs: 1, numberOfOutputs: 1, channelCount: 1 });
    const sink = context.createGain();
    sink.gain.value = 0;
    recorder.connect(sink).connect(context.destination);
    const noted = context.currentTime;
    if (engine) {
      engine.onprocessorerror = () => log(`${key}: воркле́т упал`, 'bad');
      source.connect(engine).connect(recorder);
    } else {
      source.connect(recorder);
    }
    await sleep(1200);
    const head = (context.currentTime - noted) * 1000;
    source.start();
    await sleep(RENDER_S * 1000 + 300);
    const data = new Promise((resolve) => {
      recorder.port.onmessage = (event) => event.data?.type === 'DATA' && resolve(event.data.samples);
    });
    recorder.port.postMessage({ type: 'FLUSH' });
    return { out: await data, head, failed: engine?.initFailed === true };
  } finally {
    await context.close();
  }
}

try {
  const clean = buildSignal({ floorDb: -60 });
  const noisy = buildSignal({ floorDb: -26, hum: true });
  const { words } = findWords(envelope(clean));
  const gaps = gapsBetween(words);
  log(`Опорная речь: ${words.length} слов, ${gaps.length} пауз между ними.`);
  if (words.length < 5) throw new Error('опорный сигнал не разобрался на слова');
  log(`Шум на входе: ${fixed(db(rms(noisy, gaps[0].from * 48, gaps[0].to * 48)))} дБFS в паузах.`);
  const reference = { clean, noisy, words, gaps };
  for (const { key, title } of ENGINES) {
    let dry;
    let wet;
    try {
      // An engine that did not come up is skipped at once: what it passes through is no finding.
      dry = await render(clean, key);
      if (dry.failed) continue;
      wet = await render(noisy, key);
      if (wet.failed) continue;
    } catch (error) {
      log(`${title}: ${error instanceof Error ? error.message : String(error)}`, 'bad');
      continue;
    }
    const block = engineBlock(title, reference, dry, wet);
    logAll(block.lines);
    if (block.delay === undefined || key === 'dry') continue;
    if (!SHORT) {
      log('  ── по уровням шума ──');
      for (const floorDb of SWEEP_DB) {
        const input = buildSignal({ floorDb, hum: true });
        logAll([sweepLine(floorDb, reference, input, await render(input, key), block.delay)]);
      }
    }
    const input = clicky();
    logAll([clicksLine(reference, input, CLICKS_S.map((s) => s * 1000), await render(input, key), block.delay)]);
  }
  log('');
  done();
} catch (error) {
  fail(error);
  done();
}
