// The members table of a server's settings against the members pane, both of 5,000 members, in
// one run: frame times while each scrolls top to bottom a step per frame. The table's p95 frame time
// should stay within 1.2 times the pane's.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startStandService } from '../tools/stand-service/src/server.js';
import { launchBrowser, signIn } from './signedInPage.mjs';

const MEMBERS = 5000;
const STEP_PX = Number(process.env.STEP_PX ?? 40);
const LIMIT = 1.2;
const webRoot = resolve(process.argv[2] ?? 'build/web');
const token = 'bench-members-table';
const percentile = (sorted, share) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];

/** Frame times while the element under `selector` scrolls to its end and nothing more arrives. */
const scrollFrames = (page, selector) =>
  page.evaluate(
    ({ step, selector }) =>
      new Promise((done) => {
        const scroller = document.querySelector(selector);
        const deltas = [];
        let last = performance.now();
        const startedAt = last;
        let still = 0;
        const tick = (now) => {
          deltas.push(now - last);
          last = now;
          const before = scroller.scrollTop;
          scroller.scrollTop = before + step;
          still = scroller.scrollTop === before ? still + 1 : 0;
          if (still > 60 || now - startedAt > 240_000) return done(deltas.slice(1).sort((a, b) => a - b));
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
    { step: STEP_PX, selector },
  );

const line = (name, sorted) =>
  `${name}: ${sorted.length} frames, median ${percentile(sorted, 0.5).toFixed(1)} ms, p95 ${percentile(sorted, 0.95).toFixed(1)} ms, worst ${sorted.at(-1).toFixed(1)} ms`;

const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-'));
const service = await startStandService({ webRoot, dataDir: join(profile, 'stand'), livedIn: true, controlToken: token });
const control = async (path, body) => (await fetch(`${service.origin}/__stand/${path}`, { method: 'POST', headers: { 'x-stand-token': token, 'content-type': 'application/json' }, body: JSON.stringify(body) })).json();
const context = await launchBrowser(profile);
try {
  const big = await control('seed-people', { members: MEMBERS });
  const club = await control('seed-members-table', { members: MEMBERS - 2 });
  const page = await signIn(context, service.origin);

  await page.goto(`${service.origin}/channels/${big.guildId}/921000000000000001`);
  await page.locator('.members-list .member').first().waitFor({ timeout: 30_000 });
  await page.waitForTimeout(1000);
  const pane = await scrollFrames(page, '.members-list');

  await page.goto(`${service.origin}/channels/${club.guildId}/931000000000000001`);
  await page.getByRole('button', { name: 'Настройки сервера' }).click();
  await page.locator('.settings-rail-item', { hasText: 'Участники' }).first().click();
  await page.locator('.mt-count', { hasText: '100 участников' }).waitFor({ timeout: 30_000 });
  // Every page read first, so the scroll measures drawing alone.
  for (let more = page.getByRole('button', { name: 'Показать ещё' }); (await more.count()) > 0; ) {
    await more.click();
    await page.waitForFunction(() => !document.querySelector('.mt-next button[disabled]'));
  }
  await page.locator('.mt-count', { hasText: `${MEMBERS} участников` }).waitFor({ timeout: 60_000 });
  // Clicking "Показать ещё" scrolled the list to its end; the measure starts from the top, as the pane's.
  await page.evaluate(() => (document.querySelector('.mt-body').scrollTop = 0));
  await page.waitForTimeout(1000);
  const table = await scrollFrames(page, '.mt-body');

  const ratio = percentile(table, 0.95) / percentile(pane, 0.95);
  console.log(`${MEMBERS} members, ${STEP_PX} px a frame`);
  console.log(line('members pane', pane));
  console.log(line('members table', table));
  console.log(`p95 ratio table/pane ${ratio.toFixed(2)} (limit ${LIMIT})`);
  process.exitCode = ratio <= LIMIT ? 0 : 1;
} finally {
  await context.close();
  await service.close();
  await rm(profile, { recursive: true, force: true });
}
