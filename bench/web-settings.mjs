// The user settings window's open-to-first-paint beside the signed-in frame's own first paint
// (sign-in to the frame, as bench/web-frame.mjs measures it), both in each run with the stand-in's
// lived-in account. Goal: the window opens in at most half the frame's time.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startStandService } from '../tools/stand-service/src/server.js';
import { filledSignIn, launchBrowser } from './signedInPage.mjs';

const RUNS = Number(process.env.RUNS ?? 7);
const webRoot = resolve(process.argv[2] ?? 'build/web');

const painted = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())))));

async function oneRun() {
  const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-'));
  const service = await startStandService({ webRoot, dataDir: join(profile, 'stand'), livedIn: true });
  const context = await launchBrowser(profile);
  try {
    const page = await filledSignIn(context, service.origin);
    const signIn = await page.evaluate(() => performance.now());
    await page.getByRole('button', { name: 'Войти', exact: true }).click();
    await page.locator('.app-frame .server-rail .rail-item[aria-label="Северный клуб"]').waitFor();
    const frame = (await painted(page)) - signIn;
    const gear = page.getByRole('button', { name: 'Настройки пользователя' });
    await gear.waitFor();
    const opened = await page.evaluate(() => performance.now());
    await gear.click();
    await page.getByRole('dialog', { name: 'Настройки' }).getByRole('heading', { level: 2 }).waitFor();
    const window = (await painted(page)) - opened;
    return { frame, window };
  } finally {
    await context.close();
    await service.close();
    await rm(profile, { recursive: true, force: true });
  }
}

const runs = [];
for (let run = 0; run < RUNS; run += 1) runs.push(await oneRun());
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const frame = median(runs.map((run) => run.frame));
const window = median(runs.map((run) => run.window));
const ratio = window / frame;
console.log(`sign-in to the frame's first paint: median ${frame.toFixed(0)} ms over ${RUNS} runs`);
console.log(`settings window open to first paint: median ${window.toFixed(0)} ms over ${RUNS} runs`);
console.log(`ratio ${ratio.toFixed(2)} (goal: at most 0.5, ${ratio <= 0.5 ? 'met' : 'NOT met'})`);
