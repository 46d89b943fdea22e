// Sounds built byte by byte for tests: Ogg Opus, MP3 with a LAME information frame, and a WebM
// laid out as Chromium's recorder writes it (undetermined segment and cluster sizes, one Opus
// packet per SimpleBlock).
import { element, idBytes, text, uint } from './ebml';
import { writeOggStream } from './oggPages';
import { concat } from '../concatBytes';

/** A 20 ms CELT packet at 48 kHz (configuration 31, one frame). */
export const opusPacket = (filler = 0) => Uint8Array.of(0xf8, filler, filler);

export function opusHead(preSkip = 312, channels = 1): Uint8Array {
  const head = new Uint8Array(19);
  head.set([...'OpusHead'].map((c) => c.charCodeAt(0)));
  head[8] = 1;
  head[9] = channels;
  new DataView(head.buffer).setUint16(10, preSkip, true);
  new DataView(head.buffer).setUint32(12, 48_000, true);
  return head;
}

export function opusOgg(packets: number, { serial = 0x1234, preSkip = 312 } = {}): Uint8Array {
  const tags = new Uint8Array(16);
  tags.set([...'OpusTags'].map((c) => c.charCodeAt(0)));
  const audio = Array.from({ length: packets }, (_, i) => opusPacket(i & 0xff));
  return writeOggStream(serial, [opusHead(preSkip), tags], audio, audio.map(() => 960))!;
}

/** MPEG-1 Layer III frames of 128 kbit/s at 44.1 kHz, the first an information frame with LAME delay and padding. */
export function mp3(frames: number, { delay = 576, padding = 1200, tail = new Uint8Array(0) } = {}): Uint8Array {
  const frame = () => {
    const bytes = new Uint8Array(417);
    bytes.set([0xff, 0xfb, 0x90, 0x00]);
    return bytes;
  };
  const info = frame();
  info.set([...'Info'].map((c) => c.charCodeAt(0)), 36);
  const lame = 36 + 8;
  info.set([...'LAME'].map((c) => c.charCodeAt(0)), lame);
  info[lame + 21] = delay >> 4;
  info[lame + 22] = ((delay & 0x0f) << 4) | (padding >> 8);
  info[lame + 23] = padding & 0xff;
  return concat([info, ...Array.from({ length: frames }, frame), tail]);
}

const unknownSize = (id: number, ...children: Uint8Array[]) => concat([Uint8Array.from([...idBytes(id), 0x01, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff]), ...children]);

export interface RecordingOptions {
  codec?: string;
  tracks?: number;
  packets?: number;
}

export function chromiumWebm({ codec = 'A_OPUS', tracks = 1, packets = 250 }: RecordingOptions = {}): Uint8Array {
  const entry = (number: number) =>
    element(0xae, uint(0xd7, number), uint(0x73c5, number), uint(0x83, 2), text(0x86, codec), element(0x63a2, opusHead()), element(0xe1, uint(0x9f, 1)));
  const header = element(0x1a45dfa3, uint(0x4286, 1), uint(0x42f7, 1), uint(0x42f2, 4), uint(0x42f3, 8), text(0x4282, 'webm'), uint(0x4287, 4), uint(0x4285, 2));
  const info = element(0x1549a966, uint(0x2ad7b1, 1_000_000), text(0x4d80, 'Chrome'), text(0x5741, 'Chrome'));
  const clusters: Uint8Array[] = [];
  for (let first = 0; first < packets; first += 100) {
    const blocks: Uint8Array[] = [];
    for (let i = first; i < Math.min(packets, first + 100); i += 1) {
      const relative = (i - first) * 20;
      for (let track = 1; track <= tracks; track += 1)
        blocks.push(element(0xa3, concat([Uint8Array.of(0x80 | track, relative >> 8, relative & 0xff, 0x80), opusPacket(i & 0xff)])));
    }
    clusters.push(unknownSize(0x1f43b675, uint(0xe7, first * 20), ...blocks));
  }
  const trackList = element(0x1654ae6b, ...Array.from({ length: tracks }, (_, i) => entry(i + 1)));
  return concat([header, unknownSize(0x18538067, info, trackList, ...clusters)]);
}

/** Ogg Vorbis headers with two modes (short and long blocks) and audio packets choosing them in turn. */
export function vorbisOgg(modes: number[]): Uint8Array {
  const word = (t: number) => Uint8Array.from([t, ...[...'vorbis'].map((c) => c.charCodeAt(0))]);
  const id = new Uint8Array(30);
  id.set(word(1));
  id[11] = 2;
  new DataView(id.buffer).setUint32(12, 44_100, true);
  id[28] = (11 << 4) | 8;
  id[29] = 1;
  const comment = concat([word(3), new Uint8Array(8), Uint8Array.of(1)]);
  // Count − 1 in six bits, entries of 41 bits (block flag, 32 zero bits, mapping 0), the framing bit.
  const bits = [1, 0, 0, 0, 0, 0];
  for (const flag of [0, 1]) bits.push(flag, ...new Array<number>(40).fill(0));
  bits.push(1);
  const tail = new Uint8Array(Math.ceil(bits.length / 8));
  bits.forEach((bit, i) => (tail[i >> 3] |= bit << (i & 7)));
  const setup = concat([word(5), new Uint8Array(16), tail]);
  const audio = modes.map((mode) => Uint8Array.of(mode << 1));
  return writeOggStream(0x77, [id, comment, setup], audio, audio.map(() => 0))!;
}
