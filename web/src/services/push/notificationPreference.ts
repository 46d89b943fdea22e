// The device's wish for system notifications (STORAGE_KEYS.osNotify) and the browser's permission.
import { isPhoneHost } from '../bridge/phoneHost';
import { notificationsWanted } from './pushEnvironment';
import { STORAGE_KEYS } from '../../shared/storageKeys';

export type NotificationPermissionState = NotificationPermission | 'unsupported';

export const notificationPreference = (): boolean => notificationsWanted();

/** Stores the wish; the phone host is told through its page event. */
export function setNotificationPreference(on: boolean): void {
  try {
    localStorage.setItem(STORAGE_KEYS.osNotify, on ? '1' : '0');
  } catch {
    // Storage refused: the wish holds for what this page does next.
  }
  if (isPhoneHost()) window.dispatchEvent(new Event('quorin-notify-preference'));
}

export function notificationPermission(): NotificationPermissionState {
  return typeof Notification === 'undefined' ? 'unsupported' : Notification.permission;
}
