// A count that moves when what was started before goes stale (a reset, a new socket, another
// account): work captures it when it starts and drops its result once the count has moved.
export interface Generation {
  /** A check that stays true until the count moves. */
  capture(): () => boolean;
  /** Everything captured before is stale from now on. */
  advance(): void;
  /** The count itself, for keys that must differ from one generation to the next. */
  current(): number;
}

export function createGeneration(): Generation {
  let count = 0;
  return {
    capture() {
      const started = count;
      return () => started === count;
    },
    advance() {
      count += 1;
    },
    current: () => count,
  };
}
