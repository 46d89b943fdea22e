// The page as the desktop shell serves it: from the shell's own host, with the script bridge, and
// the service reached by absolute origin.
import { readFile } from 'node:fs/promises';
import { extname, join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useHarness } from './harness';
import { WEB_OUT } from './webOut';

const TYPES: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.webmanifest': 'application/manifest+json' };

const h = useHarness();

async function shellPage(storedToken: string, silentService = false): Promise<Page> {
  const page = await h.context.newPage();
  await page.addInitScript((token) => {
    // Listeners get the shell's event record {event, id, payload}.
    const handlers = new Map<string, (record: { event: string; id: number; payload: unknown }) => void>();
    const emitted: [string, unknown][] = [];
    (window as unknown as { __emitted: typeof emitted }).__emitted = emitted;
    (window as unknown as { __QUORIN_INTERNALS__: unknown }).__QUORIN_INTERNALS__ = {
      invoke: async () => undefined,
      listen: async (event: string, handler: (record: { event: string; id: number; payload: unknown }) => void) => {
        handlers.set(event, handler);
        return () => handlers.delete(event);
      },
      emit: async (event: string, payload: unknown) => {
        emitted.push([event, payload]);
        if (event === 'app-token-get') setTimeout(() => handlers.get('app-token')?.({ event: 'app-token', id: 1, payload: token }), 0);
        if (event === 'app-vault-get') setTimeout(() => handlers.get('app-vault')?.({ event: 'app-vault', id: 2, payload: '' }), 0);
      },
    };
  }, storedToken);
  await page.route('http://quorin.localhost/**', async (route) => {
    const path = new URL(route.request().url()).pathname;
    const file = extname(path) === '' ? '/index.html' : path;
    try {
      const body = await readFile(join(WEB_OUT, file));
      await route.fulfill({ status: 200, body, contentType: TYPES[extname(file)] ?? 'application/octet-stream' });
    } catch {
      await route.fulfill({ status: 404, body: '' });
    }
  });
  // The service's web host is down; its CDN host is the stand-in.
  await page.route('https://quoval.ru/**', (route) => route.abort('connectionrefused'));
  await page.route('https://cdn.quoval.ru/**', async (route) => {
    const url = new URL(route.request().url());
    if (silentService && url.pathname === '/auth/me') return; // never answered
    const response = await route.fetch({ url: h.service.origin + url.pathname + url.search });
    await route.fulfill({ response });
  });
  await page.goto('http://quorin.localhost/');
  return page;
}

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
    const signIn = await fetch(`${h.service.origin}/auth/local/login`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ identifier: 'alice', password: 'пароль-алисы' }),
    });
    const cookie = (signIn.headers.get('set-cookie') ?? '').split(';')[0];
    const { token } = (await (
      await fetch(`${h.service.origin}/auth/app-token`, { method: 'POST', headers: { cookie, 'x-quorin-login-window': '1' } })
    ).json()) as { token: string };
    const page = await shellPage(token);
    await page.locator('main[data-app="quorin"]').waitFor();
    expect(await page.locator('.app-shell-user').textContent()).toBe('Алиса');
    const me = h.service.state.log.filter((entry) => entry.path === '/auth/me');
    expect(me.at(-1)?.authorization).toBe('Bearer …');
    await page.close();
  });
});
