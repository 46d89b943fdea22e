// The page's own Notification objects, by tag ("#web:{n}" untagged), at most 64: a newer one under a
// key closes the older, and the oldest is closed beyond the limit.
import type { Guard } from './presenterSession';

const LIMIT = 64;
const live = new Map<string, Notification>();
let untagged = 0;

function close(notice: Notification): void {
  try {
    notice.close();
  } catch {
    // Already gone.
  }
}

export function showPageNotice(title: string, options: { body: string; tag: string; icon?: string; silent?: boolean }, guard: Guard, onClick?: () => void): boolean {
  if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return false;
  let notice: Notification;
  try {
    notice = new Notification(title, { body: options.body, ...(options.tag ? { tag: options.tag } : {}), ...(options.icon ? { icon: options.icon } : {}), ...(options.silent ? { silent: true } : {}) });
  } catch {
    // Some engines allow notifications only from a service worker.
    return false;
  }
  const key = options.tag !== '' ? options.tag : `#web:${(untagged += 1)}`;
  const older = live.get(key);
  live.delete(key);
  if (older) close(older);
  live.set(key, notice);
  if (live.size > LIMIT) {
    const [oldestKey, oldest] = live.entries().next().value as [string, Notification];
    live.delete(oldestKey);
    close(oldest);
  }
  notice.onclose = () => {
    if (live.get(key) === notice) live.delete(key);
  };
  notice.onclick = () => {
    if (guard()) {
      window.focus();
      onClick?.();
    }
    close(notice);
  };
  return true;
}

export function closePageNotice(tag: string): void {
  const notice = live.get(tag);
  live.delete(tag);
  if (notice) close(notice);
}

export function closeAllPageNotices(): void {
  for (const notice of live.values()) {
    notice.onclick = null;
    notice.onclose = null;
    close(notice);
  }
  live.clear();
}
