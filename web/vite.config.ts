import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { brandMarkMarkup } from './src/kit/brandMarkShape';
import { writeSounds } from '../tools/sfx/makeSounds.mjs';
import { dfFiles } from './dfFiles';
import { rnnoiseAssets } from './rnnoiseAssets';
import { mediapipeAssets } from './mediapipeAssets';
import { publicSite } from './publicSite';
import { buildDefines } from './buildDefines';
import { logicTestFiles } from './logicTestFiles';

// The native build passes its own output folder; by hand the pages land in ../build/web.
const outDir = process.env.QUORIN_WEB_OUT ?? resolve(__dirname, '../build/web');

const define = buildDefines();

const logicTests = logicTestFiles(__dirname, ['src', 'df']);

// Packages that fill globals or hold the document when loaded (the testing library binds its
// `screen` to it) run through Vitest, so that each file's fresh start runs them again.
const sharedWorker = (setupFiles: string[]) => ({
  isolate: false,
  setupFiles: ['freshAppModules.ts', ...setupFiles],
  server: { deps: { inline: ['fake-indexeddb', /@testing-library\//] } },
});
const freshDocument = 'freshDocument.ts';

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
    rolldownOptions: {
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
    // The heaviest screens take seconds in jsdom when every core is busy, and so does a hook that loads
    // a module afresh; a timeout is for hangs.
    testTimeout: 20_000,
    hookTimeout: 20_000,
    // Setting up jsdom costs more than most files' tests: pure logic runs in plain Node, and only
    // the screens' tests (.tsx) and the files that say `@vitest-environment jsdom` get a DOM.
    projects: [
      // A file's packages stay loaded in its worker for the next file (loading them was most of a
      // file's time); the set-ups give each file fresh app modules, mocks, timers and globals, and
      // the DOM files a window of their own.
      { extends: true, test: { name: 'logic', include: logicTests.plain, environment: 'node', ...sharedWorker([]) } },
      { extends: true, test: { name: 'logic-dom', include: logicTests.dom, environment: 'jsdom', ...sharedWorker([freshDocument]) } },
      {
        extends: true,
        test: { name: 'screens', include: ['src/**/*.test.tsx'], environment: 'jsdom', ...sharedWorker([freshDocument, 'src/kit/screenTestSetup.ts']) },
      },
      // A file that sets its environment's options needs a worker made with them.
      { extends: true, test: { name: 'logic-own', include: logicTests.own, environment: 'node' } },
    ],
  },
});
