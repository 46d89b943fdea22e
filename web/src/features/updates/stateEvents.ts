// The updater's "managed-update-state" events for one update: only a newer sequence of the same
// generation and version counts.
import { readProgress, readStatus } from './updateStatus';

export interface BackgroundState {
  phase: string;
  receivedBytes?: number;
  totalBytes?: number;
}

export function stateReader(generation: number, version: string): (payload: unknown) => BackgroundState | null {
  let last = -1;
  return (payload) => {
    const event = (payload && typeof payload === 'object' ? payload : {}) as { sequence?: unknown; status?: unknown };
    if (!Number.isSafeInteger(event.sequence) || (event.sequence as number) <= last) return null;
    let status;
    let progress;
    try {
      status = readStatus(event.status);
      progress = readProgress(status);
    } catch {
      return null;
    }
    if (status.generation !== generation || status.version !== version) return null;
    last = event.sequence as number;
    return { phase: status.phase, ...(progress ? { receivedBytes: progress.received, ...(progress.total !== null ? { totalBytes: progress.total } : {}) } : {}) };
  };
}
