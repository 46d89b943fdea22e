import { describe, expect, it } from 'vitest';
import { AgcCore, SpeechFrameDetector, speechFloorDb } from './agcCore';
import { RATE, concat, mix, ms, noise, noiseSource, tone, vowel } from './testing/signals';

const FRAME = 480;

function feed(agc: AgcCore, signal: Float32Array): number[] {
  const gains: number[] = [];
  for (let i = 0; i < signal.length; i += 1) {
    agc.sample(signal[i]);
    if ((i + 1) % FRAME === 0) gains.push(agc.gainDb());
  }
  return gains;
}

// A hand clap: a noise burst decaying by 60 dB in 150 ms.
function clap(length: number, peak: number, seed: number): Float32Array {
  const next = noiseSource(seed);
  const out = new Float32Array(length);
  for (let i = 0; i < length; i += 1) out[i] = next() * peak * 10 ** ((-60 * i) / ms(150) / 20);
  return out;
}

describe('own automatic gain', () => {
  it('learns from a voiced talker and rises toward the target', () => {
    const agc = new AgcCore(RATE, {});
    // Phrases with pauses, so the noise estimate finds the room between them.
    const phrase = concat(vowel(ms(400), 10 ** (-32 / 20)), new Float32Array(ms(200)));
    const talk = concat(...Array.from({ length: 7 }, () => phrase));
    mix(talk, noise(talk.length, 10 ** (-70 / 20))).forEach((v, i) => (talk[i] = v));
    const gains = feed(agc, talk);
    expect(agc.heardSpeech()).toBe(true);
    expect(gains[gains.length - 1]).toBeGreaterThan(6);
    expect(gains[gains.length - 1]).toBeLessThanOrEqual(12.5);
  });

  it.each([
    ['claps', concat(...Array.from({ length: 5 }, (_, k) => concat(clap(ms(300), 0.9, k + 1), new Float32Array(ms(700)))))],
    ['a 2 kHz beep', tone(ms(3000), 0.1, 2000)],
    ['a mug ring at 3.3 kHz', tone(ms(3000), 0.2, 3300)],
  ])('is not taught by %s', (_, sound) => {
    const agc = new AgcCore(RATE, { initialGainDb: 4 });
    const gains = feed(agc, mix(sound, noise(sound.length, 10 ** (-70 / 20), 9)));
    expect(agc.heardSpeech()).toBe(false);
    expect(Math.max(...gains)).toBeLessThanOrEqual(4);
  });

  it('lowers a remembered +25 dB toward +10 dB by 0.72 dB a frame from 300 ms in a -60 dBFS room', () => {
    const agc = new AgcCore(RATE, { initialGainDb: 25 });
    const gains = feed(agc, noise(ms(1500), 10 ** (-60 / 20), 4));
    expect(gains.slice(0, 29).every((g) => g === 25)).toBe(true);
    expect(gains[29]).toBeCloseTo(25 - 0.72, 6);
    expect(gains[30]).toBeCloseTo(25 - 1.44, 6);
    expect(gains[gains.length - 1]).toBeCloseTo(10, 0);
  });

  it('stops learning and rising while the far end talks, and keeps its gain over reset()', () => {
    const agc = new AgcCore(RATE, {});
    agc.setFarTalk(true);
    feed(agc, vowel(ms(2000), 10 ** (-32 / 20)));
    expect(agc.heardSpeech()).toBe(false);
    expect(agc.gainDb()).toBeLessThanOrEqual(0);
    agc.setFarTalk(false);
    feed(agc, vowel(ms(2000), 10 ** (-32 / 20)));
    const learnt = agc.gainDb();
    agc.reset();
    expect(agc.gainDb()).toBe(learnt);
  });

  it('ramps the applied multiplier across the frame after a change', () => {
    const agc = new AgcCore(RATE, { initialGainDb: 25 });
    const quiet = noise(ms(320), 10 ** (-60 / 20), 4);
    const multipliers = Array.from(quiet, (x) => agc.sample(x));
    const from = 10 ** (25 / 20);
    const to = 10 ** ((25 - 0.72) / 20);
    expect(multipliers[30 * FRAME - 1]).toBe(from);
    expect(multipliers[30 * FRAME]).toBeCloseTo(from + (to - from) / FRAME, 9);
    expect(multipliers[31 * FRAME - 1]).toBeCloseTo(to, 9);
  });

  it.each([
    [-90, -Infinity, -60],
    [-90, -30, -60],
    [-80, -40, -65],
    [-65, -40, -60],
    [-95, -70, -75],
  ])('speech floor for noise %d and level %d is %d', (noiseDb, levelDb, floor) => {
    expect(speechFloorDb(noiseDb, levelDb)).toBe(floor);
  });

  it('classes a sustained vowel as confident speech only from the 12th frame of its run', () => {
    const detector = new SpeechFrameDetector(RATE);
    const talk = vowel(FRAME * 20, 0.05);
    const frames = Array.from({ length: 20 }, (_, k) => detector.frame(talk.subarray(k * FRAME, (k + 1) * FRAME)));
    expect(frames.slice(0, 11).some((f) => f.confident)).toBe(false);
    expect(frames[11].first).toBe(true);
    expect(frames.slice(11).every((f) => f.confident)).toBe(true);
  });
});
