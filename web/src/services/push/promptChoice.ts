// Which invitation to turn notifications on the page offers, and whether the person waved it away.
import { isDesktopShell } from '../bridge/nativeBridge';
import { isPhoneHost } from '../bridge/phoneHost';
import { isStandalone, readHadSession } from '../router/publicPaths';

export type PromptVariant = 'enable' | 'blocked' | 'ios-install';

const DISMISSED_KEY = 'quoval_push_prompt_dismissed';
let dismissedHere = false;

export function promptDismissed(): boolean {
  try {
    return dismissedHere || sessionStorage.getItem(DISMISSED_KEY) === '1';
  } catch {
    return dismissedHere;
  }
}

export function dismissPrompt(): void {
  dismissedHere = true;
  try {
    sessionStorage.setItem(DISMISSED_KEY, '1');
  } catch {
    // The flag in memory holds for this page.
  }
}

/** Apple's phones and tablets (an iPad may call itself a Mac with touch) get web push only from the home screen. */
export function appleOutsideHomeScreen(userAgent = navigator.userAgent, touchPoints = navigator.maxTouchPoints ?? 0, installed = isStandalone()): boolean {
  const apple = /iPhone|iPad|iPod/.test(userAgent) || (/Macintosh/.test(userAgent) && touchPoints > 1);
  return apple && !installed;
}

/** What to offer once the person had time to look around. */
export function delayedVariant(supported: boolean, permission: NotificationPermission | null, appleOutside: boolean): PromptVariant | null {
  if (!supported) return appleOutside ? 'ios-install' : null;
  if (permission === 'denied') return 'blocked';
  if (permission === 'granted') return null;
  return appleOutside ? 'ios-install' : 'enable';
}

/** A browser page of someone who had a session and already refused: the prompt will show, so load it early. */
export function preloadPromptWanted(): boolean {
  return readHadSession() && !isDesktopShell() && !isPhoneHost() && typeof Notification !== 'undefined' && Notification.permission === 'denied';
}
