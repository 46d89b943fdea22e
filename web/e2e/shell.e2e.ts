// The page as the desktop shell serves it: from the shell's own host, with the script bridge, and
// the service reached by absolute origin.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { signInByMail, useHarness } from './harness';
import { appToken, loginCommands, openLoginWindow, openShellPage } from './shellPage';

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

  it('signing out stays out: the login window asks to sign in again and hands the shell no token', async () => {
    await h.context.clearCookies();
    const tokenOf = async (loginWindow: Page) => {
      await expect.poll(async () => (await loginCommands(loginWindow)).map(([command]) => command)).toContain('finish_app_login');
      return ((await loginCommands(loginWindow)).find(([command]) => command === 'finish_app_login')![1] as { token: string }).token;
    };
    const first = await openLoginWindow(h);
    await signInByMail(first, 'alice', 'пароль-алисы');
    const token = await tokenOf(first);
    await first.close();

    const page = await shellPage(token);
    await page.locator('main[data-app="quorin"]').waitFor();
    await page.getByRole('button', { name: /^Мой профиль и статус/ }).click();
    await page.getByRole('button', { name: 'Выйти' }).click();
    await page.getByRole('button', { name: 'Открыть окно входа' }).waitFor();
    expect(await emitted(page)).toContainEqual(['app-login', 'https://cdn.quoval.ru']);
    expect(await page.evaluate(() => sessionStorage.getItem('__shell_token'))).toBe('');

    // The login window keeps the service's cookie of the first sign-in; it no longer signs anyone in.
    const again = await openLoginWindow(h);
    await again.getByRole('button', { name: 'Войти по почте' }).waitFor();
    expect((await loginCommands(again)).map(([command]) => command)).not.toContain('finish_app_login');
    await signInByMail(again, 'alice', 'пароль-алисы');
    expect(await tokenOf(again)).not.toBe(token);
    await again.close();
    await page.close();
  });
});
