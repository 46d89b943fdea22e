// One wait for the browser to report it is online again, for a call to come back then. A leave
// or a newer wait cancels it.

let cancel: (() => void) | null = null;

export function stopWaitingForNetwork(): void {
  cancel?.();
  cancel = null;
}

/** Runs `then` at the next "online" event, unless `until` (ms since the epoch) passed by then. */
export function whenOnline(then: () => void, until = Infinity): void {
  stopWaitingForNetwork();
  const onOnline = () => {
    cancel = null;
    if (Date.now() <= until) then();
  };
  window.addEventListener('online', onOnline, { once: true });
  cancel = () => window.removeEventListener('online', onOnline);
}
