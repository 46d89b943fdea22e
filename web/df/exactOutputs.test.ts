import { describe, expect, it } from 'vitest';
import { AgcCore, SpeechFrameDetector } from './agcCore';
import { EchoStage } from './echoStage';
import { OutputLimiterCore } from './limiterCore';
import { NoiseGateCore, type GateOptions } from './noiseGateCore';
import { RateTo48k } from './rateTo48k';
import { digest } from './testing/digest';
import { RATE, concat, inBlocks, mix, ms, noise, tone, vowel } from './testing/signals';
import { runScene, talker } from './testing/threeClocks';
import { YieldStage } from './yieldStage';

// The cores' outputs pinned bit for bit on long signals, as they were before their loops were
// made cheaper: a faster loop must give the very same samples and decisions.

/** Speech in syllables over a quiet room, a pause, a loud burst, a tone, and broken samples. */
function speechScene(): Float32Array {
  const words = vowel(ms(900), 0.08);
  for (let i = 0; i < words.length; i += 1) words[i] *= Math.max(0, Math.sin((2 * Math.PI * 4 * i) / RATE));
  const scene = concat(mix(words, noise(words.length, 0.002, 3)), noise(ms(700), 0.001, 4), noise(ms(300), 0.6, 5), tone(ms(400), 0.3, 1000), mix(vowel(ms(500), 0.2, 210), noise(ms(500), 0.01, 6)), new Float32Array(ms(1500)));
  scene[ms(500)] = Number.NaN;
  scene[ms(2100)] = Number.POSITIVE_INFINITY;
  scene[ms(2101)] = Number.NEGATIVE_INFINITY;
  return scene;
}

function resampled(rate: number, pieces: number[]): Float64Array {
  const signal = speechScene();
  const rs = new RateTo48k(rate);
  const parts: number[] = [];
  const out = new Float64Array(rs.maxOut(4096));
  for (let at = 0, k = 0; at < signal.length; k += 1) {
    const piece = signal.subarray(at, at + pieces[k % pieces.length]);
    at += piece.length;
    const n = rs.push(piece, out);
    for (let i = 0; i < n; i += 1) parts.push(out[i]);
    if (k === 150) rs.reset();
  }
  return Float64Array.from(parts);
}

function gated(options: GateOptions, browserNoisePass = false): Float32Array {
  const gate = new NoiseGateCore(RATE, options);
  if (browserNoisePass) gate.setBrowserNoisePass(true, true);
  const signal = speechScene();
  return inBlocks(signal, 480, (input, output) => {
    gate.process(input, output);
    if (gate.agc) gate.setAgcApplied(gate.agcWantLin());
  });
}

function limited(): Float32Array {
  const core = new OutputLimiterCore();
  const hot = concat(speechScene(), noise(ms(2000), 0.9, 8));
  for (let i = 0; i < hot.length; i += 1) hot[i] *= 3;
  return inBlocks(hot, 480, (input, output) => {
    output.set(input);
    core.process(output);
  });
}

/** Every frame's decision and figures, one row of seven numbers per frame. */
function speechFrames(): Float64Array {
  const detector = new SpeechFrameDetector(RATE);
  const signal = speechScene();
  const rows: number[] = [];
  for (let at = 0; at + 480 <= signal.length; at += 480) {
    const r = detector.frame(signal.subarray(at, at + 480));
    rows.push(+r.speech, +r.confident, +r.first, r.run, r.levelDb, r.voicing, r.hfShare, +r.tone);
  }
  return Float64Array.from(rows);
}

function agcGains(): Float64Array {
  const agc = new AgcCore(RATE, { initialGainDb: null });
  const signal = concat(speechScene(), speechScene(), speechScene());
  return Float64Array.from(signal, (x) => agc.sample(x));
}

/** Near talk, far talk alone, then double talk the browser swallows: the stage restores it. */
function echoOut(rawRate: number): string {
  const near = talker(9, 0.05, 1, [[0, 3], [7, 9]]);
  const far = talker(9, 0.1, 2, [[3, 9]]);
  const run = runScene(new EchoStage(), { seconds: 9, near, far, rawRate, browserGain: (t) => (t >= 7 * RATE ? 0.25 : 1) });
  return `${digest(run.out)} ${digest(run.flags)} restored ${run.report.restored} lag ${run.report.lag}`;
}

/** Voices and bursts over a quiet room during far talk: the stage yields to the voiced windows. */
function yielded(): string {
  const stage = new YieldStage(RATE, 960);
  stage.setFarTalking(true);
  const before = concat(speechScene(), noise(ms(1000), 1e-3, 9), vowel(ms(300), 0.1, 120), noise(ms(400), 1e-3, 10));
  const out = new Float32Array(before.length);
  for (let i = 960; i < before.length; i += 1) out[i] = 0.1 * before[i - 960];
  for (let at = 0; at + 480 <= before.length; at += 480) {
    stage.push(before.subarray(at, at + 480));
    stage.mix(out.subarray(at, at + 480));
  }
  return `${digest(out)} windows ${stage.окнаУступа}`;
}

describe('the microphone cores give the same bits as before', () => {
  it.each([
    ['the resampler from 44.1 kHz in capture-sized pieces', () => resampled(44_100, [441, 441, 440, 1000, 1]), '224617:3a6d0fae'],
    ['the resampler from 32 kHz', () => resampled(32_000, [320, 77]), '309549:5f4d5154'],
    ['the resampler at 48 kHz passing through', () => resampled(48_000, [480]), '206400:7a83ca8d'],
    ['the gate with its defaults', () => gated({}), '206400:b3886de8'],
    ['the gate with the expander and the gain', () => gated({ expandRatio: 1.5, agc: { initialGainDb: 6 } }), '206400:b6133c74'],
    ['the gate behind the browser noise pass', () => gated({}, true), '206400:36799c5c'],
    ['the limiter on a hot signal', limited, '302400:3f508eda'],
    ['the speech detector, frame by frame', speechFrames, '3440:a415ece6'],
    ['the gain, sample by sample', agcGains, '619200:be5569c5'],
    ['the yield stage during far talk', yielded, '288000:3cca4b1e windows 151'],
    ['the echo stage with the raw capture at 48 kHz', () => echoOut(48_000), '432000:88d72c1c 900:c561ec61 restored 87 lag 200'],
    ['the echo stage with the raw capture at 44.1 kHz', () => echoOut(44_100), '432000:e420242e 900:68c03990 restored 87 lag 200'],
  ] as const)('%s', (_name, run, expected) => {
    const got = run();
    expect(typeof got === 'string' ? got : digest(got)).toBe(expected);
  });
});
