// A new site version in a browser: the waiting service worker takes over at a moment nobody can
// notice (the page hidden, nothing busy, no unsent text); otherwise the reload banner waits.
import { create } from 'zustand';
import { applyWorkerUpdate, WORKER_UPDATE_EVENT } from '../../services/push/workerRegistration';
import { isBusy, watchBusy } from './busy';
import { hasUnsentDraft } from './unsentDraft';

export const useSiteUpdate = create<{ waiting: boolean; deferred: boolean }>(() => ({ waiting: false, deferred: false }));

const unnoticed = (): boolean => !isBusy() && document.visibilityState === 'hidden' && !hasUnsentDraft();

/** The reload; `check` is asked again when the new worker takes over, and a failure keeps the banner. */
export async function applySiteUpdate(check?: () => boolean): Promise<void> {
  try {
    await applyWorkerUpdate(check);
  } catch (error) {
    console.warn('Не удалось применить обновление сайта', error);
  }
}

function tryUnnoticed(): void {
  if (useSiteUpdate.getState().waiting && unnoticed()) void applySiteUpdate(unnoticed);
}

/** Listens for a waiting version and for the moments to take it; returns the stop function. */
export function watchSiteUpdate(): () => void {
  const waiting = () => {
    useSiteUpdate.setState({ waiting: true });
    tryUnnoticed();
  };
  // "После звонка": the reload runs once the busy test turns false.
  const stopBusy = watchBusy(() => {
    if (!useSiteUpdate.getState().deferred || isBusy()) return;
    useSiteUpdate.setState({ deferred: false });
    void applySiteUpdate();
  });
  window.addEventListener(WORKER_UPDATE_EVENT, waiting);
  document.addEventListener('visibilitychange', tryUnnoticed);
  return () => {
    stopBusy();
    window.removeEventListener(WORKER_UPDATE_EVENT, waiting);
    document.removeEventListener('visibilitychange', tryUnnoticed);
  };
}
