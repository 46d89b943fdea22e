// Calls every listener of a set; one listener's failure is its own and does not stop the others.
export function tellListeners<A extends unknown[]>(listeners: ReadonlySet<(...args: A) => void>, ...args: A): void {
  for (const listener of [...listeners]) {
    try {
      listener(...args);
    } catch {
      // Nothing to do for it here.
    }
  }
}
