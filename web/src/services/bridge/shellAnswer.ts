// One question to the shell: listen for the answer, then ask; the wait ends at the first answer the
// reader accepts, or with the fallback when the time runs out or the bridge fails.
import { emit, listen } from './nativeBridge';
import type { NativeToPageEvent, PageToNativeEvent } from './nativeNames';

/** `read` gives the answer, or undefined for an event that is not the one awaited. */
export function askShell<T>(answerEvent: NativeToPageEvent, ask: { event: PageToNativeEvent; payload?: unknown }, read: (payload: unknown) => T | undefined, fallback: T, waitMs: number): Promise<T> {
  return new Promise<T>((resolve) => {
    let unlisten: (() => void) | null = null;
    let settled = false;
    const finish = (value: T) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      unlisten?.();
      resolve(value);
    };
    const timer = setTimeout(() => finish(fallback), waitMs);
    listen(answerEvent, (payload) => {
      const value = read(payload);
      if (value !== undefined) finish(value);
    })
      .then((off) => {
        if (settled) {
          off();
          return;
        }
        unlisten = off;
        return ask.payload === undefined ? emit(ask.event) : emit(ask.event, ask.payload);
      })
      .catch(() => finish(fallback));
  });
}
