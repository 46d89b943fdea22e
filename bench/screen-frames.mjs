// The screen frame worker's cost per 1080p BGRA frame against a bare `new VideoFrame` plus
// `close()` of the same buffer, both in one module worker of one Chromium, in alternating rounds.
import { join } from 'node:path';
import { pageModules, requireWeb, web } from './webModules.mjs';

const { chromium } = requireWeb('playwright-core');
const ROUNDS = Number(process.env.ROUNDS ?? 9);
const FRAMES = Number(process.env.FRAMES ?? 120);
const GOAL = 1.2;

// The worker's own modules, compiled as they are, served beside the bench worker.
const screen = join(web, 'src/services/bridge/screen');
const compiled = pageModules(screen, ['frameWriter', 'frameFormat']);
compiled['/bench.js'] = `
import { FrameWriter } from './frameWriter.js';
import { writeFrame } from './frameFormat.js';
const W = 1920, H = 1080;
const INIT = { format: 'BGRA', codedWidth: W, codedHeight: H, layout: [{ offset: 0, stride: W * 4 }], colorSpace: { primaries: 'bt709', transfer: 'iec61966-2-1', matrix: 'rgb', fullRange: true } };
const buffers = (n, round) => Array.from({ length: n }, (_, i) => writeFrame(W, H, round * n + i, (round * n + i) * 33333, 'BGRA'));
async function bare(list) {
  const start = performance.now();
  list.forEach((buffer, i) => new VideoFrame(new Uint8Array(buffer, 28), { ...INIT, timestamp: i }).close());
  return performance.now() - start;
}
async function worker(list) {
  let done = 0;
  const writer = new FrameWriter({ makeFrame: (data, init) => new VideoFrame(data, init), post: () => {}, now: () => Date.now() });
  writer.open(new WritableStream({ write(frame) { frame.close(); } }), 0);
  const start = performance.now();
  for (const buffer of list) writer.frame(buffer);
  while (writer.counters.отдано + writer.counters.сброшено < list.length) await new Promise((r) => setTimeout(r, 0));
  const spent = performance.now() - start;
  writer.stop();
  return spent;
}
onmessage = async ({ data: { rounds, frames } }) => {
  const out = { bare: [], worker: [] };
  for (let round = 0; round < rounds; round += 1) {
    const order = round % 2 === 0 ? ['bare', 'worker'] : ['worker', 'bare'];
    for (const kind of order) {
      const list = buffers(frames, round);
      out[kind].push((kind === 'bare' ? await bare(list) : await worker(list)) / frames);
    }
  }
  postMessage(out);
};`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage();
  await page.route('http://bench.quorin.test/**', (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path === '/') return route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>bench</title>' });
    const body = compiled[path];
    return body ? route.fulfill({ contentType: 'text/javascript', body }) : route.fulfill({ status: 404, body: '' });
  });
  await page.goto('http://bench.quorin.test/');
  const result = await page.evaluate(
    ({ rounds, frames }) =>
      new Promise((resolve, reject) => {
        const w = new Worker('/bench.js', { type: 'module' });
        w.onmessage = (event) => resolve(event.data);
        w.onerror = (event) => reject(new Error(event.message));
        w.postMessage({ rounds, frames });
      }),
    { rounds: ROUNDS, frames: FRAMES },
  );
  const bare = median(result.bare);
  const worker = median(result.worker);
  const ratio = worker / bare;
  console.log(`frame worker ${worker.toFixed(3)} ms/frame, bare VideoFrame+close ${bare.toFixed(3)} ms/frame: ${ratio.toFixed(2)}× (goal ≤ ${GOAL}×)`);
  process.exitCode = ratio <= GOAL ? 0 : 1;
} finally {
  await browser.close();
}
