// The page benchmarks' headless Chromium and their sign-in as alice at the stand-in.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { startStandService } from '../tools/stand-service/src/server.js';

const { chromium } = createRequire(resolve('web/package.json'))('playwright-core');

export const launchBrowser = (profile, extraArgs = []) =>
  chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu', ...extraArgs], viewport: { width: 1280, height: 800 } });

/** The sign-in form filled in as alice, "Войти" not yet pressed: where a timing of the sign-in starts. */
export async function filledSignIn(context, origin, tab = undefined) {
  const page = tab ?? context.pages()[0] ?? (await context.newPage());
  await page.goto(`${origin}/login`);
  await page.getByRole('button', { name: 'Войти по почте' }).click();
  await page.getByLabel('Логин или почта').fill('alice');
  await page.getByLabel('Пароль', { exact: true }).fill('пароль-алисы');
  return page;
}

/** Signs in as alice on the context's first tab, or on `tab`. */
export async function signIn(context, origin, tab = undefined) {
  const page = await filledSignIn(context, origin, tab);
  await page.getByRole('button', { name: 'Войти', exact: true }).click();
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  return page;
}

/** The time after the next two frames: what a timing of a first paint ends with. */
export const painted = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())))));

/** Prints the medians of the frame's first paint and of `what` over the runs, and their ratio against `goal`; true when met. */
export function reportAgainstFrame(runs, what, label, goal) {
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const frame = median(runs.map((run) => run.frame));
  const measured = median(runs.map((run) => run[what]));
  const ratio = measured / frame;
  console.log(`sign-in to the frame's first paint: median ${frame.toFixed(0)} ms over ${runs.length} runs`);
  console.log(`${label}: median ${measured.toFixed(0)} ms over ${runs.length} runs`);
  console.log(`ratio ${ratio.toFixed(2)} (goal: at most ${goal}, ${ratio <= goal ? 'met' : 'NOT met'})`);
  return ratio <= goal;
}

/**
 * One run on a fresh stand-in with the lived-in account: the time from pressing "Войти" to the
 * frame's first paint, then what `measure(page, service)` times on the signed-in page.
 */
export async function runAgainstFrame(webRoot, measure) {
  const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-'));
  const service = await startStandService({ webRoot, dataDir: join(profile, 'stand'), livedIn: true });
  const context = await launchBrowser(profile);
  try {
    const page = await filledSignIn(context, service.origin);
    const signIn = await page.evaluate(() => performance.now());
    await page.getByRole('button', { name: 'Войти', exact: true }).click();
    await page.locator('.app-frame .server-rail .rail-item[aria-label="Северный клуб"]').waitFor();
    const frame = (await painted(page)) - signIn;
    return { frame, ...(await measure(page, service)) };
  } finally {
    await context.close();
    await service.close();
    await rm(profile, { recursive: true, force: true });
  }
}
