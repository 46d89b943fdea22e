// Downloads the update in the background while nothing important happens: a busy period or a
// hidden banner cancels the native download, failures wait 1, 5, 15, then every 60 minutes.
import { refusalText } from '../../services/bridge/nativeBridge';
import type { UpdateOffer } from './checkForUpdate';
import { afterFailure, readRetry, writeRetry, type RetryRecord } from './retryRecord';

export interface DownloaderState {
  phase: string;
  retryAt?: number;
  receivedBytes?: number;
  totalBytes?: number;
}

export interface BackgroundDownloader {
  wake(): void;
  setEnabled(on: boolean): void;
  dispose(): void;
}

const IN_FLIGHT = new Set(['downloading', 'verifying']);
const DONE = new Set(['ready', 'installing', 'installed', 'install-unknown']);

export function startBackgroundDownload(options: {
  update: UpdateOffer;
  storage: Storage;
  blocked: () => boolean;
  onState: (state: DownloaderState) => void;
  now?: () => number;
}): BackgroundDownloader {
  const { update, storage, blocked, onState } = options;
  const now = options.now ?? Date.now;
  let phase = update.nativePhase ?? 'idle';
  let retry: RetryRecord | null = readRetry(storage, update.version);
  let enabled = true;
  let disposed = false;
  let running = false;
  let cancelling = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let unlisten: (() => void) | null = null;

  const report = (state: DownloaderState) => {
    if (!disposed) onState(state);
  };
  const arm = () => {
    clearTimeout(timer);
    if (!disposed && retry && retry.retryAt > now()) timer = setTimeout(wake, retry.retryAt - now());
  };
  const resetRetry = () => {
    retry = null;
    writeRetry(storage, null);
  };
  const scheduleRetry = () => {
    retry = afterFailure(retry, update.version, now());
    writeRetry(storage, retry);
    phase = 'fallback';
    report({ phase, retryAt: retry.retryAt });
    arm();
  };
  const cancelNative = () => {
    if (cancelling || !update.background || !(running || IN_FLIGHT.has(phase))) return;
    cancelling = true;
    update.background.cancel().catch(() => {
      cancelling = false;
    });
  };

  function wake(): void {
    if (disposed) return;
    if (!enabled || blocked()) {
      cancelNative();
      return;
    }
    if (running || IN_FLIGHT.has(phase) || DONE.has(phase)) return;
    if (retry && retry.retryAt > now()) {
      arm();
      return;
    }
    running = true;
    phase = 'downloading';
    report({ phase });
    update
      .download(() => undefined)
      .then(
        () => {
          resetRetry();
          phase = 'ready';
          report({ phase });
        },
        (error: unknown) => {
          if (refusalText(error) === 'managed-update-cancelled') {
            phase = 'paused';
            report({ phase });
          } else {
            scheduleRetry();
          }
        },
      )
      .finally(() => {
        running = false;
        cancelling = false;
        // A paused download waits for the next outside wake: waking now would start it at once again.
        if (phase !== 'paused') wake();
      });
  }

  if (update.background) {
    update.background
      .subscribe((state) => {
        if (state.phase === 'download-failed') {
          if (!running) scheduleRetry();
        } else {
          phase = state.phase;
          if (phase === 'paused') cancelling = false;
          if (phase === 'ready') resetRetry();
          report(state);
        }
        wake();
      })
      .then(
        (off) => {
          if (disposed) off();
          else unlisten = off;
        },
        () => report({ phase: 'fallback' }),
      )
      .finally(wake);
  } else {
    wake();
  }

  return {
    wake,
    setEnabled(on: boolean) {
      enabled = on;
      wake();
    },
    dispose() {
      disposed = true;
      clearTimeout(timer);
      unlisten?.();
    },
  };
}
