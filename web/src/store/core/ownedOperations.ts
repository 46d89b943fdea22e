// Handles that let a late answer see it no longer belongs here: an owned operation dies when the
// account changes or signs out, at teardown, or when a newer operation of the same name starts.
import { captureSessionOwner, useSession } from '../../services/session/useSession';

export interface OwnedOperation {
  current(): boolean;
  release(): void;
  wait<T>(promise: Promise<T>): Promise<{ ok: true; value: T } | { ok: false; value?: undefined }>;
}

interface Entry {
  cancel(): void;
}

const live = new Set<Entry>();
const named = new Map<string, Entry>();
let watching = false;

function watchAccount(): void {
  if (watching) return;
  watching = true;
  useSession.subscribe((state, previous) => {
    const who = state.status === 'in' ? state.user?.steamId64 : null;
    const before = previous.status === 'in' ? previous.user?.steamId64 : null;
    if (who !== before || state.выходим) cancelOwnedOperations();
  });
}

export function ownPrivacyAction(onCancel?: () => void, name?: string): OwnedOperation {
  watchAccount();
  const owner = captureSessionOwner();
  let cancelled = false;
  let wake: (() => void) | null = null;
  const entry: Entry = {
    cancel() {
      if (cancelled) return;
      cancelled = true;
      forget();
      wake?.();
      try {
        onCancel?.();
      } catch (error) {
        console.warn('[quoval] отмена операции упала:', error);
      }
    },
  };
  const forget = () => {
    live.delete(entry);
    if (name !== undefined && named.get(name) === entry) named.delete(name);
  };
  if (name !== undefined) named.get(name)?.cancel();
  live.add(entry);
  if (name !== undefined) named.set(name, entry);
  const current = () => !cancelled && owner();
  return {
    current,
    release: forget,
    async wait(promise) {
      const stopped = new Promise<'stopped'>((resolve) => (wake = () => resolve('stopped')));
      try {
        const result = await Promise.race([promise.then((value) => ({ value })), stopped]);
        return result !== 'stopped' && current() ? { ok: true, value: result.value } : { ok: false };
      } catch {
        return { ok: false };
      }
    },
  };
}

/** Cancels the running operation of that name, if any. */
export function cancelOperation(name: string): void {
  named.get(name)?.cancel();
}

export function cancelOwnedOperations(): void {
  for (const entry of [...live]) entry.cancel();
}

// Never reset: a late answer must keep seeing that a newer request was made.
const requests = new Map<string, number>();

/** Counts a new request for the key and gives its number. */
export function newRequest(key: string): number {
  const number = (requests.get(key) ?? 0) + 1;
  requests.set(key, number);
  return number;
}

export const latestRequest = (key: string, number: number): boolean => requests.get(key) === number;
