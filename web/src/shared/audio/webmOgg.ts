// Recordings between the browser's WebM and the Ogg Opus that voice notes are stored in.
import { element, float, text, uint } from './ebml';
import { OPUS_RATE, opusPacketSamples, readAudioStream } from './oggCodecs';
import { PACKET_LIMIT, startsWith, writeOggStream } from './oggPages';
import { concat } from '../concatBytes';

const WEBM_LIMIT = 16 * 1024 * 1024;
/** The longest voice note (1200 s) and two seconds more, in samples. */
const SAMPLE_LIMIT = (1200 + 2) * OPUS_RATE;
const SERIAL = 0x56555241; // "VURA"
const CLUSTER_MS = 5000;

const ID = {
  ebml: 0x1a45dfa3, segment: 0x18538067, tracks: 0x1654ae6b, trackEntry: 0xae, trackNumber: 0xd7, trackType: 0x83,
  codecId: 0x86, codecPrivate: 0x63a2, codecDelay: 0x56aa, audio: 0xe1, channels: 0x9f, cluster: 0x1f43b675,
  simpleBlock: 0xa3, blockGroup: 0xa0, block: 0xa1, info: 0x1549a966, seekHead: 0x114d9b74, cues: 0x1c53bb6b,
  tags: 0x1254c367, chapters: 0x1043a770, attachments: 0x1941a469, timecode: 0xe7, cuePoint: 0xbb, cueTime: 0xb3,
  cueTrackPositions: 0xb7, cueTrack: 0xf7, cueClusterPosition: 0xf1, ebmlVersion: 0x4286, ebmlReadVersion: 0x42f7,
  ebmlMaxIdLength: 0x42f2, ebmlMaxSizeLength: 0x42f3, docType: 0x4282, docTypeVersion: 0x4287, docTypeReadVersion: 0x4285,
  timecodeScale: 0x2ad7b1, muxingApp: 0x4d80, writingApp: 0x5741, duration: 0x4489, trackUid: 0x73c5, seekPreRoll: 0x56bb,
  samplingFrequency: 0xb5,
} as const;
const TOP_LEVEL = new Set<number>([ID.cluster, ID.tracks, ID.info, ID.seekHead, ID.cues, ID.tags, ID.chapters, ID.attachments]);

interface Element {
  id: number;
  /** Where the data starts and ends (the end of the data for an undetermined size). */
  start: number;
  end: number;
  unknownSize: boolean;
}

function elementAt(b: Uint8Array, at: number, limit: number): Element | null {
  if (at >= limit) return null;
  const idLength = Math.clz32(b[at]) - 23;
  if (idLength < 1 || idLength > 4 || at + idLength > limit) return null;
  let id = 0;
  for (let i = 0; i < idLength; i += 1) id = id * 256 + b[at + i];
  const sizeAt = at + idLength;
  if (sizeAt >= limit) return null;
  const sizeLength = Math.clz32(b[sizeAt]) - 23;
  if (sizeLength < 1 || sizeLength > 8 || sizeAt + sizeLength > limit) return null;
  let size = b[sizeAt] & (0xff >> sizeLength);
  let allOnes = size === 0xff >> sizeLength;
  for (let i = 1; i < sizeLength; i += 1) {
    size = size * 256 + b[sizeAt + i];
    allOnes &&= b[sizeAt + i] === 0xff;
  }
  const start = sizeAt + sizeLength;
  if (allOnes) return { id, start, end: limit, unknownSize: true };
  if (start + size > limit) return null;
  return { id, start, end: start + size, unknownSize: false };
}

const unsigned = (b: Uint8Array, e: Element) => {
  let value = 0;
  for (let i = e.start; i < e.end; i += 1) value = value * 256 + b[i];
  return value;
};

interface Track {
  number: number;
  type: number;
  codec: string;
  codecPrivate: Uint8Array | null;
  codecDelay: number;
  channels: number;
}

function readTrack(b: Uint8Array, entry: Element): Track {
  const track: Track = { number: 0, type: 0, codec: '', codecPrivate: null, codecDelay: 0, channels: 1 };
  for (let at = entry.start, e = elementAt(b, at, entry.end); e; at = e.end, e = elementAt(b, at, entry.end)) {
    if (e.id === ID.trackNumber) track.number = unsigned(b, e);
    else if (e.id === ID.trackType) track.type = unsigned(b, e);
    else if (e.id === ID.codecId) track.codec = String.fromCharCode(...b.subarray(e.start, e.end));
    else if (e.id === ID.codecPrivate) track.codecPrivate = b.subarray(e.start, e.end);
    else if (e.id === ID.codecDelay) track.codecDelay = unsigned(b, e);
    else if (e.id === ID.audio) {
      for (let a = e.start, c = elementAt(b, a, e.end); c; a = c.end, c = elementAt(b, a, e.end)) if (c.id === ID.channels) track.channels = unsigned(b, c);
    }
  }
  return track;
}

/** The track number and the packet of a block; null when it uses lacing. */
function blockOf(b: Uint8Array, e: Element): { track: number; packet: Uint8Array } | null {
  const first = b[e.start];
  const length = Math.clz32(first) - 23;
  if (length < 1 || length > 8 || e.start + length + 3 > e.end) return null;
  let track = first & (0xff >> length);
  for (let i = 1; i < length; i += 1) track = track * 256 + b[e.start + i];
  const flags = b[e.start + length + 2];
  if (flags & 0x06) return null;
  return { track, packet: b.subarray(e.start + length + 3, e.end) };
}

function opusHead(channels: number, preSkip: number): Uint8Array {
  const head = new Uint8Array(19);
  head.set([...'OpusHead'].map((c) => c.charCodeAt(0)));
  const view = new DataView(head.buffer);
  head[8] = 1;
  head[9] = channels;
  view.setUint16(10, preSkip, true);
  view.setUint32(12, OPUS_RATE, true);
  return head;
}

const opusTags = () => {
  const tags = new Uint8Array(16);
  tags.set([...'OpusTags'].map((c) => c.charCodeAt(0)));
  return tags;
};

export function webmToOgg(bytes: Uint8Array): { bytes: Uint8Array; durationMs: number } | undefined {
  if (bytes.length > WEBM_LIMIT) return undefined;
  const header = elementAt(bytes, 0, bytes.length);
  if (!header || header.id !== ID.ebml || header.unknownSize) return undefined;
  const segment = elementAt(bytes, header.end, bytes.length);
  if (!segment || segment.id !== ID.segment) return undefined;
  const tracks: Track[] = [];
  const blocks: { track: number; packet: Uint8Array }[] = [];
  const takeBlocks = (cluster: Element) => {
    for (let at = cluster.start; at < cluster.end; ) {
      const e = elementAt(bytes, at, cluster.end);
      if (!e || (cluster.unknownSize && TOP_LEVEL.has(e.id))) return at;
      const block = e.id === ID.simpleBlock ? blockOf(bytes, e) : null;
      if (block) blocks.push(block);
      if (e.id === ID.blockGroup) {
        for (let g = e.start, c = elementAt(bytes, g, e.end); c; g = c.end, c = elementAt(bytes, g, e.end)) {
          const inner = c.id === ID.block ? blockOf(bytes, c) : null;
          if (inner) blocks.push(inner);
        }
      }
      if ((e.id === ID.simpleBlock || e.id === ID.block) && !block) return null;
      if (blocks.length > PACKET_LIMIT) return null;
      at = e.end;
    }
    return cluster.end;
  };
  for (let at = segment.start; at < segment.end; ) {
    const e = elementAt(bytes, at, segment.end);
    if (!e) break;
    if (e.id === ID.tracks) {
      for (let t = e.start, c = elementAt(bytes, t, e.end); c; t = c.end, c = elementAt(bytes, t, e.end)) if (c.id === ID.trackEntry) tracks.push(readTrack(bytes, c));
      at = e.end;
    } else if (e.id === ID.cluster) {
      const next = takeBlocks(e);
      if (next === null) return undefined;
      at = next;
    } else {
      if (e.unknownSize) return undefined;
      at = e.end;
    }
  }
  const audio = tracks.filter((track) => track.type === 2);
  if (audio.length !== 1 || audio[0].codec !== 'A_OPUS') return undefined;
  const track = audio[0];
  const packets = blocks.filter((block) => block.track === track.number).map((block) => block.packet);
  const channels = track.channels === 2 ? 2 : 1;
  const head =
    track.codecPrivate && track.codecPrivate.length >= 19 && startsWith(track.codecPrivate, 'OpusHead')
      ? track.codecPrivate
      : opusHead(channels, Math.round((track.codecDelay * OPUS_RATE) / 1e9) || 312);
  const preSkip = head[10] | (head[11] << 8);
  const samples = packets.map(opusPacketSamples);
  if (samples.includes(-1)) return undefined;
  const total = samples.reduce((sum, n) => sum + n, 0);
  if (total - preSkip <= 0 || total - preSkip > SAMPLE_LIMIT) return undefined;
  const written = writeOggStream(SERIAL, [head, opusTags()], packets, samples);
  if (!written || written.length > WEBM_LIMIT) return undefined;
  return { bytes: written, durationMs: Math.floor((total - preSkip) / 48) };
}

export function oggToWebm(bytes: Uint8Array): { bytes: Uint8Array; durationMs: number } | undefined {
  try {
    const stream = readAudioStream(bytes);
    if (typeof stream === 'string' || stream.codec !== 'opus') return undefined;
    const total = stream.samples.reduce((sum, n) => sum + n, 0);
    if (total - stream.preSkip <= 0 || total - stream.preSkip > SAMPLE_LIMIT) return undefined;
    const durationMs = Math.floor((total - stream.preSkip) / 48);
    const clusters: { timeMs: number; blocks: Uint8Array[] }[] = [];
    let before = 0;
    stream.packets.forEach((packet, i) => {
      const time = Math.round(before / 48);
      before += stream.samples[i];
      let cluster = clusters[clusters.length - 1];
      if (!cluster || time - cluster.timeMs >= CLUSTER_MS) clusters.push((cluster = { timeMs: time, blocks: [] }));
      const relative = time - cluster.timeMs;
      cluster.blocks.push(concat([Uint8Array.of(0x81, (relative >> 8) & 0xff, relative & 0xff, 0x80), packet]));
    });
    const clusterElements = clusters.map((c) => element(ID.cluster, uint(ID.timecode, c.timeMs), ...c.blocks.map((b) => element(ID.simpleBlock, b))));
    const info = element(
      ID.info,
      uint(ID.timecodeScale, 1_000_000),
      text(ID.muxingApp, 'quorin'),
      text(ID.writingApp, 'quorin'),
      float(ID.duration, durationMs),
    );
    const tracks = element(
      ID.tracks,
      element(
        ID.trackEntry,
        uint(ID.trackNumber, 1),
        uint(ID.trackUid, 1),
        uint(ID.trackType, 2),
        text(ID.codecId, 'A_OPUS'),
        element(ID.codecPrivate, stream.headers[0]),
        uint(ID.codecDelay, Math.round((stream.preSkip * 1e9) / OPUS_RATE)),
        uint(ID.seekPreRoll, 80_000_000),
        element(ID.audio, float(ID.samplingFrequency, OPUS_RATE), uint(ID.channels, stream.channels)),
      ),
    );
    // Cue positions are fixed-width, so the cues' own size is known before the offsets are.
    const cuesFor = (positions: number[]) =>
      element(
        ID.cues,
        ...clusters.map((c, i) =>
          element(ID.cuePoint, uint(ID.cueTime, c.timeMs, 4), element(ID.cueTrackPositions, uint(ID.cueTrack, 1), uint(ID.cueClusterPosition, positions[i], 4))),
        ),
      );
    const leading = info.length + tracks.length + cuesFor(clusters.map(() => 0)).length;
    const positions: number[] = [];
    let offset = leading;
    for (const c of clusterElements) {
      positions.push(offset);
      offset += c.length;
    }
    if (offset >= 2 ** 32) return undefined;
    const header = element(
      ID.ebml,
      uint(ID.ebmlVersion, 1),
      uint(ID.ebmlReadVersion, 1),
      uint(ID.ebmlMaxIdLength, 4),
      uint(ID.ebmlMaxSizeLength, 8),
      text(ID.docType, 'webm'),
      uint(ID.docTypeVersion, 4),
      uint(ID.docTypeReadVersion, 2),
    );
    const webm = concat([header, element(ID.segment, info, tracks, cuesFor(positions), ...clusterElements)]);
    return webm.length > WEBM_LIMIT ? undefined : { bytes: webm, durationMs };
  } catch {
    return undefined;
  }
}
