// The staff console's first paint against the frame's own, in the same runs: from pressing "Войти"
// to the signed-in frame's first paint, and from choosing "Админка" to the tab bar and the overview
// drawn. The operator's code is confirmed once before the timed opening, as an operator who already
// holds a staff grant meets the console; the goal is a console paint at most 0.8 of the frame's.
import { resolve } from 'node:path';
import { createRequire } from 'node:module';
import { painted, reportAgainstFrame, runAgainstFrame } from './signedInPage.mjs';

const OTPAuth = createRequire(resolve('tools/stand-service/package.json'))('otpauth');
const RUNS = Number(process.env.RUNS ?? 7);
const webRoot = resolve(process.argv[2] ?? 'build/web');
const SECRET = 'JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP';

const oneRun = () =>
  runAgainstFrame(webRoot, async (page, service) => {
    // Alice becomes an operator after signing in (a secret set before would ask her code at sign-in).
    await fetch(`${service.origin}/__stand/admin`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-stand-token': service.controlToken },
      body: JSON.stringify({ steamId64: '76561198000000001', isAdmin: true, protected: true, mfaSecret: SECRET }),
    });
    await page.reload();
    const home = page.getByRole('button', { name: 'Личные сообщения', exact: true });
    const entry = page.getByRole('button', { name: /^Админка/ }).first();
    const tabs = page.getByRole('navigation', { name: 'Разделы консоли' });
    await entry.click();
    await page.getByLabel('Код из приложения').fill(new OTPAuth.TOTP({ secret: OTPAuth.Secret.fromBase32(SECRET) }).generate());
    await page.getByRole('button', { name: 'Подтвердить' }).click();
    await tabs.waitFor();
    await home.click();
    await entry.waitFor();

    const opened = await page.evaluate(() => performance.now());
    await entry.click();
    await tabs.waitFor();
    await page.getByText('Регистрации', { exact: true }).waitFor();
    return { console: (await painted(page)) - opened };
  });

const runs = [];
for (let run = 0; run < RUNS; run += 1) runs.push(await oneRun());
process.exitCode = reportAgainstFrame(runs, 'console', '"Админка" to the tabs and the overview drawn', 0.8) ? 0 : 1;
