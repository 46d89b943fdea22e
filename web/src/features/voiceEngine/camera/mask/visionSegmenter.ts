// The vision tasks' image segmenter (selfie models, video mode, confidence masks) on its own canvas.
// The program's engine refuses `fetch` on its own scheme, so the wasm and the model are read by the
// page's own-file reader and handed over as a blob: address and as bytes; in a worker the loader's
// module form is imported, on the page its classic form.
import { readOwnFile } from '../../../../services/bridge/ownFile';
import { WASM_PATH } from './maskSettings';
import type { PersonSegmenter } from './personSegmenter';

export type Delegate = 'GPU' | 'CPU';

const TRUSTED_LOADERS = [`${WASM_PATH}/vision_wasm_internal.js`, `${WASM_PATH}/vision_wasm_nosimd_internal.js`, `${WASM_PATH}/vision_wasm_module_internal.js`];
export const UNTRUSTED_LOADER = 'Untrusted camera WASM loader';
export const LOADER_FAILED = 'Camera WASM loader failed';
export const MASK_MISSING = 'Fresh confidence mask missing';

const inWorker = (): boolean => typeof document === 'undefined';

async function ownBytes(path: string): Promise<ArrayBuffer> {
  const bytes = await readOwnFile(path);
  if (!bytes) throw new Error(`${LOADER_FAILED}: ${path} did not load`);
  return bytes;
}

export async function visionSegmenter(modelPath: string, delegate: Delegate): Promise<PersonSegmenter> {
  const { FilesetResolver, ImageSegmenter } = await import('@mediapipe/tasks-vision');
  const files = await FilesetResolver.forVisionTasks(WASM_PATH, inWorker());
  if (!TRUSTED_LOADERS.includes(files.wasmLoaderPath)) throw new Error(UNTRUSTED_LOADER);
  const [wasm, model] = await Promise.all([ownBytes(files.wasmBinaryPath), ownBytes(modelPath)]);
  const wasmAddress = URL.createObjectURL(new Blob([wasm], { type: 'application/wasm' }));
  const canvas = new OffscreenCanvas(1, 1);
  const segmenter = await ImageSegmenter.createFromOptions(
    { ...files, wasmBinaryPath: wasmAddress },
    { baseOptions: { modelAssetBuffer: new Uint8Array(model), delegate }, canvas, runningMode: 'VIDEO', outputCategoryMask: false, outputConfidenceMasks: true },
  )
    .catch((error: unknown) => {
      throw new Error(`${LOADER_FAILED}: ${error instanceof Error ? error.message : String(error)}`);
    })
    .finally(() => URL.revokeObjectURL(wasmAddress));
  return {
    segment(input, timestampMs) {
      const result = segmenter.segmentForVideo(input, timestampMs);
      const masks = result.confidenceMasks ?? [];
      try {
        const first = masks[0];
        if (!first) throw new Error(MASK_MISSING);
        const values = first.getAsFloat32Array();
        // Several masks: the first is the background's.
        return masks.length > 1 ? values.map((value) => 1 - value) : values.slice();
      } finally {
        result.close();
      }
    },
    close: () => segmenter.close(),
  };
}
