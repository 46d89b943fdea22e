// Named lazy chunks: every screen outside the frame loads by name, so that a hover, a menu or the
// idle queue can start its load before it is shown. A load is shared until it settles; a failure is
// forgotten, so the next render tries again.
import { createElement, lazy, type ComponentType, type LazyExoticComponent } from 'react';

export class ОтказКуска extends Error {
  readonly имя: string;
  readonly причина: unknown;
  constructor(имя: string, причина: unknown) {
    super(`кусок «${имя}» не загрузился`);
    this.name = 'ОтказКуска';
    this.имя = имя;
    this.причина = причина;
  }
}

type Module = Record<string, unknown>;
interface Entry {
  load: () => Promise<Module>;
  firstScreen: boolean;
}

const registry = new Map<string, Entry>();
const running = new Map<string, Promise<Module>>();

/** The chunk's module; one shared load at a time, a failed one forgotten. */
export function loadChunk(name: string): Promise<Module> {
  const entry = registry.get(name);
  if (!entry) return Promise.reject(new ОтказКуска(name, new Error('кусок не зарегистрирован')));
  const known = running.get(name);
  if (known) return known;
  const promise = entry.load().then(
    (module) => module,
    (error: unknown) => {
      running.delete(name);
      throw new ОтказКуска(name, error);
    },
  );
  running.set(name, promise);
  return promise;
}

export const chunkLoader = (name: string): (() => Promise<Module>) | null => (registry.has(name) ? () => loadChunk(name) : null);

/** Starts a load by name; failures while preloading are nobody's business. */
export function preloadChunk(name: string): void {
  if (registry.has(name)) loadChunk(name).catch(() => undefined);
}

export type ChunkComponent<P> = ComponentType<P> & { preload(): void };

const renewals = new Map<string, Set<() => void>>();

/**
 * React keeps a lazy component's failure for good. The guard that shows a chunk's failure renews
 * the chunk's components once it has shown it, so that the next render loads again; renewing any
 * earlier would let React's own retries of the failed tree start load after load.
 */
export function renewChunk(name: string): void {
  for (const renew of renewals.get(name) ?? []) renew();
}

function component<P extends object>(name: string, label: string, pick: (module: Module) => unknown): ChunkComponent<P> {
  const fresh = (): LazyExoticComponent<ComponentType<P>> => lazy(async () => ({ default: pick(await loadChunk(name)) as ComponentType<P> }));
  let current = fresh();
  const known = renewals.get(name) ?? new Set();
  known.add(() => (current = fresh()));
  renewals.set(name, known);
  const Chunk = ((props: P) => createElement(current, props)) as ChunkComponent<P>;
  Chunk.displayName = `Кусок(${label})`;
  Chunk.preload = () => preloadChunk(name);
  return Chunk;
}

interface ChunkOptions {
  первыйЭкран?: boolean;
}

/** Names a chunk's loader; its components may be made elsewhere with `chunkPart`. */
export function registerChunk(name: string, load: () => Promise<Module>, options: ChunkOptions = {}): void {
  registry.set(name, { load, firstScreen: options.первыйЭкран === true });
}

/**
 * One named component of a chunk that the application's table registers, so that a feature shows a
 * lazy screen without importing the table above it.
 */
export function chunkPart<P extends object>(name: string, exportName: string): ChunkComponent<P> {
  return component<P>(name, `${name}.${exportName}`, (module) => module[exportName]);
}

/** A chunk whose module's default export is its component. */
export function кусок<P extends object>(name: string, load: () => Promise<{ default: ComponentType<P> }>, options: ChunkOptions = {}): ChunkComponent<P> {
  registerChunk(name, load as () => Promise<Module>, options);
  return component<P>(name, name, (module) => module.default);
}

/** A chunk with several named components. */
export function lazyChunks<M extends Module, K extends keyof M & string>(
  name: string,
  load: () => Promise<M>,
  exports: readonly K[],
  options: ChunkOptions = {},
): { [E in K]: ChunkComponent<M[E] extends ComponentType<infer P extends object> ? P : never> } {
  registerChunk(name, load, options);
  const result = {} as Record<string, unknown>;
  for (const key of exports) result[key] = chunkPart(name, key);
  return result as never;
}

/** Tests only: forget what was registered and loaded. */
export function resetChunksForTests(): void {
  registry.clear();
  running.clear();
  renewals.clear();
}
