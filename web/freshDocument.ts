// The DOM files share a worker too, but each one gets a window of its own (document, storage,
// location, listeners), made as Vitest makes a worker's: jsdom is loaded once per worker instead of
// once per file. Runs before each file, after freshAppModules.ts, which has put the globals back as
// the worker's first file found them (with the first window's properties).
import { Blob as NodeBlob } from 'node:buffer';
import { createRequire } from 'node:module';
import { runInNewContext } from 'node:vm';
import { afterAll } from 'vitest';
import { builtinEnvironments } from 'vitest/runtime';

type Jsdom = { window: { close(): void } };
type ModuleNode = { evaluated: boolean };
type WorkerState = { config: { environmentOptions?: Record<string, unknown> }; evaluatedModules: { idToModuleMap: Map<string, ModuleNode> } };
type Worker = { nodeClasses: Record<'Blob' | 'FormData' | 'Request', unknown>; current: Jsdom };

const scope = globalThis as unknown as Record<PropertyKey, unknown>;
const state = scope.__vitest_worker__ as WorkerState;
const documentGetter = Object.getOwnPropertyDescriptor(globalThis, 'document')?.get;
if (!documentGetter || !(scope.jsdom as Jsdom | undefined)?.window) {
  throw new Error('freshDocument: this worker has no jsdom window to renew; run it in a jsdom project');
}

// Kept across files: a property freshAppModules cannot delete (not configurable).
const slot = Symbol.for('quorin.freshDocument');
let worker = scope[slot] as Worker | undefined;
if (!worker) {
  // Vitest's window setup reads these three from the global and wraps them; by now the global
  // holds the first window's Blob and FormData and Vitest's wrapped Request.
  const form = await new Response(new URLSearchParams()).formData();
  worker = {
    nodeClasses: { Blob: NodeBlob, FormData: form.constructor, Request: Object.getPrototypeOf(scope.Request) },
    current: scope.jsdom as Jsdom,
  };
  Object.defineProperty(globalThis, slot, { value: worker });
} else {
  worker.current.window.close();
  // A window's properties are laid on the global only where it lacks them: the first window's
  // (all made by one getter, the one behind `document`) go first, or its storage would stay. The
  // language's own classes stay for jsdom's code to use; every window replaces them anyway.
  const source = String(documentGetter);
  const language = new Set<PropertyKey>(runInNewContext('Object.getOwnPropertyNames(globalThis)'));
  for (const key of Reflect.ownKeys(globalThis)) {
    const getter = Object.getOwnPropertyDescriptor(globalThis, key)?.get;
    if (getter && String(getter) === source && !language.has(key)) Reflect.deleteProperty(globalThis, key);
  }
  for (const [key, value] of Object.entries(worker.nodeClasses)) {
    Object.defineProperty(globalThis, key, { value, writable: true, configurable: true });
  }
  await builtinEnvironments.jsdom.setup(globalThis, state.config.environmentOptions ?? {});
  worker.current = scope.jsdom as Jsdom;
  // The testing library (required by Node, not by Vitest) binds its `screen` to the document it
  // was loaded with.
  const { cache } = createRequire(import.meta.url);
  for (const id of Object.keys(cache)) if (id.includes('/node_modules/@testing-library/')) delete cache[id];
}

// What a file rendered is unmounted at its end, as its own worker's end used to drop it: effects
// left running would otherwise act on the next file's window.
afterAll(async () => {
  const loaded = [...state.evaluatedModules.idToModuleMap].some(([id, node]) => node.evaluated && id.includes('/@testing-library/react/'));
  if (loaded) (await import('@testing-library/react')).cleanup();
});
