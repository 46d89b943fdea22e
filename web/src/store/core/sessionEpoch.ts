// Session epochs: a module's epoch moves when the module is reset, so an answer to a request started
// before reads as stale and is dropped.
export interface SessionEpoch {
  /** A check that stays true until the epoch moves. */
  capture(): () => boolean;
  /** Everything captured before is stale from now on. */
  advance(): void;
}

export function createSessionEpoch(): SessionEpoch {
  let epoch = 0;
  return {
    capture() {
      const started = epoch;
      return () => started === epoch;
    },
    advance() {
      epoch += 1;
    },
  };
}
