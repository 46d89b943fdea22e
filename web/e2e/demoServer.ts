// A test-only demo page of e2e/demo/ built into a private folder and served, with the worker's Chromium.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Browser } from 'playwright-core';
import { build, preview, type Alias, type PreviewServer } from 'vite';
import { sharedBrowser } from './browsers';

export interface DemoServer {
  origin: string;
  browser: Browser;
  close(): Promise<void>;
}

/** `page`: the demo's HTML file under e2e/demo/; `alias`: modules the demo build puts in place of others. */
export async function serveDemo(page: string, alias: Alias[] = []): Promise<DemoServer> {
  const out = await mkdtemp(join(tmpdir(), 'quorin-demo-'));
  const root = resolve(__dirname, '..');
  const config = { root, configFile: join(root, 'vite.config.ts'), logLevel: 'warn' as const, resolve: { alias } };
  await build({ ...config, build: { outDir: out, emptyOutDir: true, rollupOptions: { input: { demo: join(root, 'e2e/demo', page) } } } });
  const server: PreviewServer = await preview({ ...config, build: { outDir: out }, preview: { port: 0, host: '127.0.0.1', strictPort: false } });
  const browser = await sharedBrowser();
  return {
    origin: server.resolvedUrls?.local[0]?.replace(/\/$/, '') ?? '',
    browser,
    async close() {
      // The file's pages go with it; the browser stays for the worker's next file.
      await Promise.all(browser.contexts().map((context) => context.close()));
      await new Promise<void>((done) => server.httpServer.close(() => done()));
      await rm(out, { recursive: true, force: true });
    },
  };
}
