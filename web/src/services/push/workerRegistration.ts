// The service worker's registration and updates. A new worker waits until the page asks it to take
// over, so that an update never reloads a page in the middle of a call.
import { isDesktopShell } from '../bridge/nativeBridge';

const UPDATE_CHECK_EVERY_MS = 3_600_000;
export const WORKER_UPDATE_EVENT = 'quoval:sw-update';

let registered = false;

function announceWaiting(registration: ServiceWorkerRegistration): void {
  if (registration.waiting && navigator.serviceWorker.controller) window.dispatchEvent(new Event(WORKER_UPDATE_EVENT));
}

/** Once per page, after the load event; never in the desktop shell, which has its own updater. */
export function registerServiceWorker(): void {
  if (registered || isDesktopShell() || typeof navigator === 'undefined' || !('serviceWorker' in navigator)) return;
  registered = true;
  const start = () => {
    navigator.serviceWorker
      .register('/sw.js', { updateViaCache: 'none' })
      .then((registration) => {
        const check = () => void registration.update().catch(() => undefined);
        setInterval(check, UPDATE_CHECK_EVERY_MS);
        window.addEventListener('focus', check);
        registration.addEventListener('updatefound', () => {
          const incoming = registration.installing;
          incoming?.addEventListener('statechange', () => {
            if (incoming.state === 'installed') announceWaiting(registration);
          });
        });
        announceWaiting(registration);
      })
      .catch(() => undefined);
  };
  if (document.readyState === 'complete') start();
  else window.addEventListener('load', start, { once: true });
}

// The update the page asked for; `check` is absent for an unconditional request.
let request: { check?: () => boolean } | null = null;
let watching = false;
let reloading = false;

function reloadOnce(): void {
  if (reloading) return;
  reloading = true;
  location.reload();
}

function watchControllerChange(): void {
  if (watching) return;
  watching = true;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    // The first installation also changes the controller; only an asked-for update reloads.
    if (!request) return;
    if (request.check && !request.check()) {
      request = null;
      window.dispatchEvent(new Event(WORKER_UPDATE_EVENT));
      return;
    }
    reloadOnce();
  });
}

/** Lets the waiting worker take over (or reloads when none waits); false when the request was ignored. */
export async function applyWorkerUpdate(check?: () => boolean): Promise<boolean> {
  if (check && ((request !== null && request.check === undefined) || !check())) return false;
  const mine = { check };
  request = mine;
  const container = typeof navigator !== 'undefined' ? navigator.serviceWorker : undefined;
  if (!container) {
    reloadOnce();
    return true;
  }
  watchControllerChange();
  const registration = await container.getRegistration().catch(() => undefined);
  if (request !== mine) return false;
  if (registration?.waiting) registration.waiting.postMessage({ type: 'SKIP_WAITING' });
  else reloadOnce();
  return true;
}
