// The page benchmarks' headless Chromium and their sign-in as alice at the stand-in.
import { resolve } from 'node:path';
import { createRequire } from 'node:module';

const { chromium } = createRequire(resolve('web/package.json'))('playwright-core');

export const launchBrowser = (profile, extraArgs = []) =>
  chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu', ...extraArgs], viewport: { width: 1280, height: 800 } });

/** The sign-in form filled in as alice, "Войти" not yet pressed: where a timing of the sign-in starts. */
export async function filledSignIn(context, origin) {
  const page = context.pages()[0] ?? (await context.newPage());
  await page.goto(`${origin}/login`);
  await page.getByRole('button', { name: 'Войти по почте' }).click();
  await page.getByLabel('Логин или почта').fill('alice');
  await page.getByLabel('Пароль', { exact: true }).fill('пароль-алисы');
  return page;
}

export async function signIn(context, origin) {
  const page = await filledSignIn(context, origin);
  await page.getByRole('button', { name: 'Войти', exact: true }).click();
  await page.locator('main[data-app="quorin"][data-gateway="up"]').waitFor();
  return page;
}
