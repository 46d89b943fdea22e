// Identity of the signed-in session, shared by the session store and the sign-out flows. Work that
// outlives an await compares what it captured against these before it changes anything.
export interface SessionLifetime {
  readonly epoch: number;
  readonly actor: string;
}

export const sessionCore: {
  epoch: number;
  lifetime: SessionLifetime | null;
  signOutSlot: { epoch: number; promise: Promise<void> } | null;
} = { epoch: 0, lifetime: null, signOutSlot: null };

export function signOutRunning(epoch: number): boolean {
  return sessionCore.signOutSlot !== null && sessionCore.signOutSlot.epoch === epoch;
}

/** Runs sign-out work at most once per epoch; a second caller joins the first. */
export function runInSignOutSlot(epoch: number, work: () => Promise<void>): Promise<void> {
  if (epoch !== sessionCore.epoch) return Promise.resolve();
  if (sessionCore.signOutSlot?.epoch === epoch) return sessionCore.signOutSlot.promise;
  sessionCore.lifetime = null;
  const slot = { epoch, promise: Promise.resolve() };
  slot.promise = work()
    .catch(() => undefined)
    .finally(() => {
      if (sessionCore.signOutSlot === slot) sessionCore.signOutSlot = null;
    });
  sessionCore.signOutSlot = slot;
  return slot.promise;
}

/** Waits for the work, but no longer than the limit. */
export function withLimit(work: Promise<unknown>, limitMs: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, limitMs);
    work.catch(() => undefined).finally(() => {
      clearTimeout(timer);
      resolve();
    });
  });
}
