// A test-only demo page of e2e/demo/ built into a private folder and served, with the worker's Chromium.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Browser } from 'playwright-core';
import react from '@vitejs/plugin-react';
import { build, preview, type Alias, type InlineConfig, type PreviewServer } from 'vite';
import { buildDefines } from '../buildDefines';
import { sharedBrowser } from './browsers';

export interface DemoServer {
  origin: string;
  browser: Browser;
  close(): Promise<void>;
}

const root = resolve(__dirname, '..');

/**
 * A build of demo pages alone: the page's own code with the build's names, none of the application
 * build's steps (its sounds, voice-processing and vision files, the public site it renders into the
 * application's folder), which made a demo build about 25 s of processor against under 2 s.
 */
export function demoBuildConfig(pages: Record<string, string>, outDir: string, alias: Alias[] = []): InlineConfig {
  return {
    root,
    configFile: false,
    logLevel: 'warn',
    plugins: [react()],
    define: buildDefines(),
    resolve: { alias },
    // Beside the application's own files, which name theirs under assets/.
    build: { outDir, emptyOutDir: true, assetsDir: 'demo-assets', target: 'chrome102', rollupOptions: { input: Object.fromEntries(Object.entries(pages).map(([name, page]) => [name, join(root, 'e2e/demo', page)])) } },
  };
}

/** `page`: the demo's HTML file under e2e/demo/; `alias`: modules the demo build puts in place of others. */
export async function serveDemo(page: string, alias: Alias[] = []): Promise<DemoServer> {
  const out = await mkdtemp(join(tmpdir(), 'quorin-demo-'));
  const config = demoBuildConfig({ demo: page }, out, alias);
  await build(config);
  const server: PreviewServer = await preview({ ...config, preview: { port: 0, host: '127.0.0.1', strictPort: false } });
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
