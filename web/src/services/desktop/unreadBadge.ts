// The unread count on the shell's tray icon and taskbar button: "1".."9", "9+" above, none at 0.
import { emitQuietly, isDesktopShell } from '../bridge/nativeBridge';
import { badgePicture } from './badgePicture';

export function badgeText(total: number): string | null {
  if (!(total > 0)) return null;
  return total > 9 ? '9+' : String(Math.floor(total));
}

let sent: string | null | undefined;

export function setUnreadBadge(total: number): void {
  if (!isDesktopShell()) return;
  const text = badgeText(total);
  if (text === sent) return;
  sent = text;
  emitQuietly('tray-unread', text);
  if (text === null) return emitQuietly('taskbar-badge', null);
  const picture = badgePicture(text);
  if (picture) emitQuietly('taskbar-badge', picture);
}

export function forgetSentBadgeForTests(): void {
  sent = undefined;
}
