// Whether this browser can run camera backgrounds at all: the track processor interfaces, frames,
// bitmaps, a blob encoder and a WebGL2 context (tried once on a 1×1 canvas, then let go).
import { trackProcessingSupported } from './mask/maskProcessor';

let answer: boolean | null = null;

function webgl2(): boolean {
  try {
    const canvas = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(1, 1) : document.createElement('canvas');
    const gl = canvas.getContext('webgl2') as WebGL2RenderingContext | null;
    gl?.getExtension('WEBGL_lose_context')?.loseContext();
    return gl !== null;
  } catch {
    return false;
  }
}

const blobEncoder = () =>
  (typeof OffscreenCanvas !== 'undefined' && typeof OffscreenCanvas.prototype.convertToBlob === 'function') ||
  (typeof HTMLCanvasElement !== 'undefined' && typeof HTMLCanvasElement.prototype.toBlob === 'function');

export function backgroundsSupported(): boolean {
  answer ??= trackProcessingSupported() && typeof VideoFrame === 'function' && typeof createImageBitmap === 'function' && blobEncoder() && webgl2();
  return answer;
}
