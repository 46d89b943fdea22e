// The page as the desktop shell serves it: from the shell's own host, with a script bridge that
// answers the commands a test names (every other command answers nothing), and the service reached
// by absolute origin.
import { readFile } from 'node:fs/promises';
import { extname, join } from 'node:path';
import type { Page } from 'playwright-core';
import type { Harness } from './harness';
import { WEB_OUT } from './webOut';

const TYPES: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.webmanifest': 'application/manifest+json' };

export interface ShellPageOptions {
  /** The service never answers "/auth/me". */
  silentService?: boolean;
  /** Replies by command name. */
  answers?: Record<string, unknown>;
}

export async function openShellPage(h: Harness, storedToken: string, { silentService = false, answers = {} }: ShellPageOptions = {}): Promise<Page> {
  const page = await h.context.newPage();
  await page.addInitScript(
    ({ token, replies }) => {
      // Listeners get the shell's event record {event, id, payload}.
      const handlers = new Map<string, (record: { event: string; id: number; payload: unknown }) => void>();
      const emitted: [string, unknown][] = [];
      (window as unknown as { __emitted: typeof emitted }).__emitted = emitted;
      const invoked: string[] = [];
      (window as unknown as { __invoked: typeof invoked }).__invoked = invoked;
      // The stored token outlives a reload of the page, as the shell's file does.
      const TOKEN_KEY = '__shell_token';
      const stored = () => sessionStorage.getItem(TOKEN_KEY) ?? token;
      (window as unknown as { __QUORIN_INTERNALS__: unknown }).__QUORIN_INTERNALS__ = {
        invoke: async (command: string) => {
          invoked.push(command);
          return replies[command];
        },
        listen: async (event: string, handler: (record: { event: string; id: number; payload: unknown }) => void) => {
          handlers.set(event, handler);
          return () => handlers.delete(event);
        },
        emit: async (event: string, payload: unknown) => {
          emitted.push([event, payload]);
          if (event === 'app-token-store') sessionStorage.setItem(TOKEN_KEY, typeof payload === 'string' ? payload : '');
          if (event === 'app-token-get') setTimeout(() => handlers.get('app-token')?.({ event: 'app-token', id: 1, payload: stored() }), 0);
          if (event === 'app-vault-get') setTimeout(() => handlers.get('app-vault')?.({ event: 'app-vault', id: 2, payload: '' }), 0);
        },
      };
    },
    { token: storedToken, replies: answers },
  );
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
    // Outside the browser's cookie jar: the shell's page is another site, so the service's cookie
    // (the login window's) is neither sent nor set by its requests.
    const request = route.request();
    const headers = Object.fromEntries(Object.entries(await request.allHeaders()).filter(([name]) => name !== 'cookie' && !name.startsWith(':')));
    const body = request.postDataBuffer();
    const answer = await fetch(h.service.origin + url.pathname + url.search, { method: request.method(), headers, body: body ? new Uint8Array(body) : undefined });
    const kept = [...answer.headers].filter(([name]) => !['set-cookie', 'content-encoding', 'content-length'].includes(name));
    await route.fulfill({ status: answer.status, headers: Object.fromEntries(kept), body: Buffer.from(await answer.arrayBuffer()) });
  });
  await page.goto('http://quorin.localhost/');
  return page;
}

/** The token the login window would hand the shell for this person. */
export async function appToken(h: Harness, identifier: string, password: string): Promise<string> {
  const signIn = await fetch(`${h.service.origin}/auth/local/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ identifier, password }),
  });
  const cookie = (signIn.headers.get('set-cookie') ?? '').split(';')[0];
  const { token } = (await (await fetch(`${h.service.origin}/auth/app-token`, { method: 'POST', headers: { cookie, 'x-quorin-login-window': '1' } })).json()) as { token: string };
  return token;
}

/**
 * The login window: the service's own page with the trip the shell injects and a script bridge that
 * records the login commands; `finish_app_login` is accepted.
 */
export async function openLoginWindow(h: Harness): Promise<Page> {
  const page = await h.context.newPage();
  await page.addInitScript(() => {
    const invoked: [string, unknown][] = [];
    (window as unknown as { __invoked: typeof invoked }).__invoked = invoked;
    Object.defineProperty(window, '__QUOVAL_LOGIN_TRIP__', { value: 'f'.repeat(64), writable: false, configurable: false });
    (window as unknown as { __QUORIN_INTERNALS__: unknown }).__QUORIN_INTERNALS__ = {
      invoke: async (command: string, args: unknown) => {
        invoked.push([command, args]);
        return command === 'finish_app_login';
      },
      listen: async () => () => undefined,
      emit: async () => undefined,
    };
  });
  await page.goto(`${h.service.origin}/?app=1`);
  return page;
}

/** The login commands the login window's page invoked. */
export const loginCommands = (page: Page) => page.evaluate(() => (window as unknown as { __invoked: [string, unknown][] }).__invoked);
