import { availableParallelism } from 'node:os';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.ts'],
    globalSetup: ['e2e/globalSetup.ts'],
    // A worker's files share its loaded packages and its browsers; each file still starts from the
    // harness's and the stand-in's modules unevaluated (module-level counters and caches included).
    isolate: false,
    setupFiles: ['e2e/browsers.ts', 'freshAppModules.ts'],
    testTimeout: 60_000,
    // As the native tests: a journey that loses a race with a loaded machine gets a second run, and
    // fails only if it fails twice.
    retry: 1,
    hookTimeout: 120_000,
    // A poll waits for a state the page reaches on its own time; a loaded machine needs more than a second.
    expect: { poll: { timeout: 15_000 } },
    // Every file has its own stand-in and browser context. A worker is a whole Chromium: half the
    // cores, at most four, leave room for the native tests that run beside them; at least two, since
    // one browser leaves two cores about a third idle while its pages wait.
    fileParallelism: true,
    maxWorkers: Math.min(4, Math.max(2, Math.floor(availableParallelism() / 2))),
  },
});
