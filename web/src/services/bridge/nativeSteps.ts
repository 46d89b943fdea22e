// Native calls bounded in time and tracked while in flight, so that a new capture never starts
// while a stop of the last one is still on its way.

/** Settles with `promise`, unless `cancelled` settles or the time runs out first. */
export function raceNativeStep<T>(promise: Promise<T>, cancelled: Promise<unknown>, timeoutMs: number, label: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return new Promise<T>((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${label}: не ответило за ${timeoutMs} мс`)), timeoutMs);
    const cancel = () => reject(new DOMException('запуск захвата отменён', 'AbortError'));
    cancelled.then(cancel, cancel);
    promise.then(resolve, reject);
  }).finally(() => clearTimeout(timer));
}

const inFlight = new Set<Promise<unknown>>();

export function trackNativeCall<T>(promise: Promise<T>): Promise<T> {
  inFlight.add(promise);
  const settle = () => inFlight.delete(promise);
  promise.then(settle, settle);
  return promise;
}

export function pendingNativeCalls(): Promise<unknown>[] {
  return [...inFlight];
}
