// The page's way to the codec worker: one worker, requests answered in turn; where workers or
// offscreen canvases are missing the page does the same work itself.
import { drawPoster, offscreenSurface, serveCodec, type CodecReply, type CodecRequest, type SurfaceMaker } from './codecWork';
import type { PictureCodec } from './prepareImage';

let worker: Worker | null | undefined;
let queue: Promise<unknown> = Promise.resolve();

function startWorker(): Worker | null {
  if (worker !== undefined) return worker;
  try {
    worker = typeof Worker === 'undefined' ? null : new Worker(new URL('./imageCodec.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    worker = null;
  }
  return worker;
}

function pageSurface(): SurfaceMaker {
  const offscreen = offscreenSurface();
  if (offscreen || typeof document === 'undefined') return offscreen;
  return (width, height) => {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    return {
      context: canvas.getContext('2d', { alpha: false }),
      toBlob: (type, quality) => new Promise((resolve) => canvas.toBlob(resolve, type, quality)),
      release: () => {
        canvas.width = 0;
        canvas.height = 0;
      },
    };
  };
}

function askWorker(target: Worker, request: CodecRequest): Promise<CodecReply> {
  return new Promise((resolve) => {
    const done = (reply: CodecReply) => {
      target.removeEventListener('message', onMessage);
      target.removeEventListener('error', onError);
      resolve(reply);
    };
    const onMessage = (event: MessageEvent<CodecReply>) => done(event.data);
    const onError = () => done({ unsupported: true });
    target.addEventListener('message', onMessage);
    target.addEventListener('error', onError);
    target.postMessage(request);
  });
}

/** One request, in the worker where it can be served there. */
export function runCodec(request: CodecRequest): Promise<CodecReply> {
  const next = queue.then(async () => {
    const target = startWorker();
    const reply = target ? await askWorker(target, request) : ({ unsupported: true } as const);
    return 'unsupported' in reply ? serveCodec(request, pageSurface()) : reply;
  });
  queue = next.catch(() => undefined);
  return next;
}

/** Decoding in the worker, the poster on the page; none where the engine cannot decode pictures. */
export function pictureCodec(): PictureCodec | null {
  const surface = pageSurface();
  if (typeof createImageBitmap !== 'function' || !surface) return null;
  return {
    async decode(file) {
      const reply = await runCodec({ type: 'decode', file });
      if (!('result' in reply) || !(reply.result instanceof ImageBitmap)) throw new Error('error' in reply ? reply.error : 'decode');
      return reply.result;
    },
    poster: (picture, maxSide, quality) => drawPoster(picture as ImageBitmap, maxSide, quality, surface),
  };
}
