import { describe, expect, it } from 'vitest';
import { BUILTIN_BOOST_DB, integratedLoudness, normalisationGain, peakOf, UPLOAD_BOOST_DB } from './loudness';

const RATE = 48_000;
const tone = (hz: number, amplitude: number, seconds: number) => Float32Array.from({ length: Math.round(seconds * RATE) }, (_, i) => amplitude * Math.sin((2 * Math.PI * hz * i) / RATE));
const gainOf = (channels: Float32Array[], boost: number) => normalisationGain(integratedLoudness(channels, RATE), peakOf(channels), boost);

describe('integrated loudness', () => {
  it('measures a full-scale 997 Hz sine at −3.01 LUFS per channel, and two channels 3 dB louder', () => {
    const sine = tone(997, 1, 2);
    expect(integratedLoudness([sine], RATE)).toBeCloseTo(-3.01, 1);
    expect(integratedLoudness([sine, sine], RATE)).toBeCloseTo(0, 1);
  });

  it('weights low tones down and high ones up', () => {
    expect(integratedLoudness([tone(25, 0.5, 2)], RATE)).toBeLessThan(integratedLoudness([tone(997, 0.5, 2)], RATE) - 3);
    expect(integratedLoudness([tone(8000, 0.5, 2)], RATE)).toBeGreaterThan(integratedLoudness([tone(997, 0.5, 2)], RATE) + 3);
  });

  it('gates the silence after a sound out, and measures a segment under 400 ms by its whole mean', () => {
    const followedBy = (seconds: number) => {
      const samples = new Float32Array((1 + seconds) * RATE);
      samples.set(tone(997, 0.1, 1));
      return integratedLoudness([samples], RATE);
    };
    // Only the blocks across the sound's end count beyond the sound itself; the silence after does not.
    expect(followedBy(1)).toBeCloseTo(followedBy(5), 6);
    expect(followedBy(5)).toBeGreaterThan(-24);
    const withSilence = new Float32Array(2 * RATE);
    expect(integratedLoudness([tone(997, 0.1, 0.2)], RATE)).toBeCloseTo(-23.01, 0);
    expect(integratedLoudness([new Float32Array(RATE)], RATE)).toBe(-Infinity);
    expect(integratedLoudness([withSilence], RATE, RATE, 2 * RATE)).toBe(-Infinity);
  });
});

describe('the normalisation gain', () => {
  it.each([
    ['a −23 LUFS tone rises 3 dB to −20', tone(997, 0.1, 2), UPLOAD_BOOST_DB, 10 ** (3.01 / 20)],
    ['a loud tone is turned down', tone(997, 0.9, 2), UPLOAD_BOOST_DB, 10 ** ((-20 + 3.01 - 20 * Math.log10(0.9)) / 20)],
    ['a faint upload rises at most 15 dB', tone(997, 0.001, 2), UPLOAD_BOOST_DB, 10 ** (15 / 20)],
    ['a faint built-in rises to −20 LUFS within 60 dB', tone(997, 0.001, 2), BUILTIN_BOOST_DB, 10 ** (43.01 / 20)],
    ['silence stays as it is', new Float32Array(RATE), BUILTIN_BOOST_DB, 1],
  ])('%s', (_name, samples, boost, gain) => {
    expect(gainOf([samples], boost)).toBeCloseTo(gain, 1);
  });

  it('keeps the peak at −1 dBFS when the loudness would lift it higher', () => {
    // A short click in silence: loud peak, little loudness.
    const click = new Float32Array(RATE);
    click.fill(0.5, 1000, 1100);
    expect(gainOf([click], BUILTIN_BOOST_DB)).toBeCloseTo(10 ** (-1 / 20) / 0.5, 5);
  });
});
