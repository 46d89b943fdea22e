// The person mask pipeline's cost per 720p frame with the drawn mask source against a bare WebGL2
// pass that only copies the same frame to its canvas and takes a frame of it, both in one page of
// one Chromium (SwiftShader), in alternating rounds.
import { join } from 'node:path';
import { pageModules, requireWeb, web } from './webModules.mjs';

const { chromium } = requireWeb('playwright-core');
const ROUNDS = Number(process.env.ROUNDS ?? 5);
const FRAMES = Number(process.env.FRAMES ?? 30);
const GOAL = 2;

// The pipeline's own modules, compiled as they are.
const mask = join(web, 'src/features/voiceEngine/camera/mask');
const compiled = pageModules(mask, ['maskPipeline', 'maskShaders', 'maskSettings', 'personSegmenter']);
// The one module from outside the folder, served beside the others.
Object.assign(compiled, pageModules(join(web, 'src/shared'), ['pictureBitmap']));
compiled['/maskPipeline.js'] = compiled['/maskPipeline.js'].replace("from '../../../../shared/pictureBitmap'", "from './pictureBitmap.js'");
compiled['/bench.js'] = `
import { MaskPipeline } from './maskPipeline.js';
import { drawnSegmenter } from './personSegmenter.js';
const W = 1280, H = 720;
const source = new OffscreenCanvas(W, H);
const paint = source.getContext('2d');
function frame(i) {
  paint.fillStyle = 'hsl(' + (i * 7) % 360 + ' 40% 40%)';
  paint.fillRect(0, 0, W, H);
  paint.fillStyle = '#eee';
  paint.fillRect((i * 13) % W, 200, 300, 300);
  return new VideoFrame(source, { timestamp: i * 33333 });
}
function copier() {
  const canvas = new OffscreenCanvas(W, H);
  const gl = canvas.getContext('webgl2', { alpha: false, antialias: false, depth: false, stencil: false, preserveDrawingBuffer: true });
  const compile = (type, text) => { const s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; };
  const program = gl.createProgram();
  gl.attachShader(program, compile(gl.VERTEX_SHADER, '#version 300 es\\nin vec2 p;out vec2 uv;void main(){uv=p*0.5+0.5;gl_Position=vec4(p,0,1);}'));
  gl.attachShader(program, compile(gl.FRAGMENT_SHADER, '#version 300 es\\nprecision highp float;in vec2 uv;out vec4 c;uniform sampler2D f;void main(){c=texture(f,vec2(uv.x,1.0-uv.y));}'));
  gl.bindAttribLocation(program, 0, 'p');
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  const texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  return (input) => {
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, input);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    gl.getError();
    return new VideoFrame(canvas, { timestamp: input.timestamp });
  };
}
const pipeline = new MaskPipeline(new OffscreenCanvas(W, H), W, H, drawnSegmenter(), { mode: 'background-blur', blurRadius: 24, quality: 'precise' });
const copy = copier();
const stages = [];
const runs = { bare: (input) => copy(input), mask: (input) => { const r = pipeline.process(input); stages.push(r.stats); return r.frame; } };
window.stages = () => ['segmentationMs', 'refineMs', 'compositeMs'].map((k) => k + ' ' + (stages.map((s) => s[k]).sort((a, b) => a - b)[stages.length >> 1]).toFixed(1)).join(', ');
async function round(kind, from) {
  const start = performance.now();
  for (let i = 0; i < ${FRAMES}; i += 1) {
    const input = frame(from + i);
    const out = runs[kind](input);
    input.close();
    out.close();
  }
  return (performance.now() - start) / ${FRAMES};
}
window.bench = async (rounds) => {
  const out = { bare: [], mask: [] };
  await round('mask', 0);
  await round('bare', 0);
  for (let r = 0; r < rounds; r += 1) for (const kind of r % 2 === 0 ? ['bare', 'mask'] : ['mask', 'bare']) out[kind].push(await round(kind, r * ${FRAMES}));
  return out;
};`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
try {
  const page = await browser.newPage();
  await page.route('http://bench.quorin.test/**', (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path === '/') return route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>bench</title><script type="module" src="/bench.js"></script>' });
    const body = compiled[path];
    return body ? route.fulfill({ contentType: 'text/javascript', body }) : route.fulfill({ status: 404, body: '' });
  });
  await page.goto('http://bench.quorin.test/');
  await page.waitForFunction(() => typeof window.bench === 'function');
  const result = await page.evaluate((rounds) => window.bench(rounds), ROUNDS);
  const bare = median(result.bare);
  const masked = median(result.mask);
  const ratio = masked / bare;
  console.log('stages (median):', await page.evaluate(() => window.stages()));
  console.log(`mask pipeline ${masked.toFixed(2)} ms per 720p frame, bare WebGL2 copy ${bare.toFixed(2)} ms: ${ratio.toFixed(2)}× (goal ≤ ${GOAL}×)`);
  process.exitCode = ratio <= GOAL ? 0 : 1;
} finally {
  await browser.close();
}
