// Ogg pages (RFC 3533): the checksum, reading one logical stream into packets, and writing packets
// back into pages.
import { concat } from '../concatBytes';

export const INPUT_LIMIT = 64 * 1024 * 1024;
const PAGE_LIMIT = 20_000;
export const PACKET_LIMIT = 200_000;
const CONTINUED = 1;
const BEGINNING = 2;
const END = 4;

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let i = 0; i < 256; i += 1) {
    let r = i << 24;
    for (let bit = 0; bit < 8; bit += 1) r = r & 0x80000000 ? (r << 1) ^ 0x04c11db7 : r << 1;
    table[i] = r >>> 0;
  }
  return table;
})();

/** The Ogg checksum of a whole page, its CRC field counted as zero. */
export function oggPageCrc(page: Uint8Array): number {
  let crc = 0;
  for (let i = 0; i < page.length; i += 1) {
    const byte = i >= 22 && i < 26 ? 0 : page[i];
    crc = ((crc << 8) ^ CRC_TABLE[((crc >>> 24) ^ byte) & 0xff]) >>> 0;
  }
  return crc;
}

export const u32le = (b: Uint8Array, at: number) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;
export const u16le = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);
export const startsWith = (b: Uint8Array, text: string, at = 0) =>
  b.length >= at + text.length && [...text].every((c, i) => b[at + i] === c.charCodeAt(0));

export type Refusal = 'empty' | 'unsupported' | 'not-audio' | 'damaged';

export interface OggStream {
  serial: number;
  packets: Uint8Array[];
  /** The granule position of the last page. */
  granule: number;
}

/** One logical stream, checked page by page. */
export function readOggStream(bytes: Uint8Array): OggStream | Refusal {
  if (bytes.length === 0) return 'empty';
  if (bytes.length > INPUT_LIMIT) return 'unsupported';
  const packets: Uint8Array[] = [];
  let pending: Uint8Array[] = [];
  let serial = 0;
  let sequence = 0;
  let granule = 0;
  let ended = false;
  let at = 0;
  for (let page = 0; at < bytes.length; page += 1) {
    if (ended) return 'damaged';
    if (page >= PAGE_LIMIT) return 'unsupported';
    if (at + 27 > bytes.length || !startsWith(bytes, 'OggS', at) || bytes[at + 4] !== 0) return 'damaged';
    const type = bytes[at + 5];
    if (type & ~7) return 'damaged';
    const segments = bytes[at + 26];
    if (at + 27 + segments > bytes.length) return 'damaged';
    const lacing = bytes.subarray(at + 27, at + 27 + segments);
    const payloadSize = lacing.reduce((sum, value) => sum + value, 0);
    const end = at + 27 + segments + payloadSize;
    if (end > bytes.length) return 'damaged';
    const whole = bytes.subarray(at, end);
    if (oggPageCrc(whole) !== u32le(whole, 22)) return 'damaged';
    const pageSerial = u32le(whole, 14);
    if (page === 0) {
      if (!(type & BEGINNING)) return 'damaged';
      serial = pageSerial;
    } else {
      if (pageSerial !== serial) return 'unsupported';
      if (type & BEGINNING) return 'damaged';
    }
    if (page > 0 && u32le(whole, 18) !== (sequence + 1) >>> 0) return 'damaged';
    sequence = u32le(whole, 18);
    if (Boolean(type & CONTINUED) !== pending.length > 0) return 'damaged';
    granule = u32le(whole, 6) + u32le(whole, 10) * 2 ** 32;
    let offset = at + 27 + segments;
    for (const value of lacing) {
      pending.push(bytes.subarray(offset, offset + value));
      offset += value;
      if (value < 255) {
        packets.push(concat(pending));
        pending = [];
        if (packets.length > PACKET_LIMIT) return 'unsupported';
      }
    }
    ended = Boolean(type & END);
    at = end;
  }
  if (pending.length > 0 || packets.length === 0) return 'damaged';
  return { serial, packets, granule };
}

function writePage(type: number, granule: number, serial: number, sequence: number, packets: readonly Uint8Array[]): Uint8Array {
  const lacing: number[] = [];
  for (const packet of packets) {
    for (let left = packet.length; ; left -= 255) {
      lacing.push(Math.min(left, 255));
      if (left < 255) break;
    }
  }
  const payload = concat(packets);
  const page = new Uint8Array(27 + lacing.length + payload.length);
  const view = new DataView(page.buffer);
  page.set([0x4f, 0x67, 0x67, 0x53, 0, type]);
  view.setUint32(6, granule % 2 ** 32, true);
  view.setUint32(10, Math.floor(granule / 2 ** 32), true);
  view.setUint32(14, serial, true);
  view.setUint32(18, sequence, true);
  page[26] = lacing.length;
  page.set(lacing, 27);
  page.set(payload, 27 + lacing.length);
  view.setUint32(22, oggPageCrc(page), true);
  return page;
}

const lacingOf = (packet: Uint8Array) => Math.floor(packet.length / 255) + 1;

/**
 * A stream of the headers (page 0 the first, page 1 the rest) and the audio packets, each data page
 * holding at most 255 lacing values and 8192 payload bytes, its granule the running sum of samples.
 * Null when one packet needs more than 255 lacing values.
 */
export function writeOggStream(serial: number, headers: readonly Uint8Array[], audio: readonly Uint8Array[], samples: readonly number[]): Uint8Array | null {
  if ([...headers, ...audio].some((packet) => lacingOf(packet) > 255)) return null;
  const pages = [writePage(BEGINNING, 0, serial, 0, headers.slice(0, 1)), writePage(0, 0, serial, 1, headers.slice(1))];
  let group: Uint8Array[] = [];
  let lacing = 0;
  let size = 0;
  let granule = 0;
  const flush = (last: boolean) => {
    pages.push(writePage(last ? END : 0, granule, serial, pages.length, group));
    group = [];
    lacing = 0;
    size = 0;
  };
  audio.forEach((packet, i) => {
    if (group.length > 0 && (lacing + lacingOf(packet) > 255 || size + packet.length > 8192)) flush(false);
    group.push(packet);
    lacing += lacingOf(packet);
    size += packet.length;
    granule += samples[i];
  });
  flush(true);
  return concat(pages);
}
