import { describe, expect, it } from 'vitest';
import { FakeAudioData } from './testing/fakeAudioData';
import { MonoMixer } from './monoFrame';

const frameOf = (planes: number[][]) =>
  new FakeAudioData({ sampleRate: 48_000, numberOfFrames: planes[0].length, numberOfChannels: planes.length, timestamp: 0, data: Float32Array.from(planes.flat()) }) as unknown as AudioData;

describe('the mono mixer', () => {
  it.each([
    ['one plane as it is', [[0.5, -0.25, 1]], [0.5, -0.25, 1]],
    ['two planes to their mean', [[0.5, -0.25, 1], [0.25, 0.25, 0]], [0.375, 0, 0.5]],
    ['three planes to their mean', [[0.75, 0, 0], [0.75, 0, -3], [0.75, 0.75, 0]], [0.75, 0.25, -1]],
  ])('mixes %s', (_name, planes, expected) => {
    expect(Array.from(new MonoMixer().mix(frameOf(planes)))).toEqual(expected);
  });

  it('answers each frame at its own length, over frames of changing size and count of planes', () => {
    const mixer = new MonoMixer();
    expect(Array.from(mixer.mix(frameOf([[1, 1, 1, 1]])))).toEqual([1, 1, 1, 1]);
    expect(Array.from(mixer.mix(frameOf([[0.5, 0.5], [0, 0.5]])))).toEqual([0.25, 0.5]);
    expect(Array.from(mixer.mix(frameOf([[0.25, 0.25, 0.25, 0.25, 0.25]])))).toEqual([0.25, 0.25, 0.25, 0.25, 0.25]);
  });
});
