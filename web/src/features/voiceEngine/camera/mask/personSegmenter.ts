// What gives the person's mask, and the drawn mask source: a fixed figure in the middle of the frame
// that tests and benchmarks drive the whole pipeline with.

export type SegmenterKind = 'vision' | 'drawn';

export interface PersonSegmenter {
  /** The person's confidence (0…1) per pixel of the model input, top row first. */
  segment(input: OffscreenCanvas | HTMLCanvasElement, timestampMs: number): Float32Array;
  close(): void;
}

/** Whether (x, y) of a w×h picture lies in the figure of head and shoulders: an upright ellipse. */
export const inFigure = (x: number, y: number, width: number, height: number): boolean => {
  const dx = (x + 0.5 - width / 2) / (width * 0.22);
  const dy = (y + 0.5 - height * 0.55) / (height * 0.42);
  return dx * dx + dy * dy <= 1;
};

export function drawnSegmenter(): PersonSegmenter {
  return {
    segment(input) {
      const { width, height } = input;
      const mask = new Float32Array(width * height);
      for (let y = 0; y < height; y += 1) for (let x = 0; x < width; x += 1) mask[y * width + x] = inFigure(x, y, width, height) ? 1 : 0;
      return mask;
    },
    close: () => undefined,
  };
}
