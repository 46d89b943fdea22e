// Clicks on web-push notifications, relayed by the worker to the open window: the page's own click
// action when it still has one, else the notification's address inside the page.
import { текстНеОткрылосьУведомление } from '../../services/refusals/refusalTexts';
import { sessionGeneration } from '../../services/session/signOutCleanup';
import { serviceToast } from '../../store/view';
import { answerNotificationClick } from '../../services/push/clickRegistry';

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
    if (answerNotificationClick(tag, Number(message.щелчок), message.сеанс) === 'сделал') return;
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
