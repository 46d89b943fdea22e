// The last version the page ran, kept across starts so the page can say once that an update applied.
export const SEEN_VERSION_KEY = 'quoval_seen_version';

/** The other version the previous start ran, if any; the key then names the running version. */
export function takeAppliedFrom(storage: Storage, running: string): string | null {
  let previous: string | null = null;
  try {
    previous = storage.getItem(SEEN_VERSION_KEY);
    storage.setItem(SEEN_VERSION_KEY, running);
  } catch {
    // A store that refuses access only means the notice is not shown.
  }
  return previous !== null && previous !== '' && previous !== running ? previous : null;
}

let applied: { from: string | null } | null = null;

/** Read once per page, so a second mount does not see its own write. */
export function appliedOnStart(running: string): string | null {
  applied ??= { from: takeAppliedFrom(localStorage, running) };
  return applied.from;
}

/** The notice was read, dismissed or timed out: no later mount of this page shows it again. */
export function appliedNoticeDone(): void {
  applied = { from: null };
}
