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
      (window as unknown as { __QUORIN_INTERNALS__: unknown }).__QUORIN_INTERNALS__ = {
        invoke: async (command: string) => replies[command],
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
    const response = await route.fetch({ url: h.service.origin + url.pathname + url.search });
    await route.fulfill({ response });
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
