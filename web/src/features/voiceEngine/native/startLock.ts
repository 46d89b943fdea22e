// At most one native start (or physical-state check) at a time; a later one waits for the running
// one at most 12 s in all before giving up as busy.
import { NativeVoiceBusy } from './errors';

const WAIT_MS = 12_000;

let running: Promise<unknown> | null = null;

function settledWithin(flight: Promise<unknown>, ms: number): Promise<boolean> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<boolean>((resolve) => (timer = setTimeout(() => resolve(false), ms)));
  return Promise.race([flight.then(() => true, () => true), limit]).finally(() => clearTimeout(timer));
}

export async function underStartLock<T>(work: () => Promise<T>): Promise<T> {
  const deadline = performance.now() + WAIT_MS;
  while (running) {
    const left = deadline - performance.now();
    if (left <= 0 || !(await settledWithin(running, left))) throw new NativeVoiceBusy();
  }
  const flight = work();
  running = flight;
  try {
    return await flight;
  } finally {
    if (running === flight) running = null;
  }
}
