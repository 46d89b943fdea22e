import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { backgroundFailureText } from '../backgroundTexts';
import { visionSegmenter } from './visionSegmenter';

const vision = vi.hoisted(() => ({
  loader: '/mediapipe/vision_wasm_module_internal.js',
  create: vi.fn(),
  resolved: [] as [string | undefined, boolean | undefined][],
}));
const files = vi.hoisted(() => ({ read: vi.fn() }));

vi.mock('@mediapipe/tasks-vision', () => ({
  FilesetResolver: {
    forVisionTasks: async (base?: string, useModule?: boolean) => {
      vision.resolved.push([base, useModule]);
      return { wasmLoaderPath: vision.loader, wasmBinaryPath: '/mediapipe/vision_wasm_module_internal.wasm' };
    },
  },
  ImageSegmenter: { createFromOptions: vision.create },
}));
vi.mock('../../../../services/bridge/ownFile', () => ({ readOwnFile: files.read }));

const LOADING = 'Не удалось загрузить обработчик фона';

beforeEach(() => {
  vision.loader = '/mediapipe/vision_wasm_module_internal.js';
  vision.resolved = [];
  vi.stubGlobal('OffscreenCanvas', class {});
  vi.stubGlobal('document', undefined);
  files.read.mockImplementation(async (path: string) => new TextEncoder().encode(path).buffer);
  vision.create.mockResolvedValue({ close: () => undefined, segmentForVideo: () => ({ confidenceMasks: [], close: () => undefined }) });
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

describe('loading the vision segmenter', () => {
  it('takes the module loader in a worker and hands the wasm over as a blob: address and the model as bytes', async () => {
    await visionSegmenter('/mediapipe/selfie_segmenter.tflite', 'CPU');
    expect(vision.resolved).toEqual([['/mediapipe', true]]);
    const [fileset, options] = vision.create.mock.calls[0]!;
    expect(fileset.wasmBinaryPath).toMatch(/^blob:/);
    expect(new TextDecoder().decode(options.baseOptions.modelAssetBuffer)).toBe('/mediapipe/selfie_segmenter.tflite');
    expect(options.baseOptions).not.toHaveProperty('modelAssetPath');
    expect(options.baseOptions.delegate).toBe('CPU');
    expect(files.read.mock.calls.map(([path]) => path)).toEqual(['/mediapipe/vision_wasm_module_internal.wasm', '/mediapipe/selfie_segmenter.tflite']);
  });

  // Every way the loader, the wasm or the model can fail reaches the user as the loading text.
  it.each([
    ['the loader is not the package\'s own', () => void (vision.loader = '/elsewhere/loader.js')],
    ['the loader sets no factory', () => vision.create.mockRejectedValue(new Error('ModuleFactory not set.'))],
    ['the wasm does not load', () => files.read.mockImplementation(async (path: string) => (path.endsWith('.wasm') ? null : new ArrayBuffer(1)))],
    ['the model does not load', () => files.read.mockImplementation(async (path: string) => (path.endsWith('.tflite') ? null : new ArrayBuffer(1)))],
    ['the model is refused', () => vision.create.mockRejectedValue(new Error('NOT_FOUND: Input tensor has type float32'))],
  ])('%s', async (_case, arrange) => {
    arrange();
    const failure = await visionSegmenter('/mediapipe/selfie_segmenter.tflite', 'GPU').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect(backgroundFailureText(failure, false)).toMatch(new RegExp(`^${LOADING}, поэтому камера выключена`));
  });
});
