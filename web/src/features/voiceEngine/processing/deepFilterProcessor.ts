// DeepFilterNet as the model node of the noise-model graph. The next node of a context is built
// only after the previous one answered its release (or 5 s passed), so that it finds the pooled
// state instead of parsing a second model on the audio thread.

import { DF_WORKLET_URL } from './deepFilterFiles';
import { DF_GRAPH_WARM_MS, DF_SUPPRESSION_DB, загрузитьDeepFilter } from './deepFilterAssets';
import { abortError } from './graphProcessor';
import { RnnoiseProcessor, modelReady, type ModelNode } from './rnnoiseProcessor';
import { loadWorkletOnce } from './worklets';

export const DF_NODE_NAME = 'deepfilter-audio-processor';
const READY_MS = 10_000;
const READY_MIN_MS = 5000;
const RELEASE_WAIT_MS = 5000;
const LATE_WARM = 'прогрев DeepFilterNet опоздал: владелец ждёт его не дольше 5000 мс';

interface ContextBook {
  releases: Set<Promise<boolean>>;
  warm: { deadline: number; done: Promise<boolean> } | null;
}

const books = new WeakMap<BaseAudioContext, ContextBook>();
const bookOf = (ctx: BaseAudioContext): ContextBook => {
  let book = books.get(ctx);
  if (!book) {
    book = { releases: new Set(), warm: null };
    books.set(ctx, book);
  }
  return book;
};

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, Math.max(0, ms)));

/** Posts the release and waits for its answer: true when the state went back to the pool. */
function releaseNode(ctx: BaseAudioContext, node: AudioWorkletNode): Promise<boolean> {
  const book = bookOf(ctx);
  const done = new Promise<boolean>((resolve) => {
    if (ctx.state === 'closed') return resolve(false);
    const onMessage = (event: MessageEvent) => {
      const data = event.data as { type?: unknown; pooled?: unknown } | null;
      if (data && data.type === 'QUOVAL_RELEASED') finish(data.pooled === true);
    };
    const onState = () => {
      if (ctx.state === 'closed') finish(false);
    };
    const finish = (pooled: boolean) => {
      node.port.removeEventListener('message', onMessage);
      ctx.removeEventListener('statechange', onState);
      resolve(pooled);
    };
    node.port.addEventListener('message', onMessage);
    ctx.addEventListener('statechange', onState);
    node.port.start();
    try {
      node.port.postMessage({ type: 'QUOVAL_RELEASE' });
    } catch {
      finish(false);
    }
  });
  book.releases.add(done);
  void done.then(() => book.releases.delete(done));
  return done;
}

/** Waits for every outstanding release of the context, at most 5 s in all. */
async function awaitReleases(ctx: BaseAudioContext): Promise<{ pooled: boolean; ceiling: boolean }> {
  const book = bookOf(ctx);
  const end = Date.now() + RELEASE_WAIT_MS;
  let pooled = false;
  while (book.releases.size > 0) {
    const left = end - Date.now();
    if (left <= 0) {
      if (ctx.state !== 'closed') {
        console.warn('[mic] DeepFilterNet: воркле́т не подтвердил отпуск модели за 5000 мс ожидания — узел строится без ответа');
      }
      return { pooled, ceiling: true };
    }
    const results = await Promise.race([Promise.all([...book.releases]), sleep(left).then(() => null)]);
    if (results) pooled ||= results.some(Boolean);
  }
  return { pooled, ceiling: false };
}

async function buildNode(ctx: AudioContext, signal: AbortSignal, waitedMs: number): Promise<{ node: AudioWorkletNode; pooled: boolean }> {
  const { wasmModule, modelBytes } = await загрузитьDeepFilter();
  if (signal.aborted) throw abortError('microphone processor initialization cancelled');
  const node = new AudioWorkletNode(ctx, DF_NODE_NAME, {
    numberOfInputs: 1,
    numberOfOutputs: 1,
    outputChannelCount: [1],
    channelCount: 1,
    channelCountMode: 'explicit',
    processorOptions: { wasmModule, modelBytes, suppressionLevel: DF_SUPPRESSION_DB },
  });
  const wait = Math.max(READY_MIN_MS, READY_MS - waitedMs);
  try {
    const ready = await modelReady(node.port, 'deepfilter', wait, signal, `deepfilter: модель не ответила за ${Math.round(wait / 1000)} с`);
    return { node, pooled: ready.pooled === true };
  } catch (error) {
    const initFailed = error instanceof Error && error.message.startsWith('deepfilter: ') && !error.message.includes('не ответила');
    if (!initFailed) void releaseNode(ctx, node);
    node.disconnect();
    throw error;
  }
}

/** Warms a context so that its first real node finds a pooled state. */
export function прогретьГрафDeepFilter(ctx: AudioContext, now = Date.now()): Promise<boolean> {
  const book = bookOf(ctx);
  if (book.warm) return book.warm.done;
  const deadline = now + DF_GRAPH_WARM_MS;
  if (Date.now() > deadline) return Promise.reject(new Error(LATE_WARM));
  const done = (async () => {
    await loadWorkletOnce(ctx, DF_WORKLET_URL);
    await загрузитьDeepFilter();
    await awaitReleases(ctx);
    if (Date.now() > deadline) throw new Error(LATE_WARM);
    const { node } = await buildNode(ctx, new AbortController().signal, 0);
    node.disconnect();
    await Promise.race([releaseNode(ctx, node), sleep(RELEASE_WAIT_MS)]);
    return true;
  })();
  book.warm = { deadline, done };
  void done.catch(() => undefined).finally(() => {
    if (book.warm?.done === done) book.warm = null;
  });
  return done;
}

export class DeepFilterProcessor extends RnnoiseProcessor {
  readonly name = 'deepfilter' as const;

  protected async makeDenoiser(ctx: AudioContext, signal: AbortSignal): Promise<ModelNode> {
    const started = Date.now();
    const cancelled = () => {
      if (signal.aborted) throw abortError('microphone processor initialization cancelled');
    };
    await loadWorkletOnce(ctx, DF_WORKLET_URL);
    cancelled();
    await загрузитьDeepFilter();
    cancelled();
    const warm = bookOf(ctx).warm;
    let warmed = false;
    if (warm) {
      warmed = await Promise.race([warm.done.catch(() => false), sleep(warm.deadline - Date.now()).then(() => false)]);
    }
    cancelled();
    const released = await awaitReleases(ctx);
    cancelled();
    const { node, pooled } = await buildNode(ctx, signal, Date.now() - started);
    if ((warmed || released.pooled) && !pooled) console.warn('[mic] DeepFilterNet: модель ждали из пула, а узел разобрал свою');
    let destroyed = false;
    return {
      node,
      destroy: () => {
        if (destroyed) return;
        destroyed = true;
        node.disconnect();
        void releaseNode(ctx, node);
      },
    };
  }
}
