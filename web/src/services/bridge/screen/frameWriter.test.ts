import { describe, expect, it } from 'vitest';
import { readFrame, writeFrame } from './frameFormat';
import { FrameWriter, type WorkerReport } from './frameWriter';
import { readThumbnails } from './thumbnails';

class FakeFrame {
  closed = false;
  constructor(readonly init: VideoFrameBufferInit | VideoFrameInit) {}
  clone() {
    return new FakeFrame(this.init);
  }
  close() {
    this.closed = true;
  }
}

function rig(options: { ceiling?: number; write?: (frame: FakeFrame) => Promise<void> } = {}) {
  const reports: WorkerReport[] = [];
  const written: FakeFrame[] = [];
  let now = 1_000_000;
  const writable = new WritableStream<FakeFrame>({
    write: (frame) => {
      written.push(frame);
      return options.write?.(frame);
    },
  });
  const writer = new FrameWriter({
    makeFrame: (_data, init) => new FakeFrame(init) as unknown as VideoFrame,
    post: (report) => reports.push(report),
    now: () => now,
  });
  writer.open(writable as unknown as WritableStream<VideoFrame>, options.ceiling ?? 0);
  return { writer, reports, written, advance: (ms: number) => void (now += ms) };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('frame format', () => {
  it.each([
    ['a header without payload', new ArrayBuffer(28)],
    ['sizes beyond the payload', (() => {
      const buffer = writeFrame(4, 4, 0, 0, 'BGRA');
      new DataView(buffer).setUint32(0, 4000, true);
      return buffer;
    })()],
    ['a wrong payload length', (() => {
      const buffer = writeFrame(4, 4, 0, 0, 'BGRA');
      new DataView(buffer).setUint32(12, 0xffffffff, true);
      return buffer;
    })()],
    ['huge sizes whose product overflows', (() => {
      const buffer = writeFrame(2, 2, 0, 0, 'BGRA');
      const view = new DataView(buffer);
      view.setUint32(0, 0xffffffff, true);
      view.setUint32(4, 0xffffffff, true);
      return buffer;
    })()],
    ['an unknown format', (() => {
      const buffer = writeFrame(2, 2, 0, 0, 'BGRA');
      new DataView(buffer).setUint32(24, 7, true);
      return buffer;
    })()],
  ])('refuses %s', (_name, buffer) => {
    expect(readFrame(buffer)).toBeNull();
  });

  it('accepts a 3 × 3 NV12 frame of exactly 12 payload bytes', () => {
    expect(readFrame(writeFrame(3, 3, 0, 0, 'NV12'))?.payload.byteLength).toBe(12);
  });
});

describe('frame worker', () => {
  it('writes valid frames with the colour space and display size, and counts bad ones', async () => {
    const { writer, reports, written } = rig({ ceiling: 1280 });
    writer.frame(writeFrame(2560, 1440, 1, 1_000_000, 'NV12'));
    await settle();
    writer.frame(new ArrayBuffer(28));
    writer.frame(writeFrame(3, 3, 2, 2_000_000, 'NV12'));
    await settle();
    expect(written).toHaveLength(1);
    expect(written[0].init).toMatchObject({ format: 'NV12', codedWidth: 2560, displayWidth: 1280, displayHeight: 720, timestamp: 0, colorSpace: { matrix: 'bt709', fullRange: false } });
    expect(writer.counters).toMatchObject({ принято: 3, битых: 1, ошибок: 1, отдано: 1 });
    expect(reports.filter((report) => report.тип === 'разобрано').map((report) => (report as { parsed: number }).parsed)).toEqual([1, 2, 3]);
  });

  it('keeps the full size without a ceiling and colours BGRA as sRGB', async () => {
    const { writer, written } = rig();
    writer.frame(writeFrame(2560, 1440, 1, 0, 'BGRA'));
    await settle();
    expect(written[0].init).toMatchObject({ displayWidth: 2560, displayHeight: 1440, layout: [{ offset: 0, stride: 10240 }], colorSpace: { transfer: 'iec61966-2-1', matrix: 'rgb' } });
  });

  it('counts skipped sequence numbers across the wrap and keeps timestamps increasing', async () => {
    const { writer, written } = rig();
    for (const [sequence, us] of [[4294967295, 5000], [0, 5000], [5, 4000], [8, 9000]]) {
      writer.frame(writeFrame(2, 2, sequence, us, 'BGRA'));
      await settle();
    }
    expect(writer.counters.пропущено).toBe(4 + 2);
    expect(written.map((frame) => frame.init.timestamp)).toEqual([0, 1, 2, 5002]);
  });

  it('keeps one frame waiting while a write runs and drops the older one', async () => {
    let release: () => void = () => undefined;
    const { writer, written } = rig({ write: () => new Promise<void>((resolve) => (release = resolve)) });
    for (let sequence = 0; sequence < 3; sequence += 1) writer.frame(writeFrame(2, 2, sequence, sequence * 1000, 'BGRA'));
    await settle();
    release();
    await settle();
    release();
    await settle();
    expect(writer.counters.сброшено).toBe(1);
    expect(written.map((frame) => frame.init.timestamp)).toEqual([0, 2000]);
  });

  it('repeats the last frame of a still screen once a second', async () => {
    const { writer, written, advance } = rig();
    writer.frame(writeFrame(2, 2, 0, 0, 'BGRA'));
    await settle();
    advance(500);
    writer.repeatTick();
    advance(500);
    writer.repeatTick();
    await settle();
    expect(writer.counters.повторено).toBe(1);
    expect(written).toHaveLength(2);
  });

  it('reports a write failure as a break', async () => {
    const { writer, reports } = rig({ write: () => Promise.reject(new Error('трек закрыт')) });
    writer.frame(writeFrame(2, 2, 0, 0, 'BGRA'));
    await settle();
    await settle();
    expect(reports).toContainEqual({ тип: 'обрыв', почему: 'трек закрыт' });
  });
});

describe('thumbnail reply', () => {
  const entry = (id: string, width: number, height: number, bytes: number) => {
    const idBytes = new TextEncoder().encode(id);
    const out = new Uint8Array(4 + idBytes.length + 12 + bytes);
    const view = new DataView(out.buffer);
    view.setUint32(0, idBytes.length, true);
    out.set(idBytes, 4);
    view.setUint32(4 + idBytes.length, width, true);
    view.setUint32(8 + idBytes.length, height, true);
    view.setUint32(12 + idBytes.length, bytes, true);
    return out;
  };
  const reply = (count: number, ...parts: Uint8Array[]) => {
    const total = 4 + parts.reduce((sum, part) => sum + part.length, 0);
    const out = new Uint8Array(total);
    new DataView(out.buffer).setUint32(0, count, true);
    let at = 4;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out.buffer;
  };

  it('keeps whole entries as views and stops at a cut one', () => {
    const cut = entry('b', 2, 2, 16).subarray(0, 10);
    const thumbnails = readThumbnails(reply(2, entry('экран', 2, 1, 8), cut));
    expect(thumbnails.map((thumbnail) => [thumbnail.id, thumbnail.ширина, thumbnail.байты.byteLength])).toEqual([['экран', 2, 8]]);
  });

  it('skips a 10 × 10 entry of 399 bytes and refuses a 3-byte reply and a huge id length', () => {
    expect(readThumbnails(reply(2, entry('a', 10, 10, 399), entry('b', 1, 1, 4))).map((thumbnail) => thumbnail.id)).toEqual(['b']);
    expect(readThumbnails(new ArrayBuffer(3))).toEqual([]);
    const huge = entry('a', 1, 1, 4);
    new DataView(huge.buffer).setUint32(0, 0xffffffff, true);
    expect(readThumbnails(reply(1, huge))).toEqual([]);
  });
});
