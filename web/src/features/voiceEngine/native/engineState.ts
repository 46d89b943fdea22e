// What the page remembers of the native sound for its lifetime.

let failedThisSession = false;
let declinedByService = false;

export const nativeFailedThisSession = (): boolean => failedThisSession;
/** Only a reload of the page clears it. */
export const markNativeFailed = (): void => void (failedThisSession = true);
export const nativeDeclinedByService = (): boolean => declinedByService;
export const recordNativeDeclined = (declined: 'off' | 'legacy-peer' | null): void => void (declinedByService = declined === 'off');

/** For tests: a fresh page. */
export function forgetNativeEngineState(): void {
  failedThisSession = false;
  declinedByService = false;
}
