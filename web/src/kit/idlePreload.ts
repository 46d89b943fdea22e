// Loading chunks ahead of need, one at a time in idle time, never while the page is in the
// background, and not at all on save-data or slow connections.
import { preloadChunk } from './chunks';

const IDLE_TIMEOUT_MS = 4000;
const WITHOUT_IDLE_MS = 1500;

export const START_PRELOADS = ['карточка', 'эмодзи', 'картинка', 'плеер', 'настройки', 'новое-сообщение', 'поиск', 'приглашение', 'мини-профиль', 'быстрый-переход', 'закреплённые', 'статус', 'приглашение-в-голосовой', 'рамка-редактора-профиля', 'сочетания'];
export const CALL_PRELOADS = ['сцена-звонка', 'звонок-окно', 'звонок-телефон', 'показ-экрана', 'качество-звонка', 'звук-быстро'];

interface Connection {
  saveData?: boolean;
  effectiveType?: string;
}

export function preloadingAllowed(): boolean {
  const connection = (navigator as { connection?: Connection }).connection;
  return !(connection?.saveData === true || connection?.effectiveType === '2g' || connection?.effectiveType === 'slow-2g');
}

export const inBackground = (): boolean => document.visibilityState === 'hidden' || document.documentElement.hasAttribute('data-фон');

/** Runs `then` once the page is back in the foreground; returns a cancel. */
export function afterBackground(then: () => void): () => void {
  const observer = new MutationObserver(() => back());
  const back = () => {
    if (inBackground()) return;
    stop();
    then();
  };
  const stop = () => {
    observer.disconnect();
    document.removeEventListener('visibilitychange', back);
  };
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-фон'] });
  document.addEventListener('visibilitychange', back);
  return stop;
}

/** Runs `step` when the page is idle (within 4 s), or after `withoutIdleMs` where idle callbacks are missing. */
export function nextIdle(step: () => void, withoutIdleMs = WITHOUT_IDLE_MS): () => void {
  const idle = (window as { requestIdleCallback?: (run: () => void, options: { timeout: number }) => number }).requestIdleCallback;
  if (idle) {
    const handle = idle(step, { timeout: IDLE_TIMEOUT_MS });
    return () => window.cancelIdleCallback(handle);
  }
  const timer = setTimeout(step, withoutIdleMs);
  return () => clearTimeout(timer);
}

/** Preloads the names in order; returns a stop function. */
export function preloadInIdle(names: readonly string[]): () => void {
  if (!preloadingAllowed()) return () => undefined;
  let index = 0;
  let cancel: (() => void) | null = null;
  let stopped = false;
  const waitForForeground = () => {
    cancel = afterBackground(schedule);
  };
  const schedule = () => {
    if (stopped || index >= names.length) return;
    cancel = nextIdle(() => {
      if (stopped) return;
      if (inBackground()) return waitForForeground();
      preloadChunk(names[index]);
      index += 1;
      schedule();
    });
  };
  schedule();
  return () => {
    stopped = true;
    cancel?.();
  };
}

/** Pointer-over and focus-in on `data-предзагрузка` preload the chunks it names, save-data or not. */
export function installHoverPreload(): () => void {
  const onEnter = (event: Event) => {
    const element = (event.target as Element | null)?.closest?.('[data-предзагрузка]');
    const names = element?.getAttribute('data-предзагрузка');
    if (names) for (const name of names.split(/\s+/).filter(Boolean)) preloadChunk(name);
  };
  document.addEventListener('pointerover', onEnter, true);
  document.addEventListener('focusin', onEnter, true);
  return () => {
    document.removeEventListener('pointerover', onEnter, true);
    document.removeEventListener('focusin', onEnter, true);
  };
}
