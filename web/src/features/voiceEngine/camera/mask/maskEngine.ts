// Where the mask runs: the mask worker, or the page itself through the very same message handler,
// so both give the same picture and the page needs no frame of its own for it.
import type { MaskReply, MaskRequest } from './maskProtocol';
import { maskWorkerServer } from './maskWorkerServe';

type Outgoing = MaskRequest extends infer R ? (R extends MaskRequest ? Omit<R, 'id'> : never) : never;

export interface MaskEngine {
  ask(request: Outgoing): Promise<MaskReply>;
  /** A message that gets no answer. */
  tell(request: Outgoing): void;
  close(): void;
}

export const PIPELINE_CLOSED = 'Mask pipeline closed';

export function pageEngine(): MaskEngine {
  const server = maskWorkerServer();
  let serial = 0;
  return {
    ask: async (request) => (await server.serve({ ...request, id: ++serial } as MaskRequest)) ?? { id: serial },
    tell: (request) => void server.serve({ ...request, id: ++serial } as MaskRequest),
    close: server.close,
  };
}

export function workerEngine(worker: Worker): MaskEngine {
  const pending = new Map<number, { done(reply: MaskReply): void; fail(error: Error): void }>();
  let serial = 0;
  const failAll = (error: Error) => {
    for (const one of pending.values()) one.fail(error);
    pending.clear();
  };
  worker.onmessage = (event: MessageEvent<MaskReply>) => {
    const waiting = pending.get(event.data.id);
    pending.delete(event.data.id);
    if (waiting) waiting.done(event.data);
    else event.data.frame?.close();
  };
  worker.onerror = () => failAll(new Error('Mask worker failed'));
  return {
    ask(request) {
      const id = ++serial;
      return new Promise((done, fail) => {
        pending.set(id, { done, fail });
        worker.postMessage({ ...request, id }, 'frame' in request ? [request.frame as unknown as Transferable] : []);
      });
    },
    tell(request) {
      worker.postMessage({ ...request, id: ++serial });
    },
    close() {
      failAll(new Error(PIPELINE_CLOSED));
      worker.terminate();
    },
  };
}

/** The mask worker where the page may start one. */
export function startMaskWorker(): MaskEngine | null {
  if (typeof Worker === 'undefined') return null;
  try {
    return workerEngine(new Worker(new URL('./mask.worker.ts', import.meta.url), { type: 'module' }));
  } catch {
    return null;
  }
}
