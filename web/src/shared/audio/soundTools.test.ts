import { describe, expect, it } from 'vitest';
import { chromiumWebm, mp3, opusOgg, vorbisOgg } from './soundFixtures';
import { oggOpusDuration, oggOpusPackets, oggPageCrc, opusPacketSamples, probeSound, sliceMp3, sliceOgg } from './soundTools';
import { oggToWebm, webmToOgg } from './webmOgg';

/** The stream with a byte of its last page changed, or its second page given another serial number. */
function damagedCrc(ogg: Uint8Array): Uint8Array {
  const copy = ogg.slice();
  copy[copy.length - 1] ^= 0xff;
  return copy;
}
function withSecondSerial(ogg: Uint8Array): Uint8Array {
  const copy = ogg.slice();
  const second = 27 + copy[26] + copy.subarray(27, 27 + copy[26]).reduce((sum, value) => sum + value, 0);
  const end = second + 27 + copy[second + 26] + copy.subarray(second + 27, second + 27 + copy[second + 26]).reduce((sum, value) => sum + value, 0);
  const view = new DataView(copy.buffer);
  view.setUint32(second + 14, 0x9999, true);
  view.setUint32(second + 22, oggPageCrc(copy.subarray(second, end)), true);
  return copy;
}

describe('sound probes', () => {
  const ogg = opusOgg(100);
  it.each([
    ['Ogg Opus', ogg, { ok: true, probe: { codec: 'opus', mime: 'audio/ogg', durationMs: Math.floor(((100 * 960 - 312) * 1000) / 48000), sampleRate: 48000, channels: 1 } }],
    ['a wrong checksum', damagedCrc(ogg), { ok: false, why: 'damaged' }],
    ['a second stream', withSecondSerial(ogg), { ok: false, why: 'unsupported' }],
    // Blocks of 256 and 2048 samples: 0, then (previous + this) / 4 for each packet.
    ['Ogg Vorbis', vorbisOgg([0, 1, 1, 0]), { ok: true, probe: { codec: 'vorbis', durationMs: Math.floor(((576 + 1024 + 576) * 1000) / 44100), sampleRate: 44100, channels: 2 } }],
    ['nothing', new Uint8Array(0), { ok: false, why: 'empty' }],
    ['text', new TextEncoder().encode('hello there, not a sound'), { ok: false, why: 'not-audio' }],
    // The encoder delay and padding are not part of the sound.
    ['MP3 with a LAME frame', mp3(40), { ok: true, probe: { codec: 'mp3', mime: 'audio/mpeg', durationMs: Math.floor(((40 * 1152 - 576 - 1200) * 1000) / 44100), sampleRate: 44100, channels: 2 } }],
    ['MP3 ending in an ID3v1 tag', mp3(10, { tail: Uint8Array.from({ length: 128 }, (_, i) => (i < 3 ? 'TAG'.charCodeAt(i) : 0)) }), { ok: true }],
    ['MP3 with garbage after its frames', mp3(10, { tail: new Uint8Array(40).fill(7) }), { ok: false, why: 'damaged' }],
  ])('%s', (_name, bytes, expected) => {
    expect(probeSound(bytes)).toMatchObject(expected);
  });

  it('reads Opus packet lengths and the stream duration', () => {
    expect([[0xf8], [0x00], [0x61], [0x03, 0x03], [0x03, 0x00], [0x03, 0x07], [0x1b, 0x04], []].map((b) => opusPacketSamples(Uint8Array.from(b)))).toEqual([960, 480, 960, 1440, -1, 3360, -1, -1]);
    expect(oggOpusDuration(ogg)).toBeCloseTo((100 * 960 - 312) / 48000);
    expect(oggOpusPackets(ogg)?.packets).toHaveLength(100);
    // The checksum of the page with its own CRC field in place equals the stored one.
    expect(oggPageCrc(ogg.subarray(0, 47))).toBe(new DataView(ogg.buffer, ogg.byteOffset).getUint32(22, true));
  });
});

describe('slices', () => {
  it('keeps at least 80 ms of Opus before the start and says how far in it lies', () => {
    const slice = sliceOgg(opusOgg(250), 1000, 2000)!;
    expect(slice.leadMs).toBeGreaterThanOrEqual(80);
    expect(probeSound(slice.bytes)).toMatchObject({ ok: true, probe: { codec: 'opus' } });
    expect(slice.durationMs).toBeGreaterThanOrEqual(1000 + slice.leadMs - 20);
    expect(sliceOgg(opusOgg(10), 500, 100)).toBeUndefined();
  });

  it('cuts MP3 on frames, one frame early for the bit reservoir', () => {
    const slice = sliceMp3(mp3(100), 1000, 1500)!;
    const start = Math.floor(1000 * 44.1) + 576;
    const firstFrame = Math.floor(start / 1152) - 1;
    expect(slice.leadMs).toBe(Math.floor(((start - firstFrame * 1152) * 1000) / 44100));
    expect(slice.bytes.length % 417).toBe(0);
    expect(probeSound(slice.bytes)).toMatchObject({ ok: true });
  });
});

describe('recordings between WebM and Ogg', () => {
  it('converts a Chromium recording to Ogg and back within one packet of its duration', () => {
    const recorded = (250 * 960 - 312) / 48;
    const ogg = webmToOgg(chromiumWebm())!;
    expect(Math.abs(ogg.durationMs - recorded)).toBeLessThanOrEqual(20);
    expect(probeSound(ogg.bytes)).toMatchObject({ ok: true, probe: { codec: 'opus' } });
    const webm = oggToWebm(ogg.bytes)!;
    expect(Math.abs(webm.durationMs - recorded)).toBeLessThanOrEqual(20);
    const again = webmToOgg(webm.bytes)!;
    expect(oggOpusPackets(again.bytes)?.packets).toEqual(oggOpusPackets(ogg.bytes)?.packets);
  });

  it.each([
    ['two audio tracks', chromiumWebm({ tracks: 2 })],
    ['another codec', chromiumWebm({ codec: 'A_VORBIS' })],
    ['20 minutes and 3 seconds', chromiumWebm({ packets: (20 * 60 + 3) * 50 })],
    ['not WebM', new TextEncoder().encode('plain')],
  ])('refuses %s', (_name, bytes) => {
    expect(webmToOgg(bytes)).toBeUndefined();
  });
});
