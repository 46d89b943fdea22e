import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installWorkletScope, quantum, setCurrentFrame, type ProcessorClass } from './testing/workletHost';
import { RATE, ms, noise } from './testing/signals';

let registered: Map<string, ProcessorClass>;

async function load(module: string, name: string): Promise<ProcessorClass> {
  vi.resetModules();
  registered = installWorkletScope(RATE);
  await import(module);
  const processor = registered.get(name);
  if (!processor) throw new Error(`${name} was not registered`);
  return processor;
}

/** Feeds a signal in 128-sample quanta, moving the context's frame counter. */
function play(processor: { process(i: Float32Array[][], o: Float32Array[][]): boolean }, signal: Float32Array | null, frames: number, from = 0): void {
  for (let at = 0; at < frames; at += 128) {
    setCurrentFrame(from + at);
    quantum(processor as never, signal ? signal.subarray(at, at + 128) : null);
  }
}

class FeedPort {
  onmessage: ((event: { data: unknown }) => void) | null = null;
  readonly sent: { message: Record<string, unknown>; transfer?: Transferable[] }[] = [];
  closed = false;
  postMessage(message: Record<string, unknown>, transfer?: Transferable[]): void {
    this.sent.push({ message, transfer });
  }
  close(): void {
    this.closed = true;
  }
}

describe('far-talk worklet', () => {
  let FarTalk: ProcessorClass;
  beforeEach(async () => {
    FarTalk = await load('./farTalkWorklet', 'quoval-far-talk');
  });

  it('sounds after one loud 10 ms window and falls quiet only after 300 ms of quiet windows', () => {
    const far = new FarTalk();
    const signal = new Float32Array(ms(1000));
    signal.set(noise(ms(10), 0.1, 1), 0);
    play(far, signal, ms(10) + 32);
    expect(far.port.sent).toEqual([{ звучит: true }]);
    play(far, signal.subarray(ms(10) + 32), ms(300) - 128, ms(10) + 32);
    expect(far.port.sent).toEqual([{ звучит: true }]);
    play(far, signal.subarray(ms(310) - 96), ms(30), ms(310) - 96);
    expect(far.port.sent).toEqual([{ звучит: true }, { звучит: false }]);
  });

  it('ticks every 2 s even without any input, as in a hidden tab', () => {
    const far = new FarTalk();
    play(far, null, 2 * RATE + 128);
    expect(far.port.sent).toEqual([{ тик: true }]);
  });

  it('sends a silent stream as frame numbers alone, reusing one buffer', () => {
    const far = new FarTalk();
    const feed = new FeedPort();
    far.port.deliver({ feed });
    play(far, new Float32Array(2048), 2048, 1000);
    expect(feed.sent.map((s) => s.message)).toEqual([
      { f: 1000, n: 512 },
      { f: 1512, n: 512 },
      { f: 2024, n: 512 },
      { f: 2536, n: 512 },
    ]);
  });

  it('transfers at most 64 buffers the worker keeps, then copies, and drops batches beyond 128 in flight', () => {
    const far = new FarTalk() as unknown as { port: { deliver(d: unknown): void }; dropped: number; process: never };
    const feed = new FeedPort();
    far.port.deliver({ feed });
    const loud = noise(130 * 512, 0.1, 2);
    play(far as never, loud, loud.length);
    const batches = feed.sent.filter((s) => s.message.d instanceof Float32Array);
    expect(batches).toHaveLength(128);
    expect(batches.slice(0, 64).every((s) => s.transfer?.length === 1)).toBe(true);
    expect(batches.slice(64).every((s) => s.transfer === undefined)).toBe(true);
    expect(far.dropped).toBe(2);
    // Returned buffers make room again.
    feed.onmessage?.({ data: { back: [new Float32Array(512), new Float32Array(7)] } });
    play(far as never, loud, 512);
    expect(feed.sent.filter((s) => s.message.d instanceof Float32Array)).toHaveLength(129);
  });

  it('stops for good on any other message and closes a replaced feed', () => {
    const far = new FarTalk();
    const first = new FeedPort();
    far.port.deliver({ feed: first });
    far.port.deliver({ feed: new FeedPort() });
    expect(first.closed).toBe(true);
    far.port.deliver('stop');
    expect(quantum(far, new Float32Array(128))).toBeNull();
  });
});

describe('echo-watch worklet', () => {
  it('posts batches of 1024 decimated samples with a silent near half when no microphone is connected', async () => {
    const Watch = await load('./echoWatchWorklet', 'quoval-echo-watch');
    const watch = new Watch({ processorOptions: { factor: 12 } });
    const far = new Float32Array(12 * 1024).fill(0.5);
    for (let at = 0; at < far.length; at += 128) watch.process([[far.subarray(at, at + 128)], []], [[new Float32Array(128)]]);
    expect(watch.port.sent).toHaveLength(1);
    const batch = watch.port.sent[0] as { far: Float32Array; near: Float32Array };
    expect(batch.far.length).toBe(1024);
    expect(batch.far.every((v) => Math.abs(v - 0.5) < 1e-6)).toBe(true);
    expect(batch.near.every((v) => v === 0)).toBe(true);
    watch.port.deliver('stop');
    expect(watch.process([[far.subarray(0, 128)], []], [[new Float32Array(128)]])).toBe(false);
  });
});

describe('echo recorder worklet', () => {
  it('stamps each block with the context frame, invents nothing without input and stops on any message', async () => {
    const Recorder = await load('./echoRecorderWorklet', 'quoval-echo-recorder');
    const recorder = new Recorder();
    setCurrentFrame(4096);
    const block = noise(128, 0.1, 3);
    quantum(recorder, block);
    quantum(recorder, null);
    expect(recorder.port.sent).toHaveLength(1);
    const sent = recorder.port.sent[0] as { frame: number; pcm: Float32Array };
    expect(sent.frame).toBe(4096);
    expect(sent.pcm).toEqual(block);
    expect(sent.pcm).not.toBe(block);
    recorder.port.deliver('stop');
    expect(quantum(recorder, block)).toBeNull();
  });
});
