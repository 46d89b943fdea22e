// What this page can do for push, and whether the person wants notifications on this device.
import { isDesktopShell } from '../bridge/nativeBridge';
import { isPhoneHost } from '../bridge/phoneHost';
import { STORAGE_KEYS } from '../../shared/storageKeys';

/** Web push in this browser: not in the desktop shell or the phone host, which deliver their own. */
export function browserPushSupported(): boolean {
  return (
    !isDesktopShell() &&
    !isPhoneHost() &&
    typeof navigator !== 'undefined' &&
    'serviceWorker' in navigator &&
    typeof PushManager !== 'undefined' &&
    typeof Notification !== 'undefined'
  );
}

/** STORAGE_KEYS.osNotify = "0" turns notifications off on this device; anything else leaves them on. */
export function notificationsWanted(): boolean {
  try {
    return localStorage.getItem(STORAGE_KEYS.osNotify) !== '0';
  } catch {
    return true;
  }
}
