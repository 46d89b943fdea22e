// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { bufferedFraction } from './buffered';
import { displayTitle } from './MediaPlayer';
import { cornerOfPoint, NEXT_CORNER } from './miniWindowCorner';
import { forgetPosition, recalledPosition, rememberPosition } from './playbackMemory';
import { nextRate, rateText, storedVoiceRate } from './voiceRate';

describe('media deck pieces', () => {
  it('the mini window settles in the quadrant of its centre; the corner button walks br, bl, tl, tr', () => {
    expect(cornerOfPoint(100, 100, 1280, 800)).toBe('tl');
    expect(cornerOfPoint(1000, 700, 1280, 800)).toBe('br');
    expect(NEXT_CORNER.br).toBe('bl');
    expect(NEXT_CORNER.tr).toBe('br');
  });

  it('voice rates are kept on the device, other media cycle through 0.5 without keeping it', () => {
    localStorage.setItem('quorin_voice_rate', '3');
    expect(storedVoiceRate()).toBe(1);
    expect(nextRate(1, true)).toBe(1.5);
    expect(storedVoiceRate()).toBe(1.5);
    expect(nextRate(2, false)).toBe(0.5);
    expect(storedVoiceRate()).toBe(1.5);
    expect(rateText(1.5)).toBe('1,5×');
  });

  it('positions are remembered for the 64 latest items', () => {
    for (let i = 0; i < 65; i += 1) rememberPosition(`k${i}`, i, false);
    expect(recalledPosition('k0')).toBeNull();
    expect(recalledPosition('k64')).toEqual({ at: 64, playing: false });
    forgetPosition('k64');
    expect(recalledPosition('k64')).toBeNull();
  });

  it('titles drop a media extension; voice notes are named by their kind', () => {
    const hex = 'ab'.repeat(16);
    expect(displayTitle({ url: `/uploads/${hex}.f.mp3`, name: 'песня.mp3' }, 'audio')).toBe('песня');
    expect(displayTitle({ url: `/uploads/${hex}.f.ogg`, voice: true }, 'audio')).toBe('Голосовое сообщение');
    expect(displayTitle({ url: `/uploads/${hex}.f.mp4` }, 'video')).toBe('Видео');
  });

  it.each([
    [[[0, 30]], 10, 0.5],
    [[[0, 5], [20, 40]], 10, 5 / 60],
    [[[0, 5], [10.4, 40]], 10, 40 / 60],
    [[[0, 90]], 10, 1],
  ])('buffered %j at %d s of a minute reads %d', (spans, position, fraction) => {
    const ranges = { length: spans.length, start: (i: number) => spans[i][0], end: (i: number) => spans[i][1] };
    expect(bufferedFraction(ranges, position, 60)).toBeCloseTo(fraction, 9);
  });
});
