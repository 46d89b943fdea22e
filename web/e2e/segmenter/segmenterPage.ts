// The person segmenter as the product loads it, once on the page and once in a module worker, on a
// picture handed in as bytes; each answers the mask (0…1) at the model's input size.
import { loadSegmenter } from '../../src/features/voiceEngine/camera/mask/loadSegmenter';
import { SQUARE_MODEL } from '../../src/features/voiceEngine/camera/mask/maskSettings';
import { maskOf } from './maskOf';

declare global {
  interface Window {
    pageMask(picture: Uint8Array): Promise<number[]>;
    workerMask(picture: Uint8Array): Promise<number[]>;
  }
}

window.pageMask = async (picture) => Array.from(await maskOf(await loadSegmenter('vision', SQUARE_MODEL), picture));

window.workerMask = (picture) =>
  new Promise((done, fail) => {
    const worker = new Worker(new URL('./segmenterWorker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = (event: MessageEvent<{ mask?: number[]; error?: string }>) => {
      worker.terminate();
      if (event.data.mask) done(event.data.mask);
      else fail(new Error(event.data.error));
    };
    worker.postMessage(picture);
  });
