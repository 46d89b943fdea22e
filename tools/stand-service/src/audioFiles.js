// What kind of audio clip a file is, judged by its structure rather than by a few leading bytes: an
// Ogg file opens with a whole first page (its checksum right) carrying an Opus or Vorbis header; an
// MP3 with an optional ID3v2 tag, then two whole MPEG layer III frames in a row (one, when the file
// ends with it).

const OGG_CRC = Array.from({ length: 256 }, (_, n) => {
  let c = n << 24;
  for (let k = 0; k < 8; k += 1) c = c & 0x80000000 ? (c << 1) ^ 0x04c11db7 : c << 1;
  return c >>> 0;
});

function oggChecksum(page) {
  let c = 0;
  for (let i = 0; i < page.length; i += 1) c = ((c << 8) ^ OGG_CRC[((c >>> 24) ^ (i >= 22 && i < 26 ? 0 : page[i])) & 0xff]) >>> 0;
  return c;
}

function isOgg(bytes) {
  if (bytes.length < 27 || bytes.subarray(0, 4).toString('latin1') !== 'OggS' || bytes[4] !== 0 || (bytes[5] & 0x02) === 0) return false;
  const segments = bytes[26];
  const bodyAt = 27 + segments;
  if (bytes.length < bodyAt) return false;
  let bodyLength = 0;
  for (let i = 27; i < bodyAt; i += 1) bodyLength += bytes[i];
  const page = bytes.subarray(0, bodyAt + bodyLength);
  if (page.length < bodyAt + bodyLength || oggChecksum(page) !== bytes.readUInt32LE(22)) return false;
  const body = page.subarray(bodyAt).toString('latin1');
  return body.startsWith('OpusHead') || body.startsWith('\x01vorbis');
}

const BITRATES = { 1: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320], 2: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160] };
const SAMPLE_RATES = { 3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000] };

/** The length of the layer III frame whose header starts at `at`, or null when none starts there. */
function frameLength(bytes, at) {
  if (at + 4 > bytes.length || bytes[at] !== 0xff || (bytes[at + 1] & 0xe0) !== 0xe0) return null;
  const version = (bytes[at + 1] >> 3) & 3;
  const layer = (bytes[at + 1] >> 1) & 3;
  const bitrateIndex = bytes[at + 2] >> 4;
  const rateIndex = (bytes[at + 2] >> 2) & 3;
  if (version === 1 || layer !== 1 || bitrateIndex === 0 || bitrateIndex === 15 || rateIndex === 3) return null;
  const bitrate = BITRATES[version === 3 ? 1 : 2][bitrateIndex] * 1000;
  const rate = SAMPLE_RATES[version][rateIndex];
  const padding = (bytes[at + 2] >> 1) & 1;
  return Math.floor(((version === 3 ? 144 : 72) * bitrate) / rate) + padding;
}

function isMp3(bytes) {
  let at = 0;
  if (bytes.length >= 10 && bytes.subarray(0, 3).toString('latin1') === 'ID3') {
    if (bytes[3] < 2 || bytes[3] > 4 || bytes[4] === 0xff || [6, 7, 8, 9].some((i) => bytes[i] >= 0x80)) return false;
    const size = (bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9];
    at = 10 + size + (bytes[5] & 0x10 ? 10 : 0);
  }
  const first = frameLength(bytes, at);
  if (first === null || at + first > bytes.length) return false;
  return at + first === bytes.length || frameLength(bytes, at + first) !== null;
}

/** The kind of an audio clip, {extension, type}, or null when it is neither an Ogg nor an MP3 file. */
export function audioKind(bytes) {
  if (isOgg(bytes)) return { extension: 'ogg', type: 'audio/ogg' };
  if (isMp3(bytes)) return { extension: 'mp3', type: 'audio/mpeg' };
  return null;
}
