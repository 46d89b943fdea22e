// The mask's fixed numbers, the model that fits a frame's shape and where a frame sits in the
// model's input, and the one quality the page runs at: precise until the computer falls behind,
// then light for good.
import type { MaskQuality } from '../maskTimings';
import type { MaskOptions } from '../backgroundProcessor';

export const WASM_PATH = '/mediapipe';
export const SQUARE_MODEL = '/mediapipe/selfie_segmenter.tflite';
export const LANDSCAPE_MODEL = '/mediapipe/selfie_segmenter_landscape.tflite';

export const MASK_TUNING = {
  guidedRadius: 4,
  guidedEpsilon: 0.001,
  emaMinWeight: 0.35,
  motionGain: 12,
  wrapPixels: 6,
  wrapWeight: 0.25,
  softSigma: 12,
  strongSigma: 24,
} as const;

const MODEL_SIDE = 256;
const LANDSCAPE_RATIO = 1.6;

export interface ModelGeometry {
  modelPath: string;
  width: number;
  height: number;
  /** The normalised region the frame occupies in the model's input: x, y, width, height. */
  rect: [number, number, number, number];
}

/** The model for a w×h frame and where the frame lands, letterboxed on black, in its input. */
export function modelGeometry(width: number, height: number, explicitPath?: string): ModelGeometry {
  const landscape = explicitPath ? explicitPath.includes('landscape') : width / height >= LANDSCAPE_RATIO;
  const inputHeight = landscape ? 144 : MODEL_SIDE;
  const scale = Math.min(MODEL_SIDE / width, inputHeight / height);
  const drawnWidth = width * scale;
  const drawnHeight = height * scale;
  return {
    modelPath: explicitPath ?? (landscape ? LANDSCAPE_MODEL : SQUARE_MODEL),
    width: MODEL_SIDE,
    height: inputHeight,
    rect: [(MODEL_SIDE - drawnWidth) / (2 * MODEL_SIDE), (inputHeight - drawnHeight) / (2 * inputHeight), drawnWidth / MODEL_SIDE, drawnHeight / inputHeight],
  };
}

/** The page's mask quality: lowered once by `simplify`, never raised again. */
export class MaskSettings {
  quality: MaskQuality = 'precise';
  modelPath = SQUARE_MODEL;
  private readonly listeners = new Set<() => void>();

  simplify(): void {
    if (this.quality === 'light') return;
    this.quality = 'light';
    for (const listener of this.listeners) listener();
  }

  /** Told once when the quality becomes light; the returned call stops it. */
  onLight(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** The options for a frame size, with the model chosen for it and the current quality. */
  select(options: MaskOptions, width: number, height: number): MaskOptions {
    this.modelPath = modelGeometry(width, height).modelPath;
    return { ...options, quality: this.quality === 'light' ? 'light' : options.quality };
  }
}

export const maskSettings = new MaskSettings();
