// The members pane of a server with 5,000 members: frame times while it scrolls top to bottom a
// step per frame (median, 95th percentile, worst), with the rows in the page along the way and the
// members the pane held at the end, as later pages arrive near the end.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startStandService } from '../tools/stand-service/src/server.js';
import { frameFigures, percentile, scrollFrames } from './scrollFrames.mjs';
import { launchBrowser, signIn } from './signedInPage.mjs';

const MEMBERS = 5000;
const STEP_PX = Number(process.env.STEP_PX ?? 40);
const webRoot = resolve(process.argv[2] ?? 'build/web');
const token = 'bench-members';

const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-'));
const service = await startStandService({ webRoot, dataDir: join(profile, 'stand'), livedIn: true, controlToken: token });
const control = async (path, body) => (await fetch(`${service.origin}/__stand/${path}`, { method: 'POST', headers: { 'x-stand-token': token, 'content-type': 'application/json' }, body: JSON.stringify(body) })).json();
const context = await launchBrowser(profile);
try {
  const { guildId } = await control('seed-people', { members: MEMBERS });
  const page = await signIn(context, service.origin);
  await page.goto(`${service.origin}/channels/${guildId}/921000000000000001`);
  await page.locator('.members-list .member').first().waitFor({ timeout: 30_000 });
  await page.waitForTimeout(1000);

  const frames = await scrollFrames(page, '.members-list', '.members-slot', STEP_PX);
  const held = await page.evaluate(() => {
    const state = window.__quoval?.store?.useApp.getState();
    return state?.guild?.members?.length ?? null;
  });
  const figures = frameFigures(frames);
  const rows = [...frames.rendered].sort((a, b) => a - b);
  console.log(`members pane of ${MEMBERS} members, ${STEP_PX} px a frame`);
  console.log(`scrolled to the end in ${(frames.ms / 1000).toFixed(1)} s, ${figures.count} frames: median ${figures.median.toFixed(1)} ms, p95 ${figures.p95.toFixed(1)} ms, worst ${figures.worst.toFixed(1)} ms`);
  console.log(`rows in the page: median ${percentile(rows, 0.5)}, most ${rows.at(-1)}; members held at the end: ${held}`);
} finally {
  await context.close();
  await service.close();
  await rm(profile, { recursive: true, force: true });
}
