// MPEG audio Layer III: frames found by walking their headers from the first, with the encoder
// delay and padding of an information frame.
import { INPUT_LIMIT, startsWith, type Refusal } from './oggPages';

export interface Mp3Stream {
  rate: number;
  channels: number;
  samplesPerFrame: number;
  /** Offsets and lengths of the audio frames. */
  frames: { at: number; length: number }[];
  delay: number;
  padding: number;
}

const BITRATES_1 = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320];
const BITRATES_2 = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160];
const RATES: Record<number, number[]> = { 3: [44_100, 48_000, 32_000], 2: [22_050, 24_000, 16_000], 0: [11_025, 12_000, 8_000] };

interface Header {
  version: number;
  rate: number;
  channels: number;
  length: number;
}

/** A Layer III frame header at `at`; 'unsupported' for another layer or a free bit rate. */
function headerAt(b: Uint8Array, at: number): Header | 'unsupported' | null {
  if (at + 4 > b.length || b[at] !== 0xff || (b[at + 1] & 0xe0) !== 0xe0) return null;
  const version = (b[at + 1] >> 3) & 3;
  const layer = (b[at + 1] >> 1) & 3;
  const bitrateIndex = b[at + 2] >> 4;
  const rateIndex = (b[at + 2] >> 2) & 3;
  if (version === 1 || layer === 0 || bitrateIndex === 15 || rateIndex === 3) return null;
  if (layer !== 1 || bitrateIndex === 0) return 'unsupported';
  const rate = RATES[version][rateIndex];
  const bitrate = (version === 3 ? BITRATES_1 : BITRATES_2)[bitrateIndex];
  const length = Math.floor(((version === 3 ? 144 : 72) * bitrate * 1000) / rate) + ((b[at + 2] >> 1) & 1);
  return { version, rate, channels: b[at + 3] >> 6 === 3 ? 1 : 2, length };
}

function skipTags(b: Uint8Array): number {
  let at = 0;
  for (let tags = 0; tags < 8 && startsWith(b, 'ID3', at) && at + 10 <= b.length; tags += 1) {
    const size = ((b[at + 6] & 0x7f) << 21) | ((b[at + 7] & 0x7f) << 14) | ((b[at + 8] & 0x7f) << 7) | (b[at + 9] & 0x7f);
    at += 10 + size + (b[at + 5] & 0x10 ? 10 : 0);
  }
  while (at < b.length && b[at] === 0) at += 1;
  return at;
}

/** Delay and padding when the frame is an information frame; null for an audio frame. */
function informationFrame(b: Uint8Array, at: number, header: Header): { delay: number; padding: number } | null {
  if (startsWith(b, 'VBRI', at + 36)) return { delay: 0, padding: 0 };
  const side = header.version === 3 ? (header.channels === 1 ? 17 : 32) : header.channels === 1 ? 9 : 17;
  const tag = at + 4 + side;
  if (!startsWith(b, 'Xing', tag) && !startsWith(b, 'Info', tag)) return null;
  const flags = ((b[tag + 4] << 24) | (b[tag + 5] << 16) | (b[tag + 6] << 8) | b[tag + 7]) >>> 0;
  let lame = tag + 8;
  if (flags & 1) lame += 4;
  if (flags & 2) lame += 4;
  if (flags & 4) lame += 100;
  if (flags & 8) lame += 4;
  if (!startsWith(b, 'LAME', lame) || lame + 24 > b.length) return { delay: 0, padding: 0 };
  return { delay: (b[lame + 21] << 4) | (b[lame + 22] >> 4), padding: ((b[lame + 22] & 0x0f) << 8) | b[lame + 23] };
}

const isEndTag = (b: Uint8Array, at: number) =>
  b.length - at < 4 || (at === b.length - 128 && startsWith(b, 'TAG', at)) || startsWith(b, 'APETAGEX', at) || startsWith(b, 'LYRICSBEGIN', at);

export function readMp3(b: Uint8Array): Mp3Stream | Refusal {
  if (b.length === 0) return 'empty';
  if (b.length > INPUT_LIMIT) return 'unsupported';
  let at = skipTags(b);
  const first = headerAt(b, at);
  if (first === 'unsupported') return 'unsupported';
  if (!first) return 'not-audio';
  const stream: Mp3Stream = { rate: first.rate, channels: first.channels, samplesPerFrame: first.version === 3 ? 1152 : 576, frames: [], delay: 0, padding: 0 };
  const info = at + first.length <= b.length ? informationFrame(b, at, first) : null;
  if (info) {
    stream.delay = info.delay;
    stream.padding = info.padding;
    at += first.length;
  }
  while (at < b.length) {
    const header = headerAt(b, at);
    if (header === 'unsupported') return 'unsupported';
    if (!header) {
      if (isEndTag(b, at)) break;
      return 'damaged';
    }
    if (header.version !== first.version || header.rate !== first.rate) return 'damaged';
    if (at + header.length > b.length) break;
    stream.frames.push({ at, length: header.length });
    at += header.length;
  }
  return stream;
}

export const mp3Samples = (stream: Mp3Stream) => Math.max(0, stream.frames.length * stream.samplesPerFrame - stream.delay - stream.padding);
