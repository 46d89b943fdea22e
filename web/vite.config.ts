import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { brandMarkMarkup } from './src/kit/brandMarkShape';
import { writeSounds } from '../tools/sfx/makeSounds.mjs';
import { dfFiles } from './dfFiles';
import { rnnoiseAssets } from './rnnoiseAssets';
import { mediapipeAssets } from './mediapipeAssets';
import { publicSite } from './publicSite';

// The native build passes its own output folder; by hand the pages land in ../build/web.
const outDir = process.env.QUORIN_WEB_OUT ?? resolve(__dirname, '../build/web');

// The service's web host and CDN host, in probing order. A local stand-in is named at build time:
// QUORIN_SERVICE_ORIGINS=http://127.0.0.1:47180
const serviceOrigins = (process.env.QUORIN_SERVICE_ORIGINS ?? 'https://quoval.ru,https://cdn.quoval.ru')
  .split(',')
  .map((origin) => origin.trim().replace(/\/+$/, ''))
  .filter((origin) => origin !== '');

// The build's version and number, which the page reports to the service as its own.
const version = (JSON.parse(readFileSync(resolve(import.meta.dirname, 'package.json'), 'utf8')) as { version: string }).version;
const buildId = readFileSync(resolve(import.meta.dirname, 'public/build-id.txt'), 'utf8').trim();

// The public site's canonical origin, contact address and search verification key; loopback defaults.
const verification = process.env.QUORIN_SITE_VERIFICATION ?? null;
if (verification !== null && !/^[0-9a-f]{32}$/.test(verification)) throw new Error('QUORIN_SITE_VERIFICATION: 32 lower-case hex digits');
const site = {
  origin: (process.env.QUORIN_SITE_ORIGIN ?? 'http://localhost').replace(/\/+$/, ''),
  contact: process.env.QUORIN_SITE_CONTACT ?? 'support@localhost',
  verification,
};

const define = {
  __QUORIN_SERVICE_ORIGINS__: JSON.stringify(serviceOrigins),
  __QUORIN_VERSION__: JSON.stringify(version),
  __QUORIN_BUILD_ID__: JSON.stringify(buildId),
  __QUORIN_SITE__: JSON.stringify(site),
};

const iconBundle = { enabled: true, include: ['@phosphor-icons/react'], exclude: ['react'] };

export default defineConfig({
  plugins: [
    react(),
    // The boot screen draws the same mark as the page, before any script has run.
    { name: 'boot-brand-mark', transformIndexHtml: (html) => html.replace('<!--brand-mark-->', brandMarkMarkup('boot-wave')) },
    // The interface sounds are made from their recipe, before the public files are copied or served.
    { name: 'interface-sounds', buildStart: () => writeSounds(resolve(import.meta.dirname, 'public/sfx')) },
    dfFiles(),
    rnnoiseAssets(),
    mediapipeAssets(),
    publicSite(outDir, define),
  ],
  define,
  build: {
    outDir,
    emptyOutDir: true,
    // The shell's engine is Chromium 102; the same pages also run in current browsers.
    target: 'chrome102',
    rollupOptions: {
      input: {
        index: resolve(__dirname, 'index.html'),
        offline: resolve(__dirname, 'offline.html'),
      },
    },
  },
  test: {
    // A file's time went mostly to loading modules: the icon pack alone is some 4,500 files, read
    // again by every file; bundled once per run it is one. React stays outside, the one copy the
    // tests' own imports use.
    deps: { optimizer: { client: iconBundle, ssr: iconBundle } },
    // A worker thread starts in a fraction of a child process's time, and each file still has its own.
    pool: 'threads',
    // The heaviest screens take seconds in jsdom when every core is busy; a timeout is for hangs.
    testTimeout: 20_000,
    // Setting up jsdom costs more than most files' tests: pure logic runs in plain Node, and only
    // the screens' tests (.tsx) and the files that say `@vitest-environment jsdom` get a DOM.
    projects: [
      { extends: true, test: { name: 'logic', include: ['src/**/*.test.ts', 'df/**/*.test.ts'], environment: 'node' } },
      { extends: true, test: { name: 'screens', include: ['src/**/*.test.tsx'], environment: 'jsdom', setupFiles: ['src/kit/screenTestSetup.ts'] } },
    ],
  },
});
