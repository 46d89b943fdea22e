// What the page remembers of the native sound for its lifetime.

export type StopResult = 'Clean' | 'Detached' | 'AlreadyGone' | 'ошибка';

let failedThisSession = false;
let declinedByService = false;
let lastStop: StopResult | null = null;

export const nativeFailedThisSession = (): boolean => failedThisSession;
/** Only a reload of the page clears it. */
export const markNativeFailed = (): void => void (failedThisSession = true);
export const nativeDeclinedByService = (): boolean => declinedByService;
export const recordNativeDeclined = (declined: 'off' | 'legacy-peer' | null): void => void (declinedByService = declined === 'off');
export const lastStopResult = (): StopResult | null => lastStop;
export const recordStopResult = (result: StopResult): void => void (lastStop = result);

/** For tests: a fresh page. */
export function forgetNativeEngineState(): void {
  failedThisSession = false;
  declinedByService = false;
  lastStop = null;
}
