// The user settings window's open-to-first-paint beside the signed-in frame's own first paint
// (sign-in to the frame, as bench/web-frame.mjs measures it), both in each run with the stand-in's
// lived-in account. Goal: the window opens in at most half the frame's time.
import { resolve } from 'node:path';
import { painted, reportAgainstFrame, runAgainstFrame } from './signedInPage.mjs';

const RUNS = Number(process.env.RUNS ?? 7);
const webRoot = resolve(process.argv[2] ?? 'build/web');

const oneRun = () =>
  runAgainstFrame(webRoot, async (page) => {
    const gear = page.getByRole('button', { name: 'Настройки пользователя' });
    await gear.waitFor();
    const opened = await page.evaluate(() => performance.now());
    await gear.click();
    await page.getByRole('dialog', { name: 'Настройки' }).getByRole('heading', { level: 2 }).waitFor();
    return { window: (await painted(page)) - opened };
  });

const runs = [];
for (let run = 0; run < RUNS; run += 1) runs.push(await oneRun());
reportAgainstFrame(runs, 'window', 'settings window open to first paint', 0.5);
