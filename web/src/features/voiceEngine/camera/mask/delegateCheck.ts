// The GPU delegate only where the graphics are a real GPU: on a software rasteriser it is a slow CPU
// path (some 200 ms a frame against 11 on the CPU delegate), which the pressure rule rightly stops.
// Some engines' GPU delegate also answers every frame with an all-zero mask (the program's engine
// on software GL), which the composite would take for "nobody there" and show the bare room: the
// GPU segmenter is tried first on a drawn figure, and an all-zero answer switches to the CPU one.
import { inFigure, type PersonSegmenter } from './personSegmenter';
import type { Delegate } from './visionSegmenter';

const PROBE_SIDE = 256;
const SOFTWARE_GL = /swiftshader|llvmpipe|softpipe|software/i;

/** The WebGL renderer's name, empty when the page cannot tell. */
export function glRenderer(): string {
  const gl = new OffscreenCanvas(1, 1).getContext('webgl2');
  if (!gl) return '';
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) ?? '');
  gl.getExtension('WEBGL_lose_context')?.loseContext();
  return name;
}

function probePicture(): OffscreenCanvas {
  const canvas = new OffscreenCanvas(PROBE_SIDE, PROBE_SIDE);
  const ctx = canvas.getContext('2d');
  if (!ctx) return canvas;
  ctx.fillStyle = '#6f7a80';
  ctx.fillRect(0, 0, PROBE_SIDE, PROBE_SIDE);
  const image = ctx.getImageData(0, 0, PROBE_SIDE, PROBE_SIDE);
  for (let y = 0; y < PROBE_SIDE; y += 1)
    for (let x = 0; x < PROBE_SIDE; x += 1)
      if (inFigure(x, y, PROBE_SIDE, PROBE_SIDE)) image.data.set(y < PROBE_SIDE * 0.45 ? [214, 170, 140, 255] : [40, 52, 90, 255], (y * PROBE_SIDE + x) * 4);
  ctx.putImageData(image, 0, 0);
  return canvas;
}

/** The segmenter with later timestamps kept after the probe's. */
function afterProbe(segmenter: PersonSegmenter, probeAt: number): PersonSegmenter {
  let last = probeAt;
  return {
    segment(input, timestampMs) {
      last = Math.max(last + 1, timestampMs);
      return segmenter.segment(input, last);
    },
    close: () => segmenter.close(),
  };
}

export async function checkedDelegate(create: (delegate: Delegate) => Promise<PersonSegmenter>, renderer: string = glRenderer()): Promise<PersonSegmenter> {
  if (SOFTWARE_GL.test(renderer)) {
    console.info(`[фон камеры] графика программная (${renderer}) — маску считает делегат CPU`);
    return create('CPU');
  }
  const gpu = await create('GPU');
  let answered = false;
  try {
    answered = gpu.segment(probePicture(), 0).some((value) => value > 0);
  } catch (error) {
    console.warn('[фон камеры] делегат GPU не посчитал маску:', error);
  }
  if (answered) {
    console.info('[фон камеры] маску считает делегат GPU');
    return afterProbe(gpu, 0);
  }
  gpu.close();
  console.warn('[фон камеры] делегат GPU вернул пустую маску — маску считает делегат CPU');
  return create('CPU');
}
