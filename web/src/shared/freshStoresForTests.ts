// The tests' stand-in for zustand's two store makers: every store they make is remembered, so that a
// test file can start from each store's first state although the files share one module graph.
import { create as makeBound } from '../../node_modules/zustand/esm/react.mjs';
import { createStore as makeVanilla } from '../../node_modules/zustand/esm/vanilla.mjs';

export * from '../../node_modules/zustand/esm/vanilla.mjs';
export * from '../../node_modules/zustand/esm/react.mjs';

interface Resettable {
  getInitialState(): unknown;
  setState(state: unknown, replace: true): void;
}

const made = new Set<Resettable>();

function remembered<T extends Resettable>(store: T): T {
  made.add(store);
  return store;
}

const rememberEach = <M extends (init: never) => Resettable>(make: M) =>
  ((init?: Parameters<M>[0]) => (init ? remembered(make(init)) : (later: Parameters<M>[0]) => remembered(make(later)))) as unknown as M;

export const create = rememberEach(makeBound as never) as unknown as typeof makeBound;
export const createStore = rememberEach(makeVanilla as never) as unknown as typeof makeVanilla;

/** Puts every store made so far back in the state it was made with. */
export function freshStores(): void {
  for (const store of made) store.setState(store.getInitialState(), true);
}
