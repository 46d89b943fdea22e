// Clicks on notifications, relayed by the worker or the shell's toasts to the open window: the page's
// own click action when it still has one, else the notification's address inside the page.
import { текстНеОткрылосьУведомление } from '../../services/refusals/refusalTexts';
import { sessionGeneration } from '../../services/session/signOutCleanup';
import { serviceToast } from '../../store/view';
import { listen } from '../../services/bridge/nativeBridge';
import { handleNotificationClick } from '../../services/push/presenter/clickRegistry';
import { takeGuard } from '../../services/push/presenter/presenterSession';
import { shellToastsAvailable } from '../../services/push/presenter/notify';

const URL_LIMIT = 2048;

/** An own path: begins with "/" but not "//" or "/\", which would name another host. */
function isClickAddress(url: unknown): url is string {
  return typeof url === 'string' && url.length <= URL_LIMIT && url.startsWith('/') && !url.startsWith('//') && !url.startsWith('/\\');
}

let latest = 0;

async function openAddress(url: string): Promise<void> {
  const mine = (latest += 1);
  const generation = sessionGeneration();
  const current = () => mine === latest && generation === sessionGeneration();
  try {
    const { открытьАдресУведомления } = await import('./notifyRoute');
    if (!current()) return;
    await открытьАдресУведомления(url, { current });
  } catch {
    if (current()) serviceToast('notification-open-failed', 'Уведомление', текстНеОткрылосьУведомление(), { тон: 'отказ' });
  }
}

function handleWorkerMessage(data: unknown): void {
  if (!data || typeof data !== 'object') return;
  const message = data as { type?: unknown; url?: unknown; сеанс?: unknown; щелчок?: unknown; tag?: unknown };
  if (message.type !== 'quoval:open' || !isClickAddress(message.url)) return;
  // Only an action the page still holds counts as handled; any other click follows its address.
  if (typeof message.сеанс === 'string') {
    const tag = typeof message.tag === 'string' ? message.tag : '';
    if (handleNotificationClick(tag, Number(message.щелчок), message.сеанс) !== 'нет') return;
  }
  void openAddress(message.url);
}

export function listenForNotificationClicks(): () => void {
  const container = typeof navigator !== 'undefined' ? navigator.serviceWorker : undefined;
  if (!container) return () => undefined;
  const onMessage = (event: MessageEvent) => handleWorkerMessage(event.data);
  container.addEventListener('message', onMessage);
  return () => container.removeEventListener('message', onMessage);
}

let toastListening: Promise<unknown> | null = null;

/** Starts the "toast-click" listener once per page; a failed start may be tried again. */
export function watchToastClicks(): void {
  if (toastListening || !shellToastsAvailable()) return;
  const guard = takeGuard();
  toastListening = listen('toast-click', (payload) => {
    const click = (payload && typeof payload === 'object' ? payload : {}) as { id?: unknown; tag?: unknown; session?: unknown; url?: unknown };
    const tag = typeof click.tag === 'string' ? click.tag : '';
    const session = typeof click.session === 'string' ? click.session : '';
    const answer = handleNotificationClick(tag, Number(click.id), session);
    if (answer === 'прежний') console.warn('[уведомления] щелчок по уведомлению прежнего сеанса: прежний');
    if (answer === 'нет' && typeof click.url === 'string' && click.url !== '' && guard()) void openAddress(click.url);
  }).catch(() => {
    toastListening = null;
  });
}
