// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { gifSize } from './GifMessage';
import { lightboxGesture } from './lightboxGesture';
import { pictureFileName } from './Lightbox';
import { downloadHref, durationWords, sizeText, voiceBarCount, waveformPath } from './media-player';
import { singleImageWidth } from './MessageAttachments';

describe('attachment figures', () => {
  it.each([
    [0, '0 Б'],
    [-5, '0 Б'],
    [Number.NaN, '0 Б'],
    [1023, '1023 Б'],
    [1536, '2 КБ'],
    [5.5 * 1024 * 1024, '5.5 МБ'],
    [150 * 1024 * 1024, '150 МБ'],
    [3 * 1024 ** 3, '3.0 ГБ'],
  ])('%s bytes read "%s"', (bytes, text) => expect(sizeText(bytes)).toBe(text));

  it('durations in words leave zero parts out and show seconds when nothing else is', () => {
    expect(durationWords(0)).toBe('0 секунд');
    expect(durationWords(61)).toBe('1 минута 1 секунда');
    expect(durationWords(3600 + 120)).toBe('1 час 2 минуты');
    expect(durationWords(22)).toBe('22 секунды');
  });

  it('download links carry the name after "?" or "&"', () => {
    expect(downloadHref({ url: '/uploads/a.f.pdf', name: 'отчёт 1.pdf' })).toBe('/uploads/a.f.pdf?n=%D0%BE%D1%82%D1%87%D1%91%D1%82%201.pdf');
    expect(downloadHref({ url: '/uploads/a.f.pdf?e=9' })).toBe('/uploads/a.f.pdf?e=9&n=%D1%84%D0%B0%D0%B9%D0%BB');
  });

  it('voice bars grow with the length within 24..56 and are at least 1.5 high', () => {
    expect([voiceBarCount(0), voiceBarCount(10), voiceBarCount(100)]).toEqual([24, 28, 56]);
    const path = waveformPath(24, undefined);
    expect(path.match(/M/g)).toHaveLength(24);
    expect(path.startsWith('M1.25 15.25v1.50')).toBe(true);
    expect(waveformPath(24, btoa(String.fromCharCode(0, 255)))).toContain('M93.25 2.50v27.00');
  });

  it('a lone picture is at most 400 px wide and 320 px tall', () => {
    expect(singleImageWidth(200, 100)).toBe(200);
    expect(singleImageWidth(2000, 1000)).toBe(400);
    expect(singleImageWidth(1000, 2000)).toBe(160);
  });

  it('a GIF message is scaled down to fit 400 × 300, never up', () => {
    expect(gifSize(200, 100)).toEqual({ width: 200, height: 100 });
    expect(gifSize(800, 400)).toEqual({ width: 400, height: 200 });
    expect(gifSize(300, 600)).toEqual({ width: 150, height: 300 });
  });

  it('saved pictures without a name take the start of their address', () => {
    expect(pictureFileName({ url: '/m/0123456789abcdef.webp?e=1' })).toBe('quorin-01234567.webp');
    expect(pictureFileName({ url: 'https://x.test/pic' })).toBe('quorin-pic.jpg');
    expect(pictureFileName({ url: '/m/a.webp', name: 'кот.png' })).toBe('кот.png');
  });
});

describe('viewer gestures at scale 1', () => {
  it('a sideways swipe turns the picture from 48 px, not at 40 px, and not past the ends', () => {
    expect(lightboxGesture(null, -40, 0, 1, 3).release).toBeNull();
    expect(lightboxGesture(null, -48, 0, 1, 3).release).toBe('next');
    expect(lightboxGesture(null, 48, 0, 1, 3).release).toBe('previous');
    expect(lightboxGesture(null, -60, 40, 1, 3).release).toBeNull();
    const pastLast = lightboxGesture(null, -90, 0, 2, 3);
    expect(pastLast).toMatchObject({ release: null, x: -30 });
  });

  it('the axis is fixed after 10 px; down past 96 px closes', () => {
    expect(lightboxGesture(null, 3, 4, 0, 1).axis).toBeNull();
    expect(lightboxGesture(null, 2, 20, 0, 1)).toMatchObject({ axis: 'y', y: 20, release: null });
    expect(lightboxGesture('y', 80, 96, 0, 1)).toMatchObject({ x: 0, release: 'close' });
    expect(lightboxGesture('y', 0, -50, 0, 1).y).toBe(0);
  });
});
