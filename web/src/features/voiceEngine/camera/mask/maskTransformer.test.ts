import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { backgroundFailureText } from '../backgroundTexts';
import type { MaskEngine } from './maskEngine';
import type { MaskReply } from './maskProtocol';

type Asked = Parameters<MaskEngine['ask']>[0];
import { PreciseBackgroundTransformer } from './maskTransformer';

const BLUR = { mode: 'background-blur', blurRadius: 24, quality: 'precise' } as const;

/** A frame as the transformer sees it: its time, its size and whether it was let go. */
function frame(timestamp: number, width = 640, height = 480) {
  const one = { timestamp, displayWidth: width, displayHeight: height, closed: false, close: () => void (one.closed = true) };
  return one as unknown as VideoFrame & { closed: boolean };
}

/** An engine that answers by the test's rule; `hold` keeps frame answers back until released. */
function engine(answer: (request: Asked) => Omit<MaskReply, 'id'> | null) {
  const asked: string[] = [];
  const held: (() => void)[] = [];
  let hold = false;
  const face: MaskEngine & { asked: string[]; holdFrames(on: boolean): void; release(): void } = {
    asked,
    holdFrames: (on) => void (hold = on),
    release: () => held.splice(0).forEach((go) => go()),
    ask: (request) =>
      new Promise((done) => {
        asked.push(request.type);
        const reply = answer(request);
        if (reply === null) return;
        const send = () => done({ id: 0, ...reply });
        if (hold && request.type === 'frame') held.push(send);
        else send();
      }),
    tell: (request) => void asked.push(request.type),
    close: () => void asked.push('close'),
  };
  return face;
}

const masked = (request: Asked) =>
  request.type === 'frame' ? { frame: frame(request.frame.timestamp), stats: { totalMs: 5, quality: 'precise' } as never } : {};

function scene(worker: ReturnType<typeof engine> | null, page = engine(masked)) {
  const out: VideoFrame[] = [];
  const errors: Error[] = [];
  const processed: number[] = [];
  const transformer = new PreciseBackgroundTransformer({ onError: (error) => errors.push(error), onFrameProcessed: (stats) => processed.push(stats.totalMs) }, 'drawn', { worker: () => worker, page: () => page });
  const controller = { enqueue: (one: VideoFrame) => out.push(one) } as unknown as TransformStreamDefaultController<VideoFrame>;
  return { transformer, out, errors, processed, page, run: (one: VideoFrame) => transformer.transform(one, controller) };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the mask transformer', () => {
  it('falls back to the page when the worker cannot, and keeps each frame’s timestamp', async () => {
    const worker = engine((request) => (request.type === 'init' ? { unsupported: true } : {}));
    const s = scene(worker);
    await s.transformer.init(640, 480, BLUR);
    expect(worker.asked).toEqual(['init', 'close']);
    await s.run(frame(1_000_000));
    expect(s.out.map((one) => one.timestamp)).toEqual([1_000_000]);
    expect(s.processed).toEqual([5]);
  });

  it('a frame not back within 3 s fails the mask with the stall the user is told about', async () => {
    const worker = engine((request) => (request.type === 'frame' ? null : {}));
    const s = scene(worker);
    await s.transformer.init(640, 480, BLUR);
    const running = s.run(frame(0));
    await vi.advanceTimersByTimeAsync(2999);
    expect(s.errors).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await running;
    expect(s.errors.map((error) => error.name)).toEqual(['CameraMaskStalledError']);
    expect(backgroundFailureText(s.errors[0], false)).toMatch(/^Компьютер не успевает обрабатывать фон: кадр не вернулся за 3 с, поэтому камера выключена/);
  });

  it('drops frames while one is in flight and frames that come before their turn', async () => {
    const worker = engine(masked);
    const s = scene(worker);
    await s.transformer.init(640, 480, BLUR);
    worker.holdFrames(true);
    const first = s.run(frame(0));
    const during = frame(40_000);
    await s.run(during);
    worker.release();
    await first;
    // 10 ms after the first: before its 33 ms turn.
    const early = frame(10_000);
    await s.run(early);
    worker.holdFrames(false);
    await s.run(frame(66_666));
    expect([during.closed, early.closed]).toEqual([true, true]);
    expect(s.out.map((one) => one.timestamp)).toEqual([0, 66_666]);
  });

  it('an answer that is not the same moment fails the mask', async () => {
    const worker = engine((request) => (request.type === 'frame' ? { frame: frame(request.frame.timestamp + 1) } : {}));
    const s = scene(worker);
    await s.transformer.init(640, 480, BLUR);
    await s.run(frame(0));
    expect(s.errors.map((error) => error.message)).toEqual(['Frame has no fresh mask']);
    expect(s.out).toEqual([]);
  });

  it('a frame answered after the options changed is let go, not sent', async () => {
    const worker = engine(masked);
    const s = scene(worker);
    await s.transformer.init(640, 480, BLUR);
    worker.holdFrames(true);
    const old = s.run(frame(0));
    const updating = s.transformer.update({ ...BLUR, blurRadius: 12 });
    worker.release();
    await Promise.all([old, updating]);
    expect(s.out).toEqual([]);
    expect(s.errors).toEqual([]);
    expect(worker.asked).toEqual(['init', 'frame', 'update']);
  });

  it('a worker failing its answer fails the mask with the worker’s text', async () => {
    const worker = engine((request) => (request.type === 'frame' ? { error: 'WebGL context lost' } : {}));
    const s = scene(worker);
    await s.transformer.init(640, 480, BLUR);
    await s.run(frame(0));
    expect(backgroundFailureText(s.errors[0], false)).toMatch(/^Видеокарта не дала обработать фон/);
  });
});
