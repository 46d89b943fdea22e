// The page as the desktop shell serves it: from the shell's own host, with the script bridge, and
// the service reached by absolute origin.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useHarness } from './harness';
import { appToken, openShellPage } from './shellPage';

const h = useHarness();
const shellPage = (token: string, silentService = false) => openShellPage(h, token, { silentService });

const emitted = (page: Page) => page.evaluate(() => (window as unknown as { __emitted: [string, unknown][] }).__emitted);

describe('in the desktop shell', () => {
  it('probes the origins, shows only the login window button and asks the shell for it', async () => {
    const page = await shellPage('');
    await page.getByRole('button', { name: 'Открыть окно входа' }).waitFor();
    const events = await emitted(page);
    expect(events.map(([event]) => event)).toEqual(expect.arrayContaining(['app-token-get', 'app-vault-get', 'ui-ready']));
    expect(events).toContainEqual(['app-login', 'https://cdn.quoval.ru']);
    expect(await page.getByLabel('Пароль').count()).toBe(0);
    await page.close();
  });

  it('tells the shell "ui-offline" after 12 s of loading', async () => {
    const page = await shellPage('', true);
    await page.waitForTimeout(11_000);
    expect((await emitted(page)).map(([event]) => event)).not.toContain('ui-offline');
    await expect.poll(async () => (await emitted(page)).map(([event]) => event), { timeout: 5000 }).toContain('ui-offline');
    await page.close();
  });

  it('signs in with the token the shell keeps, sent as a bearer token', async () => {
    const page = await shellPage(await appToken(h, 'alice', 'пароль-алисы'));
    await page.locator('main[data-app="quorin"]').waitFor();
    expect(await page.locator('.app-shell-user').textContent()).toBe('Алиса');
    const me = h.service.state.log.filter((entry) => entry.path === '/auth/me');
    expect(me.at(-1)?.authorization).toBe('Bearer …');
    await page.close();
  });
});
