// Acknowledgements of native events, one at a time: while one is in flight only the latest waiting
// one is kept (the shell releases the next event on the newest it hears). A failure stops them all.
export type Ack = { session: number; sequence: number };

export interface Acknowledger {
  acknowledge(ack: Ack): void;
  /** Whether an acknowledgement has failed. */
  failed(): boolean;
}

export function acknowledger(send: (ack: Ack) => Promise<unknown>, onFailure: (error: unknown) => void): Acknowledger {
  let inFlight = false;
  let waiting: Ack | null = null;
  let broken = false;
  const next = (): void => {
    if (broken || inFlight || !waiting) return;
    const ack = waiting;
    waiting = null;
    inFlight = true;
    send(ack).then(
      () => {
        inFlight = false;
        next();
      },
      (error: unknown) => {
        inFlight = false;
        broken = true;
        waiting = null;
        onFailure(error);
      },
    );
  };
  return {
    acknowledge(ack) {
      if (broken) return;
      waiting = ack;
      next();
    },
    failed: () => broken,
  };
}
