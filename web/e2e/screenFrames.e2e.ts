// Native screen frames in real Chromium: the built frame worker writes BGRA and NV12 buffers into
// a generated video track, counts a 3 × 3 NV12 frame as an error and a header-only buffer as bad,
// and the track delivers the frames at the size of the ceiling.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { useHarness } from './harness';
import { WEB_OUT } from './webOut';

const h = useHarness();

const workerAsset = () => {
  const name = readdirSync(join(WEB_OUT, 'assets')).find((n) => /^screenFrameWorker-[\w-]+\.js$/.test(n));
  if (!name) throw new Error('no built frame worker');
  return `/assets/${name}`;
};

describe('the screen frame worker in Chromium', () => {
  it('turns BGRA and NV12 frames into a live track and refuses what a frame cannot be', async () => {
    await h.page.goto(`${h.service.origin}/offline.html`);
    const result = await h.page.evaluate(async (url) => {
      const frame = (width: number, height: number, sequence: number, format: 0 | 1) => {
        const size = format === 0 ? width * height * 4 : width * height + width * Math.floor(height / 2);
        const buffer = new ArrayBuffer(28 + size);
        const view = new DataView(buffer);
        view.setUint32(0, width, true);
        view.setUint32(4, height, true);
        view.setUint32(8, sequence, true);
        view.setUint32(12, size, true);
        view.setBigUint64(16, BigInt(Date.now()) * 1000n + BigInt(sequence) * 33_000n, true);
        view.setUint32(24, format, true);
        new Uint8Array(buffer, 28).fill(128);
        return buffer;
      };
      const Generator = (globalThis as unknown as { MediaStreamTrackGenerator: new (init: { kind: string }) => MediaStreamTrack & { writable: WritableStream } }).MediaStreamTrackGenerator;
      const Processor = (globalThis as unknown as { MediaStreamTrackProcessor: new (init: { track: MediaStreamTrack }) => { readable: ReadableStream<VideoFrame> } }).MediaStreamTrackProcessor;
      const generator = new Generator({ kind: 'video' });
      const reader = new Processor({ track: generator }).readable.getReader();
      const worker = new Worker(url, { type: 'module' });
      const reports: { тип: string; [key: string]: unknown }[] = [];
      worker.onmessage = (event) => reports.push(event.data);
      const ready = new Promise<void>((resolve) => worker.addEventListener('message', (event) => event.data.тип === 'готов' && resolve()));
      worker.postMessage({ писать: generator.writable, потолокСтороны: 320 }, [generator.writable as unknown as Transferable]);
      await ready;
      const seen: { width: number; height: number; format: string | null }[] = [];
      const reading = (async () => {
        while (seen.length < 2) {
          const { value } = await reader.read();
          if (!value) break;
          seen.push({ width: value.displayWidth, height: value.displayHeight, format: value.format });
          value.close();
        }
      })();
      worker.postMessage(frame(640, 360, 0, 0));
      await new Promise((resolve) => setTimeout(resolve, 100));
      worker.postMessage(frame(640, 360, 1, 1));
      worker.postMessage(frame(3, 3, 2, 1));
      worker.postMessage(new ArrayBuffer(28));
      await Promise.race([reading, new Promise((resolve) => setTimeout(resolve, 5000))]);
      await new Promise((resolve) => setTimeout(resolve, 1200));
      worker.postMessage({ стоп: true });
      const counters = reports.filter((report) => report.тип === 'приборы').at(-1);
      return { seen, live: generator.readyState, counters, parsed: reports.filter((report) => report.тип === 'разобрано').map((report) => report.parsed) };
    }, workerAsset());
    expect(result.live).toBe('live');
    expect(result.seen.map((frame) => [frame.width, frame.height])).toEqual([[320, 180], [320, 180]]);
    expect(result.parsed).toEqual([1, 2, 3, 4]);
    expect(result.counters).toMatchObject({ принято: 4, битых: 1, ошибок: 1 });
  });
});
