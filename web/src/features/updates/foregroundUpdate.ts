// "Обновить": the download in front of the user with its progress and a stall watch, then the
// install, which never runs during a call and runs at most once per page.
import { invoke, refusalText } from '../../services/bridge/nativeBridge';
import type { UpdateOffer } from './checkForUpdate';
import { noProgress, withEvent, type DownloadProgress } from './downloadProgress';

export const STALL_MS = 30_000;

export type ForegroundPhase = 'downloading' | 'verifying' | 'stalled' | 'ready' | 'installing' | 'unknown' | 'failed';

export interface ForegroundState {
  phase: ForegroundPhase;
  progress: DownloadProgress;
}

export async function downloadInFront(update: UpdateOffer, onState: (state: ForegroundState) => void): Promise<boolean> {
  let progress = noProgress;
  let stalled = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const arm = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      stalled = true;
      onState({ phase: 'stalled', progress });
    }, STALL_MS);
  };
  onState({ phase: 'downloading', progress });
  arm();
  try {
    await update.download((event) => {
      progress = withEvent(progress, event);
      stalled = false;
      arm();
      onState({ phase: progress.finished ? 'verifying' : 'downloading', progress });
    });
    onState({ phase: 'ready', progress });
    return !stalled;
  } catch (error) {
    console.warn('[обновление] загрузка не удалась:', refusalText(error));
    onState({ phase: 'failed', progress });
    return false;
  } finally {
    clearTimeout(timer);
  }
}

let installStarted = false;

/** Installs and relaunches; "unknown" when the outcome cannot be confirmed, never a second time. */
export async function installAndRelaunch(update: UpdateOffer): Promise<'installing' | 'unknown' | 'failed'> {
  if (installStarted) return 'unknown';
  installStarted = true;
  try {
    await update.install();
  } catch (error) {
    if (refusalText(error) === 'managed-update-install-unknown') return 'unknown';
    installStarted = false;
    console.warn('[обновление] установка не удалась:', refusalText(error));
    return 'failed';
  }
  try {
    await invoke('plugin:process|restart');
    return 'installing';
  } catch {
    return 'unknown';
  }
}
