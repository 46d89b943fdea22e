// The person mask on WebGL2 for one frame size: the letterboxed frame is segmented, the coarse mask
// refined by a guided filter on the frame's luminance at half (light: quarter) size, smoothed over
// time by how much the picture moved, and the frame composited over its blurred room or a picture
// with a light wrap at the edge. The same class runs in the mask worker and on the page.
import type { MaskOptions } from '../backgroundProcessor';
import type { MaskQuality } from '../maskTimings';
import { MASK_TUNING, modelGeometry, type ModelGeometry } from './maskSettings';
import { BOX, BOX_COEFFICIENTS, BOX_TEMPORAL, COMPOSITE, EDGE, GAUSS, gaussTaps, MOMENTS, VERTEX, WEIGHTED } from './maskShaders';
import type { PersonSegmenter } from './personSegmenter';
import { orientedBitmap } from '../../../../shared/pictureBitmap';

export const CONTEXT_LOST = 'WebGL context lost';
export const GL_FAILED = 'WebGL mask pipeline failed';
const PICTURE_LIMIT_MS = 10_000;
const ERROR_CHECK_EVERY = 30;

export interface FrameStats {
  segmentationMs: number;
  refineMs: number;
  compositeMs: number;
  totalMs: number;
  width: number;
  height: number;
  timestamp: number;
  quality: MaskQuality;
}

type Surface = OffscreenCanvas | HTMLCanvasElement;
interface Target {
  texture: WebGLTexture;
  framebuffer: WebGLFramebuffer;
  width: number;
  height: number;
}

const now = () => performance.now();

export class MaskPipeline {
  private readonly gl: WebGL2RenderingContext;
  private readonly programs = new Map<string, WebGLProgram>();
  private readonly floatTargets: boolean;
  private lost = false;
  private readonly frameTexture: WebGLTexture;
  private readonly maskTexture: WebGLTexture;
  private pictureTexture: WebGLTexture | null = null;
  private pictureSize: [number, number] = [1, 1];
  private picturePath: string | null = null;
  private work: Target[] = [];
  private quarter: Target[] = [];
  private history: [Target, Target] | null = null;
  private historySlot = 0;
  private hasHistory = false;
  private sizedFor = '';
  private readonly modelCanvas: OffscreenCanvas;
  private readonly geometry: ModelGeometry;
  private lastTimestamp = -1;
  private framesSinceCheck = 0;
  private gauss: { sigma: number; offsets: Float32Array; weights: Float32Array; total: number } = { sigma: -1, offsets: new Float32Array(), weights: new Float32Array(), total: 1 };
  private readonly locations = new Map<WebGLProgram, Map<string, WebGLUniformLocation | null>>();

  constructor(
    private readonly canvas: Surface,
    private readonly width: number,
    private readonly height: number,
    private readonly segmenter: PersonSegmenter,
    private options: MaskOptions,
  ) {
    canvas.width = width;
    canvas.height = height;
    const gl = canvas.getContext('webgl2', { alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false, preserveDrawingBuffer: true }) as WebGL2RenderingContext | null;
    if (!gl) throw new Error(GL_FAILED);
    this.gl = gl;
    (canvas as EventTarget).addEventListener('webglcontextlost', () => (this.lost = true));
    this.floatTargets = gl.getExtension('EXT_color_buffer_float') !== null;
    this.frameTexture = this.texture();
    this.maskTexture = this.texture();
    this.geometry = modelGeometry(width, height);
    this.modelCanvas = new OffscreenCanvas(this.geometry.width, this.geometry.height);
    const buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    for (const [name, source] of Object.entries({ MOMENTS, BOX, BOX_COEFFICIENTS, BOX_TEMPORAL, EDGE, WEIGHTED, GAUSS, COMPOSITE })) this.programs.set(name, this.program(source));
  }

  /** The options from now on; a new picture is loaded (within 10 s) before it is used. */
  async update(options: MaskOptions): Promise<void> {
    if (options.mode === 'virtual-background' && (options.imagePath !== this.picturePath || !this.pictureTexture)) await this.loadPicture(options.imagePath, options.imageBlob);
    if (options.quality !== this.options.quality) this.hasHistory = false;
    this.options = options;
  }

  resetHistory(): void {
    this.hasHistory = false;
  }

  /** A blank frame through every step, so that the first camera frame does not carry the start-up
   * (the model's first run, the shaders' compilation): a second of it would count as load. */
  warmUp(): void {
    const blank = new OffscreenCanvas(this.width, this.height);
    blank.getContext('2d')?.fillRect(0, 0, this.width, this.height);
    const frame = new VideoFrame(blank, { timestamp: 0 });
    try {
      this.process(frame).frame.close();
    } finally {
      frame.close();
    }
    this.hasHistory = false;
  }

  /** One frame through the mask; the result carries the input's timestamp and duration. */
  process(frame: VideoFrame): { frame: VideoFrame; stats: FrameStats } {
    if (this.lost || this.gl.isContextLost()) throw new Error(CONTEXT_LOST);
    const gl = this.gl;
    const started = now();
    const quality = this.options.quality;
    this.ensureTargets(quality);
    gl.bindTexture(gl.TEXTURE_2D, this.frameTexture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, frame);
    this.segment(frame);
    const segmented = now();
    this.refine();
    const refined = now();
    this.composite(quality);
    // Asking for errors waits for the GPU to finish: only every so many frames.
    if (++this.framesSinceCheck >= ERROR_CHECK_EVERY) {
      this.framesSinceCheck = 0;
      if (gl.getError() !== gl.NO_ERROR) throw new Error(GL_FAILED);
    }
    const output = new VideoFrame(this.canvas, { timestamp: frame.timestamp, ...(frame.duration === null ? {} : { duration: frame.duration }) });
    const done = now();
    return {
      frame: output,
      stats: { segmentationMs: segmented - started, refineMs: refined - segmented, compositeMs: done - refined, totalMs: done - started, width: this.width, height: this.height, timestamp: frame.timestamp, quality },
    };
  }

  destroy(): void {
    this.segmenter.close();
    this.gl.getExtension('WEBGL_lose_context')?.loseContext();
  }

  private segment(frame: VideoFrame): void {
    const gl = this.gl;
    const { width: mw, height: mh, rect } = this.geometry;
    const ctx = this.modelCanvas.getContext('2d');
    if (!ctx) throw new Error(GL_FAILED);
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, mw, mh);
    ctx.drawImage(frame, rect[0] * mw, rect[1] * mh, rect[2] * mw, rect[3] * mh);
    // The segmenter wants strictly increasing timestamps, whatever the camera's clock does.
    const timestamp = Math.max(this.lastTimestamp + 1, Math.round(frame.timestamp / 1000));
    this.lastTimestamp = timestamp;
    const confidence = this.segmenter.segment(this.modelCanvas, timestamp);
    const bytes = new Uint8Array(mw * mh);
    for (let i = 0; i < bytes.length; i += 1) bytes[i] = Math.round(Math.min(1, Math.max(0, confidence[i] ?? 0)) * 255);
    gl.bindTexture(gl.TEXTURE_2D, this.maskTexture);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.R8, mw, mh, 0, gl.RED, gl.UNSIGNED_BYTE, bytes);
  }

  private refine(): void {
    const [moments, across, coefficients, coefficientsAcross] = this.work as [Target, Target, Target, Target, Target];
    const { rect } = this.geometry;
    const packed = !this.floatTargets;
    this.pass('MOMENTS', moments, { frame: this.frameTexture, mask: this.maskTexture }, { rect });
    this.pass('BOX', across, { source: moments.texture }, { stepSize: [1 / moments.width, 0] });
    this.pass('BOX_COEFFICIENTS', coefficients, { source: across.texture }, { stepSize: [0, 1 / across.height], epsilon: MASK_TUNING.guidedEpsilon, packed });
    this.pass('BOX', coefficientsAcross, { source: coefficients.texture }, { stepSize: [1 / coefficients.width, 0] });
    const history = this.history!;
    const previous = history[this.historySlot]!;
    const next = history[1 - this.historySlot]!;
    this.pass(
      'BOX_TEMPORAL',
      next,
      { source: coefficientsAcross.texture, frame: this.frameTexture, previous: previous.texture },
      { stepSize: [0, 1 / coefficientsAcross.height], hasHistory: this.hasHistory, motionGain: MASK_TUNING.motionGain, minWeight: MASK_TUNING.emaMinWeight, packed },
    );
    this.historySlot = 1 - this.historySlot;
    this.hasHistory = true;
  }

  private composite(quality: MaskQuality): void {
    const alpha = this.history![this.historySlot]!.texture;
    const edge = this.work[4]!;
    const [weighted, blurH, blurV] = this.quarter as [Target, Target, Target];
    this.pass('EDGE', edge, { alphaMap: alpha }, { reach: [MASK_TUNING.wrapPixels / this.width, MASK_TUNING.wrapPixels / this.height] });
    const blur = this.options.mode === 'background-blur' ? this.options.blurRadius : 0;
    const usePicture = this.options.mode === 'virtual-background' && this.pictureTexture !== null;
    if (!usePicture) {
      const sigma = Math.max(0.5, (blur * this.height) / 720 / 4);
      this.pass('WEIGHTED', weighted, { frame: this.frameTexture, alphaMap: alpha }, {});
      if (sigma !== this.gauss.sigma) this.gauss = { sigma, ...gaussTaps(sigma) };
      const { offsets, weights, total } = this.gauss;
      this.pass('GAUSS', blurH, { source: weighted.texture }, { stepSize: [1 / weighted.width, 0], offsets, weights, total });
      this.pass('GAUSS', blurV, { source: blurH.texture }, { stepSize: [0, 1 / weighted.height], offsets, weights, total });
    }
    this.pass('COMPOSITE', null, { frame: this.frameTexture, alphaEdge: edge.texture, blurred: blurV.texture, picture: this.pictureTexture ?? this.frameTexture }, {
      usePicture,
      frameSize: [this.width, this.height],
      pictureSize: this.pictureSize,
      wrapWeight: quality === 'light' ? 0 : MASK_TUNING.wrapWeight,
    });
  }

  private async loadPicture(path: string, blob: Blob | undefined): Promise<void> {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const limit = new Promise<never>((_, fail) => (timer = setTimeout(() => fail(new Error('Background image load: timeout')), PICTURE_LIMIT_MS)));
    try {
      const bitmap = await Promise.race([this.fetchPicture(path, blob), limit]);
      const gl = this.gl;
      this.pictureTexture ??= this.texture();
      gl.bindTexture(gl.TEXTURE_2D, this.pictureTexture);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
      this.pictureSize = [bitmap.width, bitmap.height];
      this.picturePath = path;
      bitmap.close();
    } finally {
      clearTimeout(timer);
    }
  }

  private async fetchPicture(path: string, blob: Blob | undefined): Promise<ImageBitmap> {
    if (!path && !blob) throw new Error('Background image path missing');
    let source = blob;
    if (!source) {
      const response = await fetch(path);
      if (!response.ok) throw new Error(`Background image load: ${response.status}`);
      source = await response.blob();
    }
    return orientedBitmap(source);
  }

  private ensureTargets(quality: MaskQuality): void {
    const divisor = quality === 'light' ? 4 : 2;
    const key = `${this.width}x${this.height}:${quality}`;
    if (key === this.sizedFor) return;
    for (const target of [...this.work, ...this.quarter, ...(this.history ?? [])]) this.dropTarget(target);
    const w = Math.max(1, Math.round(this.width / divisor));
    const h = Math.max(1, Math.round(this.height / divisor));
    this.work = Array.from({ length: 5 }, () => this.target(w, h));
    this.history = [this.target(w, h), this.target(w, h)];
    const qw = Math.max(1, Math.round(this.width / 4));
    const qh = Math.max(1, Math.round(this.height / 4));
    this.quarter = Array.from({ length: 3 }, () => this.target(qw, qh));
    this.hasHistory = false;
    this.sizedFor = key;
  }

  private texture(): WebGLTexture {
    const gl = this.gl;
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return texture;
  }

  private target(width: number, height: number): Target {
    const gl = this.gl;
    const texture = this.texture();
    if (this.floatTargets) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA16F, width, height, 0, gl.RGBA, gl.HALF_FLOAT, null);
    else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    const framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) throw new Error(GL_FAILED);
    return { texture, framebuffer, width, height };
  }

  private dropTarget(target: Target): void {
    this.gl.deleteTexture(target.texture);
    this.gl.deleteFramebuffer(target.framebuffer);
  }

  private program(fragment: string): WebGLProgram {
    const gl = this.gl;
    const program = gl.createProgram();
    for (const [type, source] of [
      [gl.VERTEX_SHADER, VERTEX],
      [gl.FRAGMENT_SHADER, fragment],
    ] as const) {
      const shader = gl.createShader(type);
      if (!shader) throw new Error(GL_FAILED);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(`${GL_FAILED}: ${gl.getShaderInfoLog(shader) ?? ''}`);
      gl.attachShader(program, shader);
    }
    gl.bindAttribLocation(program, 0, 'position');
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(GL_FAILED);
    return program;
  }

  /** One full-surface draw into a target (null: the canvas) with textures and uniforms by name. */
  private pass(name: string, target: Target | null, textures: Record<string, WebGLTexture>, uniforms: Record<string, number | boolean | readonly number[] | Float32Array>): void {
    const gl = this.gl;
    const program = this.programs.get(name)!;
    gl.useProgram(program);
    gl.bindFramebuffer(gl.FRAMEBUFFER, target?.framebuffer ?? null);
    gl.viewport(0, 0, target?.width ?? this.width, target?.height ?? this.height);
    Object.entries(textures).forEach(([uniform, texture], unit) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.uniform1i(this.location(program, uniform), unit);
    });
    for (const [uniform, value] of Object.entries(uniforms)) {
      const at = this.location(program, uniform);
      if (typeof value === 'boolean') gl.uniform1i(at, value ? 1 : 0);
      else if (typeof value === 'number') gl.uniform1f(at, value);
      else if (value instanceof Float32Array) gl.uniform1fv(at, value);
      else if (value.length === 2) gl.uniform2f(at, value[0]!, value[1]!);
      else gl.uniform4f(at, value[0]!, value[1]!, value[2]!, value[3]!);
    }
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  }

  private location(program: WebGLProgram, name: string): WebGLUniformLocation | null {
    let known = this.locations.get(program);
    if (!known) this.locations.set(program, (known = new Map()));
    if (!known.has(name)) known.set(name, this.gl.getUniformLocation(program, name));
    return known.get(name)!;
  }
}
