// The least of system notifications: the shell's Windows toasts, else the browser's notifications.
// Nothing shows while the window has focus, and streamer mode masks the words.
import { emitQuietly, isDesktopShell } from '../../services/bridge/nativeBridge';
import { maskNotification } from '../../services/cache/streamerMode';

export interface SystemNoticeOptions {
  tag: string;
  icon?: string | null;
  url?: string;
  onClick?: () => void;
}

let shown = 0;

export function showSystemNotice(title: string, body: string, options: SystemNoticeOptions): void {
  if (typeof document !== 'undefined' && document.hasFocus()) return;
  const masked = maskNotification(title, body, options.tag);
  if (isDesktopShell()) {
    shown = (shown + 1) >>> 0;
    emitQuietly('toast-show', { id: shown, tag: options.tag, title: masked.title, body: masked.body, session: '', url: options.url ?? '', silent: false });
    return;
  }
  if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return;
  try {
    const notice = new Notification(masked.title, { body: masked.body, tag: options.tag, ...(options.icon ? { icon: options.icon } : {}) });
    notice.onclick = () => {
      window.focus();
      notice.close();
      options.onClick?.();
    };
  } catch {
    // Some engines allow notifications only from a service worker; the in-page state still shows it.
  }
}
