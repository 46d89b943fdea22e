// A session's answers that say it is no longer signed in are checked again before anyone acts on them.
import type { SessionOwner } from '../api/handlers';

interface Recheck {
  owner: SessionOwner;
  timer: ReturnType<typeof setTimeout> | null;
  running: boolean;
  promise: Promise<void>;
  resolve: () => void;
  reject: (error: Error) => void;
}

/**
 * Unauthorized answers of one session are coalesced into at most one scheduled recheck and one
 * waiting behind it; `mayRecheck` false (a revalidation already put off) asks for none.
 */
export function createUnauthorizedRechecks(revalidate: () => Promise<void>, mayRecheck: () => boolean) {
  let scheduledRecheck: Recheck | null = null;
  let waitingRecheck: Recheck | null = null;

  function newRecheck(owner: SessionOwner): Recheck {
    let resolve!: () => void;
    let reject!: (error: Error) => void;
    const promise = new Promise<void>((res, rej) => {
      resolve = res;
      reject = rej;
    });
    return { owner, timer: null, running: false, promise, resolve, reject };
  }

  function armRecheck(recheck: Recheck): void {
    scheduledRecheck = recheck;
    recheck.timer = setTimeout(async () => {
      recheck.running = true;
      try {
        if (recheck.owner.current() && mayRecheck()) await revalidate();
        recheck.resolve();
      } catch {
        recheck.reject(new Error('original-session-response-recheck-unknown'));
      } finally {
        if (scheduledRecheck === recheck) scheduledRecheck = null;
        const next = waitingRecheck;
        waitingRecheck = null;
        if (next) {
          if (next.owner.current() && mayRecheck()) armRecheck(next);
          else next.resolve();
        }
      }
    }, 1500);
  }

  function cancel(): void {
    for (const recheck of [scheduledRecheck, waitingRecheck]) {
      if (!recheck) continue;
      if (recheck.timer && !recheck.running) clearTimeout(recheck.timer);
      recheck.resolve();
    }
    scheduledRecheck = null;
    waitingRecheck = null;
  }

  function recheck(owner: SessionOwner): Promise<void> | undefined {
    if (!owner.authenticated || !owner.current() || !mayRecheck()) return undefined;
    for (const existing of [scheduledRecheck, waitingRecheck]) {
      if (existing && existing.owner.lifetime === owner.lifetime && existing.owner.current()) return existing.promise;
    }
    if (waitingRecheck) {
      waitingRecheck.resolve();
      waitingRecheck = null;
    }
    if (scheduledRecheck && !scheduledRecheck.running) {
      if (scheduledRecheck.timer) clearTimeout(scheduledRecheck.timer);
      scheduledRecheck.resolve();
      scheduledRecheck = null;
    }
    const recheck = newRecheck(owner);
    if (scheduledRecheck?.running) waitingRecheck = recheck;
    else armRecheck(recheck);
    return recheck.promise;
  }

  return { recheck, cancel };
}
