import { describe, expect, it } from 'vitest';
import { encodeImageTransform, parseImageTransform } from '../../../shared/messages';
import { baseShades, extractColours, paletteOf } from './avatarPalette';
import { GUILD_BANNER_GUIDES } from './BannerGuides';
import { cropRect, fittedSize, frameSize, outputSize } from './cropGeometry';

const square = { whole: false, freeAspect: false, aspect: 1, outWidth: 512 };

describe('framing results', () => {
  it('an avatar framed at zoom 1 from 1000 × 500 gives 512 × 512 of {0.25, 0, 0.5, 1}', () => {
    const natural = { width: 1000, height: 500 };
    const frame = frameSize(1, 400, false, false);
    const fitted = fittedSize(natural, 0, frame, false);
    const rect = cropRect(natural, 0, frame, fitted, 1, { x: 0, y: 0 }, false);
    expect(rect).toEqual({ x: 0.25, y: 0, w: 0.5, h: 1 });
    expect(outputSize(natural, 0, rect, square)).toEqual({ width: 512, height: 512 });
  });

  it.each([
    ['a 3000 × 3000 whole picture at outWidth 900', { width: 3000, height: 3000 }, { ...square, whole: true, outWidth: 900 }, { width: 900, height: 900 }],
    ['a free 16:9 frame at outWidth 2048', { width: 4000, height: 3000 }, { ...square, freeAspect: true, aspect: 16 / 9, outWidth: 2048 }, { width: 2048, height: 1152 }],
    ['outWidth 4096 with aspect 1', { width: 5000, height: 5000 }, { ...square, outWidth: 4096 }, null],
  ])('%s', (_, natural, options, size) => {
    expect(outputSize(natural, 0, { x: 0, y: 0, w: 1, h: 1 }, options)).toEqual(size);
  });
});

describe('the image transform text', () => {
  it.each([
    ['w 0.2000004 after x 0.1 encodes as 200000', { x: 0.1, y: 0, w: 0.2000004, h: 1, turns: 0 }, 'v1,100000,0,200000,1000000,0'],
    ['a box beyond the picture', { x: 0.5, y: 0, w: 0.5000004, h: 1, turns: 0 }, 'v1,500000,0,500000,1000000,0'],
    ['turns 4', { x: 0, y: 0, w: 1, h: 1, turns: 4 }, null],
    ['a fractional turn', { x: 0, y: 0, w: 1, h: 1, turns: 1.5 }, null],
    ['a negative start', { x: -0.1, y: 0, w: 0.5, h: 1, turns: 0 }, null],
    ['an empty size', { x: 0, y: 0, w: 0, h: 1, turns: 0 }, null],
  ])('%s', (_, rect, text) => {
    expect(encodeImageTransform(rect)).toBe(text);
  });

  it('adjacent boxes meet without a gap, and the text parses back', () => {
    const left = encodeImageTransform({ x: 0, y: 0, w: 1 / 3, h: 1, turns: 0 });
    const right = encodeImageTransform({ x: 1 / 3, y: 0, w: 2 / 3, h: 1, turns: 0 });
    expect([left, right]).toEqual(['v1,0,0,333333,1000000,0', 'v1,333333,0,666667,1000000,0']);
    expect(parseImageTransform(right as string)).toEqual({ x: 0.333333, y: 0, w: 0.666667, h: 1, turns: 0 });
  });
});

const fill = (count: number, rgba: number[]) => Array.from({ length: count }, () => rgba).flat();

describe('the avatar palette', () => {
  it('a grey picture yields no extracted colours: the base colour and its four shades', () => {
    const extracted = extractColours(fill(1024, [128, 128, 128, 255]));
    expect(extracted).toEqual([]);
    expect(paletteOf(extracted, '#F0A45C')).toEqual(['#f0a45c', '#9c6b3c', '#f5bf8d', '#604225', '#f8d6b6']);
  });

  it('the commonest colours come first; near ones fold into one; transparent, dark and pale pixels are skipped', () => {
    const pixels = [
      ...fill(300, [220, 40, 40, 255]),
      ...fill(200, [40, 60, 220, 255]),
      ...fill(100, [225, 45, 50, 255]),
      ...fill(500, [20, 200, 40, 100]),
      ...fill(400, [10, 10, 10, 255]),
      ...fill(400, [250, 250, 250, 255]),
    ];
    expect(extractColours(pixels)).toEqual(['#dc2828', '#283cdc']);
    expect(paletteOf(['#dd2a2b', '#283cdc'], '#000000', 3)).toEqual(['#dd2a2b', '#283cdc', '#000000']);
  });

  it('an unreadable base adds nothing', () => {
    expect(baseShades('синий')).toEqual([]);
    expect(paletteOf([], 'синий')).toEqual([]);
  });
});

describe('banner guides', () => {
  it('the guild banner shades the name area and outlines the card’s middle', () => {
    const [name, card] = GUILD_BANNER_GUIDES;
    expect(name).toMatchObject({ kind: 'shade', from: 0, label: 'Название сервера' });
    expect(name.to).toBeCloseTo(0.3728, 4);
    expect(card.kind).toBe('frame');
    expect(card.to - card.from).toBeCloseTo(0.4 / (9 / 16), 9);
    expect(card.from + card.to).toBeCloseTo(1, 9);
  });
});
