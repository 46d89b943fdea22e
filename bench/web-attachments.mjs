// Attachments in real Chromium against the stand-in: preparing a 12-megapixel JPEG dropped on the
// chat (header read, decoding in the codec worker, the 1600 px WebP poster; from the drop to the
// tile's preview), and upload tiles through the staging pipeline over HTTP (10 small files, the
// limit of one message, from choosing to the last staged card).
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startStandService } from '../tools/stand-service/src/server.js';
import { launchBrowser, signIn } from './signedInPage.mjs';

const webRoot = resolve(process.argv[2] ?? 'build/web');
const ROUNDS = Number(process.env.ROUNDS ?? 5);
const CHANNEL = '/channels/910000000000000001/912000000000000001';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-attachments-'));
const service = await startStandService({ webRoot, dataDir: join(profile, 'stand'), livedIn: true });
const context = await launchBrowser(profile);
try {
  const page = await signIn(context, service.origin);
  await page.goto(`${service.origin}${CHANNEL}`);
  await page.locator('.composer textarea').waitFor();
  await page.evaluate(async () => {
    const canvas = new OffscreenCanvas(4000, 3000);
    const context = canvas.getContext('2d');
    const gradient = context.createLinearGradient(0, 0, 4000, 3000);
    gradient.addColorStop(0, '#2a6');
    gradient.addColorStop(1, '#a26');
    context.fillStyle = gradient;
    context.fillRect(0, 0, 4000, 3000);
    for (let i = 0; i < 4000; i += 1) {
      context.fillStyle = `hsl(${i % 360} 60% 50%)`;
      context.fillRect((i * 7919) % 4000, (i * 104729) % 3000, 40, 40);
    }
    window.benchPhoto = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.9 });
  });
  const photoBytes = await page.evaluate(() => window.benchPhoto.size);

  const prepare = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const ms = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const chat = document.querySelector('.chat');
          const data = new DataTransfer();
          data.items.add(new File([window.benchPhoto], 'снимок.jpg', { type: 'image/jpeg' }));
          const started = performance.now();
          const watch = new MutationObserver(() => {
            if (document.querySelector('.staging-tile img')) {
              watch.disconnect();
              resolve(performance.now() - started);
            }
          });
          watch.observe(document.body, { subtree: true, childList: true, attributes: true });
          chat.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
        }),
    );
    prepare.push(ms);
    await page.locator('.staging-card:not(.staging-tile)').waitFor();
    await page.getByRole('button', { name: 'Убрать снимок.jpg' }).click();
  }

  const tiles = [];
  const files = Array.from({ length: 10 }, (_, i) => ({ name: `f${i}.txt`, mimeType: 'text/plain', buffer: Buffer.from(`файл ${i}`) }));
  for (let round = 0; round < ROUNDS; round += 1) {
    const started = await page.evaluate(() => performance.now());
    await page.locator('.composer input[type="file"]').setInputFiles(files);
    await page.waitForFunction(() => document.querySelectorAll('.staging-card:not(.staging-tile)').length === 10 && !document.querySelector('.staging-tile'));
    tiles.push((await page.evaluate(() => performance.now())) - started);
    while ((await page.locator('.staging-card:not(.staging-tile)').count()) > 0) await page.locator('.staging-card [title="Удалить"]').first().click();
  }

  console.log(`12-megapixel JPEG (${(photoBytes / 1048576).toFixed(1)} MiB): drop to prepared preview, median of ${ROUNDS}: ${median(prepare).toFixed(0)} ms (all: ${prepare.map((v) => v.toFixed(0)).join(', ')})`);
  const perTile = median(tiles) / 10;
  console.log(`upload tiles: 10 files staged one after another, median of ${ROUNDS}: ${median(tiles).toFixed(0)} ms (${perTile.toFixed(1)} ms a tile, ${(1000 / perTile).toFixed(0)} tiles/s)`);
} finally {
  await context.close();
  await service.close();
  await rm(profile, { recursive: true, force: true });
}
