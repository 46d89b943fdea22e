// Identity of the signed-in session, the work under way for it, and the session store as the load,
// the revalidation and the sign-out flows see it. Work that outlives an await compares what it
// captured against these before it changes anything.
import type { SessionUser } from './meRecord';

export interface SessionLifetime {
  readonly epoch: number;
  readonly actor: string;
}

/** A load or revalidation of one epoch, joined by whoever asks for the same while it runs. */
export interface RunningWork {
  readonly epoch: number;
  promise: Promise<void>;
}

export const sessionCore: {
  epoch: number;
  lifetime: SessionLifetime | null;
  signOutSlot: { epoch: number; promise: Promise<void> } | null;
  load: RunningWork | null;
  revalidation: RunningWork | null;
} = { epoch: 0, lifetime: null, signOutSlot: null, load: null, revalidation: null };

export interface SessionFields {
  user: SessionUser | null;
  status: 'loading' | 'in' | 'out';
  приостановлен: boolean;
  выходим: boolean;
}
export type SetSession = (fields: Partial<SessionFields>) => void;

export interface SessionStoreFields extends SessionFields {
  серверМолчит: boolean;
  переключаемНа: string | null;
}

interface SessionStore {
  getState(): SessionStoreFields;
  setState(fields: Partial<SessionStoreFields>): void;
}

// The store binds itself when it is made, before any flow can run; the flows it calls so need not
// import it back.
let store: SessionStore | null = null;

export function bindSessionStore(bound: SessionStore): void {
  store = bound;
}

export const readSession = (): SessionStoreFields => store!.getState();
export const writeSession = (fields: Partial<SessionStoreFields>): void => store!.setState(fields);

export function signOutRunning(epoch: number): boolean {
  return sessionCore.signOutSlot !== null && sessionCore.signOutSlot.epoch === epoch;
}

export function lifetimeIsCurrent(lifetime: SessionLifetime): boolean {
  const state = readSession();
  return (
    sessionCore.lifetime === lifetime &&
    lifetime.epoch === sessionCore.epoch &&
    state.status === 'in' &&
    !state.выходим &&
    !signOutRunning(lifetime.epoch) &&
    state.user?.steamId64 === lifetime.actor
  );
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
