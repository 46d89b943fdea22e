// The page's side of web push: the worker's registration and updates, subscribing and
// unsubscribing with the service, and routing notification clicks into the page.
import { запрос } from '../api/apiClient';
import { inShell } from '../bridge/nativeBridge';
import { sessionGeneration } from '../session/signOutCleanup';
import { captureSessionOwner, useSession } from '../session/useSession';

export type PushOutcome =
  | 'нет-поддержки'
  | 'сервер-не-настроен'
  | 'окно-закрыли'
  | 'запрещено'
  | 'воркер-не-встал'
  | 'подписка-не-вышла'
  | 'сервер-отказал'
  | 'сервер-не-ответил'
  | 'браузер-не-ответил'
  | 'подключение-занято'
  | 'устарело';

export function pushRefusalText(code: PushOutcome): string {
  switch (code) {
    case 'нет-поддержки':
      return 'Этот браузер не умеет уведомления. Откройте сайт в другом или поставьте приложение.';
    case 'сервер-не-настроен':
      return 'Уведомления пока не включены на сервере. Это не у вас — попробуйте позже.';
    case 'окно-закрыли':
      return 'Окно с вопросом закрыли, не ответив. Нажмите ещё раз и разрешите уведомления.';
    case 'запрещено':
      return inShell()
        ? 'Уведомления запрещены. Откройте «Параметры → Система → Уведомления» и разрешите их приложению.'
        : 'Уведомления запрещены: браузер помнит прошлый отказ и сам больше не спросит. Разрешите их в настройках сайта.';
    case 'воркер-не-встал':
      return 'Служебная часть сайта не запустилась. Перезагрузите страницу и попробуйте снова.';
    case 'подписка-не-вышла':
      return 'Служба доставки уведомлений не ответила. Проверьте связь и попробуйте ещё раз.';
    case 'сервер-отказал':
      return 'Сервер не принял подписку. Попробуйте позже — мы уже видим это в журнале.';
    case 'сервер-не-ответил':
      return 'Не удалось получить настройки уведомлений. Проверьте связь и попробуйте позже.';
    case 'браузер-не-ответил':
      return 'Браузер пока не ответил на запрос уведомлений. Завершите запрос в браузере. Если он не появляется, перезагрузите страницу.';
    case 'подключение-занято':
      return 'Браузер ещё завершает предыдущее подключение уведомлений. Если это не проходит, перезагрузите страницу.';
    case 'устарело':
      return 'Сеанс изменился. Повторите действие в текущем аккаунте.';
  }
}

export interface PushOwner {
  key: string;
  current(): boolean;
}

export function capturePushOwner(expected?: string): PushOwner {
  const generation = sessionGeneration();
  const user = useSession.getState().user;
  const account = user?.steamId64 ?? 'out';
  const owner = captureSessionOwner();
  return {
    key: `${generation}:${account}`,
    current: () =>
      owner() &&
      sessionGeneration() === generation &&
      useSession.getState().status === 'in' &&
      useSession.getState().user?.steamId64 === account &&
      (expected === undefined || expected === account),
  };
}

const supported = () =>
  !inShell() && typeof navigator !== 'undefined' && 'serviceWorker' in navigator && typeof PushManager !== 'undefined' && typeof Notification !== 'undefined';

function within<T>(work: Promise<T>, ms: number): Promise<T | null> {
  return Promise.race([work, new Promise<null>((resolve) => setTimeout(() => resolve(null), ms))]);
}

function decodeKey(text: string): Uint8Array {
  const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (text.length % 4)) % 4);
  return Uint8Array.from(atob(padded), (char) => char.charCodeAt(0));
}

function sameKey(subscription: PushSubscription, key: Uint8Array): boolean {
  const own = subscription.options?.applicationServerKey;
  if (!own) return true;
  const bytes = new Uint8Array(own);
  return bytes.length === key.length && bytes.every((byte, i) => byte === key[i]);
}

let vapid: Uint8Array | null = null;
let intent = 0;
let attempt: { key: string; intent: number; promise: Promise<PushOutcome | null> } | null = null;
let unsubscribing = false;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function run(owner: PushOwner, mine: number): Promise<PushOutcome | null> {
  const stale = () => !owner.current() || mine !== intent;
  if (!supported()) return 'нет-поддержки';
  if (!vapid) {
    const outcome = await within(запрос('/api/push/vapid'), 10_000);
    if (!outcome || !outcome.ok) return 'сервер-не-ответил';
    const body = (await outcome.json()) as { enabled?: unknown; publicKey?: unknown } | null;
    if (!body?.enabled || typeof body.publicKey !== 'string' || body.publicKey.length > 512) return 'сервер-не-настроен';
    vapid = decodeKey(body.publicKey);
  }
  if (stale()) return 'устарело';
  const permission = Notification.permission === 'granted' ? 'granted' : await within(Notification.requestPermission(), 60_000);
  if (permission === null) return 'браузер-не-ответил';
  if (permission === 'denied') return 'запрещено';
  if (permission !== 'granted') return 'окно-закрыли';
  const registration =
    (await within(navigator.serviceWorker.getRegistration(), 10_000)) ??
    (await within(navigator.serviceWorker.register('/sw.js', { updateViaCache: 'none' }), 10_000));
  if (!registration) return 'воркер-не-встал';
  if (!registration.active && !(await within(navigator.serviceWorker.ready, 1500))) return 'воркер-не-встал';
  if (stale()) return 'устарело';
  let subscription = await within(registration.pushManager.getSubscription(), 10_000);
  if (subscription === null && !registration.pushManager) return 'подписка-не-вышла';
  if (subscription && !sameKey(subscription, vapid)) {
    await within(запрос('/api/push/unsubscribe', { method: 'POST', body: JSON.stringify({ endpoint: subscription.endpoint }) }), 20_000);
    const dropped = await within(subscription.unsubscribe(), 20_000);
    if (!dropped) return 'подписка-не-вышла';
    subscription = null;
  }
  if (!subscription) {
    subscription = await within(registration.pushManager.subscribe({ userVisibleOnly: true, applicationServerKey: vapid as BufferSource }), 20_000);
    if (!subscription) return 'подписка-не-вышла';
  }
  if (stale()) return 'устарело';
  for (const [n, wait] of [0, 300, 600].entries()) {
    if (wait > 0) await sleep(wait);
    if (stale()) return 'устарело';
    const saved = await within(запрос('/api/push/subscribe', { method: 'POST', body: JSON.stringify(subscription) }), 20_000);
    if (saved?.ok) return null;
    if (saved && saved.status > 0 && saved.status < 500) return 'сервер-отказал';
    if (n === 2) return 'сервер-отказал';
  }
  return 'сервер-отказал';
}

export async function subscribeToPush(wanted: () => boolean = () => true): Promise<PushOutcome | null> {
  if (!wanted()) return 'устарело';
  const owner = capturePushOwner();
  if (!owner.current()) return 'устарело';
  if (unsubscribing) return 'подключение-занято';
  if (attempt && (attempt.key !== owner.key || attempt.intent !== intent)) return 'подключение-занято';
  if (attempt) return attempt.promise;
  const mine = intent;
  const promise = run(owner, mine)
    .catch((): PushOutcome => 'подписка-не-вышла')
    .finally(() => {
      attempt = null;
    });
  attempt = { key: owner.key, intent: mine, promise };
  return promise;
}

export async function unsubscribeFromPush(): Promise<void> {
  intent += 1;
  lastRefresh = null;
  if (unsubscribing || !supported()) return;
  unsubscribing = true;
  try {
    const registration = await within(navigator.serviceWorker.getRegistration(), 10_000);
    const subscription = registration ? await within(registration.pushManager.getSubscription(), 10_000) : null;
    if (!subscription) return;
    await within(запрос('/api/push/unsubscribe', { method: 'POST', body: JSON.stringify({ endpoint: subscription.endpoint }) }), 20_000);
    await within(subscription.unsubscribe(), 20_000);
  } catch {
    // Errors are ignored: the service forgets dead endpoints on its own.
  } finally {
    unsubscribing = false;
  }
}

let lastRefresh: { key: string; at: number } | null = null;

export async function refreshPushSubscription(): Promise<void> {
  const owner = capturePushOwner();
  if (!owner.current() || !supported() || Notification.permission !== 'granted') return;
  try {
    if (localStorage.getItem('quoval_os_notify') === '0') return;
  } catch {
    // Unreadable storage: notifications stay on.
  }
  if (lastRefresh && lastRefresh.key === owner.key && Date.now() - lastRefresh.at < 60_000) return;
  lastRefresh = { key: owner.key, at: Date.now() };
  await subscribeToPush(owner.current).catch(() => undefined);
}

let registered = false;

export function registerServiceWorker(): void {
  if (registered || !supported()) return;
  registered = true;
  const start = () => {
    navigator.serviceWorker
      .register('/sw.js', { updateViaCache: 'none' })
      .then((registration) => {
        const check = () => void registration.update().catch(() => undefined);
        setInterval(check, 3_600_000);
        window.addEventListener('focus', check);
        const announce = () => {
          if (registration.waiting && navigator.serviceWorker.controller) window.dispatchEvent(new Event('quoval:sw-update'));
        };
        registration.addEventListener('updatefound', () => registration.installing?.addEventListener('statechange', announce));
        announce();
      })
      .catch(() => undefined);
  };
  if (document.readyState === 'complete') start();
  else window.addEventListener('load', start, { once: true });
}

export async function applyWorkerUpdate(): Promise<boolean> {
  const registration = await navigator.serviceWorker?.getRegistration();
  navigator.serviceWorker?.addEventListener('controllerchange', () => location.reload(), { once: true });
  if (registration?.waiting) registration.waiting.postMessage({ type: 'SKIP_WAITING' });
  else location.reload();
  return true;
}

const CLICK_URL = /^\/(?![/\\])/;

/** Routes the worker's click messages; the latest click wins and a sign-out cancels it. */
export function listenForNotificationClicks(open: (url: string) => Promise<void> | void): () => void {
  if (!supported()) return () => undefined;
  let latest = 0;
  const onMessage = (event: MessageEvent) => {
    const data = event.data as { type?: unknown; url?: unknown } | null;
    if (data?.type !== 'quoval:open' || typeof data.url !== 'string' || data.url.length > 2048 || !CLICK_URL.test(data.url)) return;
    const mine = (latest += 1);
    const generation = sessionGeneration();
    void Promise.resolve().then(() => {
      if (mine === latest && generation === sessionGeneration()) return open(data.url as string);
    });
  };
  navigator.serviceWorker.addEventListener('message', onMessage);
  return () => navigator.serviceWorker.removeEventListener('message', onMessage);
}
