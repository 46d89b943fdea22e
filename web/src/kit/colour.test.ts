import { describe, expect, it } from 'vitest';
import { hexToHsv, hsvToHex, readHex } from './colour';
import { pixelColour } from './pixelColour';

describe('colours', () => {
  it.each([
    ['ABCDEF', '#abcdef'],
    ['#F0A45C', '#f0a45c'],
    ['abc', null],
    ['#abcdeg', null],
    ['abcdef0', null],
  ])('%s reads as %s', (text, colour) => {
    expect(readHex(text)).toBe(colour);
  });

  it.each(['#f0a45c', '#000000', '#ffffff', '#1597e5', '#7e4a9e', '#2fc2a8', '#ff0000'])('%s goes to HSV and back', (colour) => {
    expect(hsvToHex(hexToHsv(colour)!)).toBe(colour);
  });

  it('grey has no hue or saturation; pure red is hue 0 at full strength', () => {
    expect(hexToHsv('#808080')).toEqual({ h: 0, s: 0, v: 128 / 255 });
    expect(hexToHsv('#ff0000')).toEqual({ h: 0, s: 1, v: 1 });
    expect(hexToHsv('#00ff00')?.h).toBe(120);
  });

  it('a fully transparent pixel gives no colour', () => {
    expect(pixelColour([10, 20, 30, 0])).toBeNull();
    expect(pixelColour([10, 20, 30, 1])).toBe('#0a141e');
  });
});
