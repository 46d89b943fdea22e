// The whole camera background path per 720p frame with the shipped selfie model (the delegate the
// page picks: the CPU one on software graphics), against a bare page that runs the same model on
// the same frames with the vision tasks' own sample settings (image segmenter, category mask, video
// mode, CPU delegate) and draws the frame; both in one page of one Chromium, in alternating rounds.
import { join } from 'node:path';
import { requireWeb, web } from './webModules.mjs';

const { chromium } = requireWeb('playwright-core');
const { createServer } = requireWeb('vite');
const ROUNDS = Number(process.env.ROUNDS ?? 3);
const FRAMES = Number(process.env.FRAMES ?? 10);
const GOAL = 1.3;

const server = await createServer({ configFile: join(web, 'vite.config.ts'), root: web, server: { port: 0, host: '127.0.0.1' }, logLevel: 'error' });
await server.listen();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage();
  await page.goto(`${server.resolvedUrls.local[0]}e2e/segmenter/index.html`);
  await page.waitForFunction(() => typeof window.pageMask === 'function');
  const result = await page.evaluate(
    async ({ rounds, frames }) => {
      const { loadSegmenter } = await import('/src/features/voiceEngine/camera/mask/loadSegmenter.ts');
      const { MaskPipeline } = await import('/src/features/voiceEngine/camera/mask/maskPipeline.ts');
      const { LANDSCAPE_MODEL } = await import('/src/features/voiceEngine/camera/mask/maskSettings.ts');
      const { FilesetResolver, ImageSegmenter } = await import('/node_modules/@mediapipe/tasks-vision/vision_bundle.mjs');
      const W = 1280;
      const H = 720;
      const source = new OffscreenCanvas(W, H);
      const paint = source.getContext('2d');
      const frame = (i) => {
        paint.fillStyle = `hsl(${(i * 7) % 360} 40% 40%)`;
        paint.fillRect(0, 0, W, H);
        paint.fillStyle = '#d9a98a';
        paint.beginPath();
        paint.ellipse(W / 2 + (i % 20), H * 0.45, W * 0.12, H * 0.3, 0, 0, Math.PI * 2);
        paint.fill();
        return new VideoFrame(source, { timestamp: (i + 1) * 33333 });
      };
      const pipeline = new MaskPipeline(new OffscreenCanvas(W, H), W, H, await loadSegmenter('vision', LANDSCAPE_MODEL), { mode: 'background-blur', blurRadius: 24, quality: 'precise' });
      const files = await FilesetResolver.forVisionTasks('/mediapipe');
      const sample = await ImageSegmenter.createFromOptions(files, { baseOptions: { modelAssetPath: LANDSCAPE_MODEL, delegate: 'CPU' }, runningMode: 'VIDEO', outputCategoryMask: true, outputConfidenceMasks: false });
      const shown = new OffscreenCanvas(W, H).getContext('2d');
      const stages = [];
      const runs = {
        product: (input) => {
          const out = pipeline.process(input);
          stages.push(out.stats);
          out.frame.close();
        },
        bare: (input, i) => {
          shown.drawImage(input, 0, 0);
          sample.segmentForVideo(input, i, (result) => result.categoryMask?.getAsUint8Array());
        },
      };
      let clock = 0;
      const round = (kind) => {
        const start = performance.now();
        for (let i = 0; i < frames; i += 1) {
          clock += 1;
          const input = frame(clock);
          runs[kind](input, clock * 33);
          input.close();
        }
        return (performance.now() - start) / frames;
      };
      round('product');
      round('bare');
      const out = { product: [], bare: [] };
      for (let r = 0; r < rounds; r += 1) for (const kind of r % 2 === 0 ? ['bare', 'product'] : ['product', 'bare']) out[kind].push(round(kind));
      const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
      out.stages = ['segmentationMs', 'refineMs', 'compositeMs'].map((key) => `${key} ${median(stages.map((s) => s[key])).toFixed(1)}`).join(', ');
      return out;
    },
    { rounds: ROUNDS, frames: FRAMES },
  );
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const product = median(result.product);
  const bare = median(result.bare);
  console.log('stages (median):', result.stages);
  console.log(`background path ${product.toFixed(1)} ms per 720p frame, bare sample page ${bare.toFixed(1)} ms: ${(product / bare).toFixed(2)}× (goal ≤ ${GOAL}×)`);
  process.exitCode = product / bare <= GOAL ? 0 : 1;
} finally {
  await browser.close();
  await server.close();
}
