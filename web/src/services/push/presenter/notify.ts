// Every system notification of the page goes through here: the phone host's own, the shell's toast
// (its clicks come back as "toast-click"), the shell's notification plug-in, the service worker's
// notification, else a page Notification. Nothing throws to the caller; each channel's failure falls
// to the next.
import { resolveApiUrl } from '../../api/serviceOrigins';
import { emit, invoke, isDesktopShell } from '../../bridge/nativeBridge';
import { isPhoneHost, postToHost } from '../../bridge/phoneHost';
import { maskNotification } from '../../cache/streamerMode';
import { platformKind } from '../../../shared/platformKind';
import { registerSignOutCleanup } from '../../session/signOutCleanup';
import { notificationsWanted } from '../pushEnvironment';
import { clearClicks, dropClick, registerClick } from './clickRegistry';
import { closeAllPageNotices, closePageNotice, showPageNotice } from './pageNotices';
import { pluginIdOf } from './pluginId';
import { bumpPresenterSession, pagePrefix, sessionText, takeGuard, type Guard } from './presenterSession';
import { clearTags, forgetTag, noteTag, taggedMessageIds, tagsOfMessages } from './tagMessages';
import { closeAllWorkerNotices, closeWorkerMessages, closeWorkerSession, closeWorkerTag, showWorkerNotice, workerControlsPage, workerMessageIds } from './workerNotices';

export interface NotifyOptions {
  tag?: string;
  messageId?: string;
  url?: string;
  icon?: string | null;
  silent?: boolean;
  force?: boolean;
  onClick?: () => void;
}

let toastId = 0;

/** The shell's toasts run where its toast service does: Windows, and the session bus on Linux. */
export function shellToastsAvailable(): boolean {
  const kind = platformKind();
  return isDesktopShell() && (kind === 'windows' || kind === 'linux');
}

export function nextToastId(): number {
  toastId += 1;
  return toastId;
}

interface Shown {
  title: string;
  body: string;
  tag: string;
  icon?: string;
  silent: boolean;
}

async function showThroughPlugin(shown: Shown, guard: Guard, onClick: (() => void) | undefined): Promise<void> {
  try {
    let granted = (await invoke('plugin:notification|is_permission_granted')) === true;
    if (!guard()) return;
    if (!granted) {
      granted = (await invoke('plugin:notification|request_permission')) === 'granted';
      if (!guard()) return;
    }
    if (!granted) throw new Error('not granted');
    const options: Record<string, unknown> = { title: shown.title, body: shown.body, ...(shown.icon ? { icon: shown.icon } : {}) };
    if (shown.tag !== '') {
      options.id = pluginIdOf(shown.tag);
      await invoke('plugin:notification|remove_active', { notifications: [{ id: options.id }] }).catch(() => undefined);
      if (!guard()) return;
    }
    await invoke('plugin:notification|notify', { options });
  } catch {
    if (guard()) showPageNotice(shown.title, shown, guard, onClick);
  }
}

function showToast(shown: Shown, url: string, guard: Guard, onClick: (() => void) | undefined): void {
  const id = nextToastId();
  if (onClick) registerClick(shown.tag, id, onClick);
  emit('toast-show', { id, tag: shown.tag, title: shown.title, body: shown.body, url, session: sessionText(), silent: shown.silent }).catch(() => {
    if (onClick) dropClick(shown.tag, id);
    if (guard()) void showThroughPlugin(shown, guard, onClick);
  });
}

export function notify(title: string, body: string, options: NotifyOptions = {}): void {
  if (!notificationsWanted()) return;
  const tag = options.tag ?? '';
  const masked = maskNotification(title, body, tag);
  if (isPhoneHost()) {
    const inBackground = typeof document !== 'undefined' && document.visibilityState === 'hidden';
    if (inBackground && !(options.force && tag.startsWith('call:'))) {
      postToHost({ type: 'notify', title: masked.title.slice(0, 256), body: masked.body.slice(0, 4096), url: options.url || '/', tag: tag.slice(0, 256) });
    }
    return;
  }
  const guard = takeGuard();
  const onClick = options.onClick ? () => guard() && options.onClick!() : undefined;
  if (!options.force && typeof document !== 'undefined' && document.hasFocus()) return;
  if (tag !== '') noteTag(tag, options.messageId);
  const shown: Shown = { title: masked.title, body: masked.body, tag, ...(options.icon ? { icon: resolveApiUrl(options.icon) } : {}), silent: options.silent === true };
  if (shellToastsAvailable()) {
    showToast(shown, options.url ?? '', guard, onClick);
    return;
  }
  if (isDesktopShell()) {
    void showThroughPlugin(shown, guard, onClick);
    return;
  }
  if (typeof Notification !== 'undefined' && Notification.permission === 'granted' && workerControlsPage()) {
    const worker = { ...shown, id: nextToastId(), url: options.url ?? '', session: sessionText(), ...(options.messageId ? { messageId: options.messageId } : {}) };
    showWorkerNotice(worker, guard, onClick, () => showPageNotice(shown.title, shown, guard, onClick));
    return;
  }
  showPageNotice(shown.title, shown, guard, onClick);
}

export function withdrawTag(tag: string): void {
  if (shellToastsAvailable()) emit('toast-remove', tag).catch(() => undefined);
  else if (isDesktopShell() && tag !== '') invoke('plugin:notification|remove_active', { notifications: [{ id: pluginIdOf(tag) }] }).catch(() => undefined);
  forgetTag(tag);
  closePageNotice(tag);
  closeWorkerTag(tag);
}

export function withdrawMessages(ids: readonly string[]): void {
  if (ids.length === 0) return;
  const listed = new Set(ids);
  for (const tag of tagsOfMessages(listed)) withdrawTag(tag);
  closeWorkerMessages(listed);
}

/** At sign-out: earlier clicks become "прежний" and nothing of the last person stays registered. */
export function clearAllNotifications(): void {
  bumpPresenterSession();
  clearClicks();
  clearTags();
  closeAllPageNotices();
  closeWorkerSession(pagePrefix);
}

let pruning: Promise<void> | null = null;
let pruneAgain = false;

/** Withdraws the notifications of messages the query no longer finds; one run at a time. */
export function pruneStaleNotifications(exists: (ids: string[]) => Promise<readonly string[]>, maxDelayMs = 5000): Promise<void> {
  if (pruning) {
    pruneAgain = true;
    return pruning;
  }
  const round = async (): Promise<void> => {
    do {
      pruneAgain = false;
      await new Promise((done) => setTimeout(done, Math.random() * maxDelayMs));
      const ids = [...new Set([...taggedMessageIds(), ...(await workerMessageIds())])].slice(-20);
      if (ids.length === 0) continue;
      try {
        const present = new Set(await exists(ids));
        withdrawMessages(ids.filter((id) => !present.has(id)));
      } catch {
        // The next round asks again.
      }
    } while (pruneAgain);
  };
  pruning = round().finally(() => {
    pruning = null;
  });
  return pruning;
}

export async function clearShownNotifications(): Promise<void> {
  if (shellToastsAvailable()) await emit('toast-clear').catch(() => undefined);
  closeAllPageNotices();
  await closeAllWorkerNotices();
}

// Another person's notifications must not act after a sign-out.
registerSignOutCleanup('notifications', () => clearAllNotifications());
