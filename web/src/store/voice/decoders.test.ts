// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { decodableCodecs } from './decoders';

let asked: number;
const codecs = (...names: string[]) => ({ codecs: names.map((name) => ({ mimeType: `video/${name}` })) });

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  asked = 0;
  vi.stubGlobal('RTCRtpReceiver', { getCapabilities: () => ((asked += 1), codecs('VP8', 'H264', 'AV1X', 'rtx', 'VP9')) });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

it('names the known codecs the browser decodes, counting av1x as av1, and asks the browser once a week', () => {
  expect(decodableCodecs()).toEqual(['h264', 'vp8', 'vp9', 'av1']);
  vi.advanceTimersByTime(7 * 24 * 3600 * 1000);
  decodableCodecs();
  expect(asked).toBe(1);
  vi.advanceTimersByTime(1);
  decodableCodecs();
  expect(asked).toBe(2);
});

it('a kept list of the same browser within the week is used as it is', () => {
  vi.setSystemTime(1_800_000_000_000);
  localStorage.setItem('quoval:декодеры', JSON.stringify({ ua: navigator.userAgent, at: 1_800_000_000_000 - 1000, codecs: ['vp8'] }));
  expect([decodableCodecs(), asked]).toEqual([['vp8'], 0]);
});

it.each([
  ['another user agent', { ua: 'Old/1.0' }],
  ['a time in the future', { at: 1_800_000_060_000 }],
  ['an unknown codec', { codecs: ['mpeg2'] }],
])('a kept list with %s is asked again', (_, change) => {
  vi.setSystemTime(1_800_000_000_000);
  localStorage.setItem('quoval:декодеры', JSON.stringify({ ua: navigator.userAgent, at: 1_800_000_000_000 - 1000, codecs: ['vp8'], ...change }));
  expect(decodableCodecs()).toEqual(['h264', 'vp8', 'vp9', 'av1']);
  expect(asked).toBe(1);
});
