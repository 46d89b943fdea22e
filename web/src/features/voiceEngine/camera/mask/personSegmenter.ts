// Where the person's mask comes from: the image segmenter of the vision tasks (selfie models, GPU
// delegate, video mode, confidence masks), or the drawn mask source: a fixed figure in the middle
// of the frame that tests and benchmarks drive the whole pipeline with.
import { WASM_PATH } from './maskSettings';

export type SegmenterKind = 'vision' | 'drawn';

export interface PersonSegmenter {
  /** The person's confidence (0…1) per pixel of the model input, top row first. */
  segment(input: OffscreenCanvas | HTMLCanvasElement, timestampMs: number): Float32Array;
  close(): void;
}

const TRUSTED_LOADERS = [`${WASM_PATH}/vision_wasm_internal.js`, `${WASM_PATH}/vision_wasm_nosimd_internal.js`];
export const UNTRUSTED_LOADER = 'Untrusted camera WASM loader';
export const MASK_MISSING = 'Fresh confidence mask missing';

/** A figure of head and shoulders: an upright ellipse over the middle of the input. */
export function drawnSegmenter(): PersonSegmenter {
  return {
    segment(input) {
      const { width, height } = input;
      const mask = new Float32Array(width * height);
      for (let y = 0; y < height; y += 1)
        for (let x = 0; x < width; x += 1) {
          const dx = (x + 0.5 - width / 2) / (width * 0.22);
          const dy = (y + 0.5 - height * 0.55) / (height * 0.42);
          mask[y * width + x] = dx * dx + dy * dy <= 1 ? 1 : 0;
        }
      return mask;
    },
    close: () => undefined,
  };
}

/** The vision tasks' segmenter on its own canvas; the loader must be one of the package's own two. */
export async function visionSegmenter(modelPath: string): Promise<PersonSegmenter> {
  const { FilesetResolver, ImageSegmenter } = await import('@mediapipe/tasks-vision');
  const files = await FilesetResolver.forVisionTasks(WASM_PATH);
  if (!TRUSTED_LOADERS.includes(files.wasmLoaderPath)) throw new Error(UNTRUSTED_LOADER);
  const canvas = new OffscreenCanvas(1, 1);
  const segmenter = await ImageSegmenter.createFromOptions(files, {
    baseOptions: { modelAssetPath: modelPath, delegate: 'GPU' },
    canvas,
    runningMode: 'VIDEO',
    outputCategoryMask: false,
    outputConfidenceMasks: true,
  });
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

export const loadSegmenter = (kind: SegmenterKind, modelPath: string): Promise<PersonSegmenter> => (kind === 'drawn' ? Promise.resolve(drawnSegmenter()) : visionSegmenter(modelPath));
