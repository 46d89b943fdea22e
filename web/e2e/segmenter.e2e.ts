// The selfie model as the build ships it (patched with its metadata), loaded by the product's own
// segmenter code on a page (classic loader) and in a module worker (module loader): on the
// astronaut portrait of scikit-image (NASA, public domain) both masks overlap a reference outline
// of the person, traced and checked by hand, by at least 0.85. The helmet she holds in front of
// her is neither person nor room: its box is left out of the count.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { createServer, type ViteDevServer } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { sharedBrowser } from './browsers';

const SIDE = 256;
// The person's outline in the 256×256 picture, clockwise from the top of the head.
const OUTLINE: [number, number][] = [
  [112, 7], [130, 9], [145, 20], [150, 35], [148, 50], [140, 62], [132, 76], [150, 95], [153, 115], [150, 135], [172, 140], [178, 160], [181, 175], [181, 256],
  [10, 256], [10, 215], [12, 180], [18, 140], [30, 127], [45, 112], [57, 97], [72, 80], [88, 72], [80, 55], [77, 40], [85, 20], [98, 10],
];
const inHelmet = (x: number, y: number) => x >= 138 && y >= 170;

function inOutline(x: number, y: number): boolean {
  let inside = false;
  for (let i = 0, j = OUTLINE.length - 1; i < OUTLINE.length; j = i, i += 1) {
    const [x1, y1] = OUTLINE[i]!;
    const [x2, y2] = OUTLINE[j]!;
    if (y1 > y !== y2 > y && x < ((x2 - x1) * (y - y1)) / (y2 - y1) + x1) inside = !inside;
  }
  return inside;
}

function overlap(mask: number[]): number {
  let both = 0;
  let either = 0;
  for (let y = 0; y < SIDE; y += 1)
    for (let x = 0; x < SIDE; x += 1) {
      if (inHelmet(x, y)) continue;
      const reference = inOutline(x + 0.5, y + 0.5);
      const person = (mask[y * SIDE + x] ?? 0) > 0.5;
      if (reference && person) both += 1;
      if (reference || person) either += 1;
    }
  return both / either;
}

let server: ViteDevServer;
let page: Page;
const picture = [...readFileSync(resolve(import.meta.dirname, 'segmenter/astronaut.jpg'))];

beforeAll(async () => {
  server = await createServer({ configFile: resolve(import.meta.dirname, '../vite.config.ts'), server: { port: 0, host: '127.0.0.1' }, logLevel: 'warn' });
  await server.listen();
  page = await (await sharedBrowser()).newPage();
  await page.goto(`${server.resolvedUrls!.local[0]}e2e/segmenter/index.html`);
  await page.waitForFunction(() => typeof window.pageMask === 'function');
});
afterAll(async () => {
  await page?.context().close();
  await server?.close();
});

describe('the selfie model the build ships', () => {
  it.each(['pageMask', 'workerMask'] as const)('finds the person on the portrait (%s)', async (variant) => {
    const mask = await page.evaluate(([name, bytes]) => window[name](new Uint8Array(bytes)), [variant, picture] as const);
    expect(mask).toHaveLength(SIDE * SIDE);
    expect(overlap(mask)).toBeGreaterThanOrEqual(0.85);
  });
});
