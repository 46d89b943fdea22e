// Probing and trimming sounds on the page: Ogg Opus, Ogg Vorbis and MP3, all in memory, never
// throwing on bad input.
import { readAudioStream } from './oggCodecs';
import { mp3Samples, readMp3 } from './mp3Frames';
import { startsWith, writeOggStream, type Refusal } from './oggPages';
import { concat } from '../concatBytes';

export { oggOpusDuration, oggOpusPackets, opusPacketSamples } from './oggCodecs';
export { oggPageCrc } from './oggPages';

export interface SoundProbe {
  codec: 'opus' | 'vorbis' | 'mp3';
  mime: 'audio/ogg' | 'audio/mpeg';
  durationMs: number;
  sampleRate: number;
  channels: number;
}
export type ProbeResult = { ok: true; probe: SoundProbe } | { ok: false; why: Refusal };
export interface Slice {
  bytes: Uint8Array;
  leadMs: number;
  durationMs: number;
}

const OPUS_PRE_ROLL = 3840;

export function probeSound(bytes: Uint8Array): ProbeResult {
  if (startsWith(bytes, 'OggS')) {
    const stream = readAudioStream(bytes);
    if (typeof stream === 'string') return { ok: false, why: stream };
    const total = stream.samples.reduce((sum, n) => sum + n, 0);
    if (total <= stream.preSkip) return { ok: false, why: 'damaged' };
    const durationMs = Math.floor(((total - stream.preSkip) * 1000) / stream.rate);
    return { ok: true, probe: { codec: stream.codec, mime: 'audio/ogg', durationMs, sampleRate: stream.rate, channels: stream.channels } };
  }
  const mp3 = readMp3(bytes);
  if (typeof mp3 === 'string') return { ok: false, why: mp3 };
  const durationMs = Math.floor((mp3Samples(mp3) * 1000) / mp3.rate);
  return { ok: true, probe: { codec: 'mp3', mime: 'audio/mpeg', durationMs, sampleRate: mp3.rate, channels: mp3.channels } };
}

const validRange = (startMs: number, endMs: number) => Number.isFinite(startMs) && Number.isFinite(endMs) && startMs >= 0 && startMs < endMs;

export function sliceMp3(bytes: Uint8Array, startMs: number, endMs: number): Slice | undefined {
  if (!validRange(startMs, endMs)) return undefined;
  const stream = readMp3(bytes);
  if (typeof stream === 'string' || stream.frames.length === 0) return undefined;
  const per = stream.samplesPerFrame;
  const start = Math.floor((startMs * stream.rate) / 1000) + stream.delay;
  const end = Math.ceil((endMs * stream.rate) / 1000) + stream.delay;
  const holding = Math.floor(start / per);
  if (holding >= stream.frames.length) return undefined;
  const first = Math.max(0, holding - 1);
  const last = Math.min(stream.frames.length - 1, Math.floor((end - 1) / per));
  const frames = stream.frames.slice(first, last + 1);
  return {
    bytes: concat(frames.map(({ at, length }) => bytes.subarray(at, at + length))),
    leadMs: Math.floor(((start - first * per) * 1000) / stream.rate),
    durationMs: Math.floor((frames.length * per * 1000) / stream.rate),
  };
}

function emptyComments(codec: 'opus' | 'vorbis'): Uint8Array {
  const text = codec === 'opus' ? 'OpusTags' : '\x03vorbis';
  const bytes = new Uint8Array(text.length + 8 + (codec === 'vorbis' ? 1 : 0));
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  if (codec === 'vorbis') bytes[bytes.length - 1] = 1;
  return bytes;
}

export function sliceOgg(bytes: Uint8Array, startMs: number, endMs: number): Slice | undefined {
  if (!validRange(startMs, endMs)) return undefined;
  const stream = readAudioStream(bytes);
  if (typeof stream === 'string' || stream.packets.length === 0) return undefined;
  const { rate, preSkip, samples } = stream;
  const starts = [0];
  for (const n of samples) starts.push(starts[starts.length - 1] + n);
  const s = Math.floor((startMs * rate) / 1000) + preSkip;
  const e = Math.ceil((endMs * rate) / 1000) + preSkip;
  let first = 0;
  if (stream.codec === 'opus') {
    const back = s - Math.max(OPUS_PRE_ROLL, preSkip);
    for (let i = 0; i < samples.length; i += 1) if (starts[i] <= back) first = i;
  } else {
    for (let l = 0; l + 2 < starts.length; l += 1) if (starts[l + 2] <= s) first = l;
  }
  let last = first;
  while (last + 1 < samples.length && starts[last + 1] < e) last += 1;
  const kept = samples.slice(first, last + 1);
  if (stream.codec === 'vorbis') kept[0] = 0;
  const total = kept.reduce((sum, n) => sum + n, 0);
  const durationMs = Math.floor(((total - preSkip) * 1000) / rate);
  if (durationMs <= 0) return undefined;
  const headers = stream.codec === 'opus' ? [stream.headers[0], emptyComments('opus')] : [stream.headers[0], emptyComments('vorbis'), stream.headers[2]];
  const written = writeOggStream(stream.serial, headers, stream.packets.slice(first, last + 1), kept);
  if (!written) return undefined;
  return { bytes: written, leadMs: Math.floor((Math.max(0, s - starts[first] - preSkip) * 1000) / rate), durationMs };
}

