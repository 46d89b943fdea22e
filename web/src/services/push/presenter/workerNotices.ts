// Notifications shown through the page's service worker. Their data carries the address, the message,
// the click id and the presenter session, so the worker's click comes back to the page's registry
// and later withdrawals find them.
import { разобратьПутьКанала } from '../../../shared/messages';
import { dropClick, registerClick } from './clickRegistry';
import type { Guard } from './presenterSession';
import { queueWorkerJob } from './workerJobs';

const BADGE = '/icon-192.png';
const CLEAR_LIMIT_MS = 2500;

interface NoticeData {
  url?: unknown;
  сообщение?: unknown;
  щелчок?: unknown;
  сеанс?: unknown;
}

export interface WorkerShow {
  id: number;
  title: string;
  body: string;
  tag: string;
  icon?: string;
  silent: boolean;
  url: string;
  messageId?: string;
  session: string;
}

/** A browser page under a service worker shows its notifications through it. */
export function workerControlsPage(): boolean {
  return typeof navigator !== 'undefined' && !!navigator.serviceWorker?.controller;
}

const dataOf = (notice: Notification): NoticeData => (notice.data && typeof notice.data === 'object' ? (notice.data as NoticeData) : {});

/** The message a shown notification is about: its own field, else the message part of its address. */
export function messageOfNotice(notice: Notification): string | null {
  const data = dataOf(notice);
  if (typeof data.сообщение === 'string' && data.сообщение !== '') return data.сообщение;
  if (typeof data.url !== 'string') return null;
  try {
    return разобратьПутьКанала(new URL(data.url, location.origin).pathname)?.messageId ?? null;
  } catch {
    return null;
  }
}

async function closeWhere(registration: ServiceWorkerRegistration, keep: (notice: Notification) => boolean, tag?: string): Promise<void> {
  for (const notice of await registration.getNotifications(tag ? { tag } : undefined)) if (!keep(notice)) notice.close();
}

/** Shows through the worker; a failed show runs `fallback` while the guard still holds. */
export function showWorkerNotice(shown: WorkerShow, guard: Guard, onClick: (() => void) | undefined, fallback: () => void): void {
  let cancelled = false;
  const options: NotificationOptions & { renotify: boolean } = {
    body: shown.body,
    tag: shown.tag,
    ...(shown.icon ? { icon: shown.icon } : {}),
    badge: BADGE,
    renotify: shown.tag !== '' && !shown.silent,
    silent: shown.silent,
    data: { url: shown.url, ...(shown.messageId ? { сообщение: shown.messageId } : {}), щелчок: shown.id, сеанс: shown.session },
  };
  const ours = (notice: Notification) => dataOf(notice).сеанс === shown.session && dataOf(notice).щелчок === shown.id;
  void queueWorkerJob(
    async (registration) => {
      if (cancelled || !guard()) return;
      if (shown.tag !== '' && shown.messageId) {
        const same = await registration.getNotifications({ tag: shown.tag });
        if (same.some((notice) => dataOf(notice).сообщение === shown.messageId)) return;
        if (cancelled || !guard()) return;
      }
      if (onClick) registerClick(shown.tag, shown.id, onClick);
      await registration.showNotification(shown.title, options);
      // A sign-out while it was being shown: this one belongs to nobody now.
      if (!guard()) await closeWhere(registration, (notice) => !ours(notice), shown.tag);
    },
    () => {
      cancelled = true;
      if (onClick) dropClick(shown.tag, shown.id);
      if (guard()) fallback();
    },
  );
}

export function closeWorkerTag(tag: string): void {
  void queueWorkerJob((registration) => closeWhere(registration, () => false, tag));
}

export function closeWorkerMessages(ids: ReadonlySet<string>): void {
  void queueWorkerJob((registration) =>
    closeWhere(registration, (notice) => {
      const message = messageOfNotice(notice);
      return message === null || !ids.has(message);
    }),
  );
}

/** Closes what this page's sessions showed; other pages' notifications stay. */
export function closeWorkerSession(prefix: string): void {
  void queueWorkerJob((registration) =>
    closeWhere(registration, (notice) => {
      const session = dataOf(notice).сеанс;
      return typeof session !== 'string' || !session.startsWith(`${prefix}.`);
    }),
  );
}

/** The messages of the notifications the worker shows now; none when it cannot tell. */
export async function workerMessageIds(): Promise<string[]> {
  if (typeof navigator === 'undefined' || !navigator.serviceWorker) return [];
  let ids: string[] = [];
  await queueWorkerJob(async (registration) => {
    ids = (await registration.getNotifications()).map(messageOfNotice).filter((id): id is string => id !== null);
  });
  return ids;
}

/** Closes everything the worker shows at once and again through the queue, the queued part bounded. */
export async function closeAllWorkerNotices(): Promise<void> {
  const container = typeof navigator !== 'undefined' ? navigator.serviceWorker : undefined;
  if (!container) return;
  const direct = container
    .getRegistration()
    .then((registration) => (registration ? closeWhere(registration, () => false) : undefined))
    .catch(() => undefined);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const queued = Promise.race([
    queueWorkerJob((registration) => closeWhere(registration, () => false)),
    new Promise<void>((done) => {
      timer = setTimeout(done, CLEAR_LIMIT_MS);
    }),
  ]).finally(() => clearTimeout(timer));
  await Promise.all([direct, queued]);
}
