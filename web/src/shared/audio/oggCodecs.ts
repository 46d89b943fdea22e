// What an Ogg stream carries: Opus (RFC 7845) or Vorbis, with the samples of every audio packet.
import { readOggStream, startsWith, u16le, u32le, type Refusal } from './oggPages';

export const OPUS_RATE = 48_000;
const MAX_OPUS_SAMPLES = 5760;

/** Samples at 48 kHz of one Opus packet (RFC 6716, 3.1), or −1 when the packet is not valid. */
export function opusPacketSamples(packet: Uint8Array): number {
  if (packet.length === 0) return -1;
  const config = packet[0] >> 3;
  const frameSize =
    config < 12 ? [480, 960, 1920, 2880][config & 3] : config < 16 ? [480, 960][config & 1] : [120, 240, 480, 960][config & 3];
  const code = packet[0] & 3;
  let frames = code === 0 ? 1 : code < 3 ? 2 : 0;
  if (code === 3) {
    if (packet.length < 2 || (packet[1] & 0x3f) === 0) return -1;
    frames = packet[1] & 0x3f;
  }
  const samples = frames * frameSize;
  return samples > MAX_OPUS_SAMPLES ? -1 : samples;
}

export interface AudioStream {
  codec: 'opus' | 'vorbis';
  serial: number;
  rate: number;
  channels: number;
  preSkip: number;
  /** The header packets, in order. */
  headers: Uint8Array[];
  packets: Uint8Array[];
  samples: number[];
  granule: number;
}

function readOpus(packets: Uint8Array[]): Omit<AudioStream, 'serial' | 'granule'> | Refusal {
  const head = packets[0];
  if (head.length < 19 || head[8] >> 4 !== 0 || (head[9] !== 1 && head[9] !== 2)) return 'damaged';
  if (packets.length < 3 || !startsWith(packets[1], 'OpusTags')) return 'damaged';
  const audio = packets.slice(2);
  const samples = audio.map(opusPacketSamples);
  if (samples.includes(-1)) return 'damaged';
  return { codec: 'opus', rate: OPUS_RATE, channels: head[9], preSkip: u16le(head, 10), headers: packets.slice(0, 2), packets: audio, samples };
}

/** Bit `i` of a stream written least significant bit first. */
const bitAt = (b: Uint8Array, i: number) => (b[i >> 3] >> (i & 7)) & 1;
function bitsAt(b: Uint8Array, from: number, count: number): number {
  let value = 0;
  for (let i = 0; i < count; i += 1) value |= bitAt(b, from + i) << i;
  return value;
}

/**
 * The block flag of each mode, read backwards from the end of the setup header: the framing bit,
 * then mode entries of 41 bits (block flag, two zero 16-bit fields, mapping) back to the 6-bit count.
 */
function vorbisModes(setup: Uint8Array): number[] | null {
  let end = setup.length * 8 - 1;
  while (end >= 0 && !bitAt(setup, end)) end -= 1;
  if (end < 0) return null;
  let count = 0;
  for (let k = 1; k <= 64 && end - 41 * k - 6 >= 0; k += 1) {
    const start = end - 41 * k;
    if (bitsAt(setup, start + 33, 8) > 63 || bitsAt(setup, start + 1, 16) || bitsAt(setup, start + 17, 16)) break;
    if (bitsAt(setup, start - 6, 6) + 1 === k) count = k;
  }
  if (count === 0) return null;
  return Array.from({ length: count }, (_, i) => bitAt(setup, end - 41 * (count - i)));
}

function readVorbis(packets: Uint8Array[]): Omit<AudioStream, 'serial' | 'granule'> | Refusal {
  const id = packets[0];
  if (id.length < 30 || u32le(id, 7) !== 0 || !(id[29] & 1)) return 'damaged';
  const channels = id[11];
  const rate = u32le(id, 12);
  const short = 1 << (id[28] & 15);
  const long = 1 << (id[28] >> 4);
  if ((channels !== 1 && channels !== 2) || rate < 8000 || rate > 192_000 || short < 64 || short > long || long > 8192) return 'damaged';
  if (packets.length < 3 || packets[1][0] !== 3 || !startsWith(packets[1], 'vorbis', 1) || packets[2][0] !== 5 || !startsWith(packets[2], 'vorbis', 1))
    return 'damaged';
  const modes = vorbisModes(packets[2]);
  if (!modes) return 'damaged';
  const modeBits = Math.ceil(Math.log2(modes.length)) || 0;
  const audio = packets.slice(3);
  const samples: number[] = [];
  let previous = 0;
  for (const packet of audio) {
    if (packet.length === 0) {
      samples.push(0);
      continue;
    }
    if (packet[0] & 1) return 'damaged';
    const mode = bitsAt(packet, 1, modeBits);
    if (mode >= modes.length) return 'damaged';
    const block = modes[mode] ? long : short;
    samples.push(previous ? (previous + block) / 4 : 0);
    previous = block;
  }
  return { codec: 'vorbis', rate, channels, preSkip: 0, headers: packets.slice(0, 3), packets: audio, samples };
}

/** An Ogg Opus or Ogg Vorbis stream with the samples of every audio packet. */
export function readAudioStream(bytes: Uint8Array): AudioStream | Refusal {
  const stream = readOggStream(bytes);
  if (typeof stream === 'string') return stream;
  const first = stream.packets[0];
  const read = startsWith(first, 'OpusHead')
    ? readOpus(stream.packets)
    : first[0] === 1 && startsWith(first, 'vorbis', 1)
      ? readVorbis(stream.packets)
      : 'unsupported';
  if (typeof read === 'string') return read;
  return { ...read, serial: stream.serial, granule: stream.granule };
}

/** Seconds of an Ogg Opus stream by its final granule. */
export function oggOpusDuration(bytes: Uint8Array): number | undefined {
  const stream = readAudioStream(bytes);
  if (typeof stream === 'string' || stream.codec !== 'opus' || stream.granule <= stream.preSkip) return undefined;
  return (stream.granule - stream.preSkip) / OPUS_RATE;
}

export function oggOpusPackets(
  bytes: Uint8Array,
): { head: Uint8Array; channels: number; preSkip: number; packets: Uint8Array[]; samples: number[] } | undefined {
  const stream = readAudioStream(bytes);
  if (typeof stream === 'string' || stream.codec !== 'opus') return undefined;
  return { head: stream.headers[0], channels: stream.channels, preSkip: stream.preSkip, packets: stream.packets, samples: stream.samples };
}
