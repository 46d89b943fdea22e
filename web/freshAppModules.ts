// The pure-logic files share a worker instead of starting one per file, but each file still starts
// from the app's modules unevaluated, no mock of an earlier file, real timers
// and untouched globals: what a file of its own would see. Runs before each file (a setup file).
import { afterAll, vi } from 'vitest';

type ModuleNode = { promise?: unknown; exports?: unknown; evaluated: boolean; importers: Set<string> };
type WorkerState = { evaluatedModules: { idToModuleMap: Map<string, ModuleNode> } };

const worker = (globalThis as { __vitest_worker__?: WorkerState }).__vitest_worker__;
const mocker = (globalThis as { __vitest_mocker__?: { reset(): void } }).__vitest_mocker__;
// A Vitest that keeps these elsewhere must fail the run, not leak one file's modules into the next.
if (!worker?.evaluatedModules?.idToModuleMap || typeof mocker?.reset !== 'function') {
  throw new Error('freshAppModules: this Vitest keeps its module graph elsewhere; update the set-up');
}

// Kept: Vitest itself and the bundled packages (pure code). A package Node loaded itself comes back
// from Node's own cache; one that runs through Vitest (fake-indexeddb, which fills globals) runs again.
const kept = /\/vitest\/dist\/|vitest-virtual-\w+\/dist|\/@vitest\/|\/node_modules\/\.vite\//;
const self = new URL(import.meta.url).pathname;

mocker.reset();
worker.evaluatedModules.idToModuleMap.forEach((node, id) => {
  if (kept.test(id) || id === self || id.startsWith(`${self}?`)) return;
  node.promise = undefined;
  node.exports = undefined;
  node.evaluated = false;
  node.importers.clear();
});
vi.useRealTimers();
vi.unstubAllGlobals();
vi.unstubAllEnvs();

// Globals as the worker's first file found them: a module that fills a global once (`??=`) must
// meet the unfilled one again, not an earlier file's closure over its old module.
const firstGlobals = Symbol.for('quorin.firstGlobals');
const scope = globalThis as unknown as Record<PropertyKey, unknown>;
const first = scope[firstGlobals] as Map<PropertyKey, PropertyDescriptor> | undefined;
if (!first) {
  const taken = new Map<PropertyKey, PropertyDescriptor>();
  for (const key of Reflect.ownKeys(globalThis)) taken.set(key, Object.getOwnPropertyDescriptor(globalThis, key)!);
  Object.defineProperty(globalThis, firstGlobals, { value: taken });
} else {
  for (const key of Reflect.ownKeys(globalThis)) {
    if (key !== firstGlobals && !first.has(key)) Reflect.deleteProperty(globalThis, key);
  }
  for (const [key, was] of first) {
    const now = Object.getOwnPropertyDescriptor(globalThis, key);
    if (!now || now.value !== was.value || now.get !== was.get || now.set !== was.set) Object.defineProperty(globalThis, key, was);
  }
}

// A file's timers end with it, as they did with its worker: an earlier file's poller must not call
// the next file's stubs. Set after the globals are put back, so the wrappers never pile up.
const pending = new Set<ReturnType<typeof setTimeout>>();
for (const name of ['setTimeout', 'setInterval'] as const) {
  const start = globalThis[name] as (...args: unknown[]) => ReturnType<typeof setTimeout>;
  const tracked = (...args: unknown[]) => {
    const timer = start(...args);
    pending.add(timer);
    return timer;
  };
  // `util.promisify` and `name` read the original's own properties.
  Object.defineProperties(tracked, Object.getOwnPropertyDescriptors(start));
  Object.defineProperty(globalThis, name, { ...Object.getOwnPropertyDescriptor(globalThis, name), value: tracked });
}
// Its imports end with it too: one still loading when the next file's modules are reset would
// evaluate its graph there before that file's mocks are in, and hand it the real modules (a lazy
// chunk of this file meeting the next one's mocked store). Timers go first, so that none starts another.
afterAll(async () => {
  const stopTimers = () => pending.forEach((timer) => clearTimeout(timer));
  stopTimers();
  await vi.dynamicImportSettled();
  stopTimers();
});
