// The staff console's first paint against the frame's own, in the same runs: from pressing "Войти"
// to the signed-in frame's first paint, and from choosing "Админка" to the tab bar and the overview
// drawn. The operator's code is confirmed once before the timed opening, as an operator who already
// holds a staff grant meets the console; the goal is a console paint at most 0.8 of the frame's.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { startStandService } from '../tools/stand-service/src/server.js';

const require = createRequire(resolve('web/package.json'));
const { chromium } = require('playwright-core');
const OTPAuth = createRequire(resolve('tools/stand-service/package.json'))('otpauth');
const RUNS = Number(process.env.RUNS ?? 7);
const GOAL = 0.8;
const webRoot = resolve(process.argv[2] ?? 'build/web');
const SECRET = 'JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP';

const painted = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())))));

async function oneRun() {
  const profile = await mkdtemp(join(tmpdir(), 'quorin-bench-'));
  const service = await startStandService({ webRoot, dataDir: join(profile, 'stand'), livedIn: true });
  const context = await chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(`${service.origin}/login`);
    await page.getByRole('button', { name: 'Войти по почте' }).click();
    await page.getByLabel('Логин или почта').fill('alice');
    await page.getByLabel('Пароль', { exact: true }).fill('пароль-алисы');
    const signIn = await page.evaluate(() => performance.now());
    await page.getByRole('button', { name: 'Войти', exact: true }).click();
    await page.locator('.app-frame .server-rail .rail-item[aria-label="Северный клуб"]').waitFor();
    const frame = (await painted(page)) - signIn;
    // Alice becomes an operator after signing in (a secret set before would ask her code at sign-in).
    await fetch(`${service.origin}/__stand/admin`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-stand-token': service.controlToken },
      body: JSON.stringify({ steamId64: '76561198000000001', isAdmin: true, protected: true, mfaSecret: SECRET }),
    });
    await page.reload();

    const home = page.getByRole('button', { name: 'Личные сообщения', exact: true });
    const entry = page.getByRole('button', { name: /^Админка/ }).first();
    await entry.click();
    await page.getByLabel('Код из приложения').fill(new OTPAuth.TOTP({ secret: OTPAuth.Secret.fromBase32(SECRET) }).generate());
    await page.getByRole('button', { name: 'Подтвердить' }).click();
    await page.getByRole('navigation', { name: 'Разделы консоли' }).waitFor();
    await home.click();
    await entry.waitFor();

    const opened = await page.evaluate(() => performance.now());
    await entry.click();
    await page.getByRole('navigation', { name: 'Разделы консоли' }).waitFor();
    await page.getByText('Регистрации', { exact: true }).waitFor();
    const console_ = (await painted(page)) - opened;
    return { frame, console: console_ };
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
const consoleMs = median(runs.map((run) => run.console));
const ratio = consoleMs / frame;
console.log(`sign-in to the frame's first paint: median ${frame.toFixed(0)} ms over ${RUNS} runs`);
console.log(`"Админка" to the tabs and the overview drawn: median ${consoleMs.toFixed(0)} ms over ${RUNS} runs`);
console.log(`console / frame: ${ratio.toFixed(2)} (goal ≤ ${GOAL}) ${ratio <= GOAL ? 'met' : 'MISSED'}`);
process.exitCode = ratio <= GOAL ? 0 : 1;
