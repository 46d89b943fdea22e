// The foreground download's progress from the updater's events: a total once started, chunks
// added up, and never 100 % before "Finished".
export interface DownloadProgress {
  received: number;
  total: number | null;
  finished: boolean;
}

export const noProgress: DownloadProgress = { received: 0, total: null, finished: false };

export function withEvent(progress: DownloadProgress, event: unknown): DownloadProgress {
  const record = (event && typeof event === 'object' ? event : {}) as { event?: unknown; data?: { contentLength?: unknown; chunkLength?: unknown } };
  if (record.event === 'Started') {
    const total = record.data?.contentLength;
    return { ...progress, total: Number.isSafeInteger(total) && (total as number) >= 1 ? (total as number) : null };
  }
  if (record.event === 'Progress') {
    const chunk = record.data?.chunkLength;
    if (!Number.isSafeInteger(chunk) || (chunk as number) < 0) return progress;
    const received = Math.min(Number.MAX_SAFE_INTEGER, progress.received + (chunk as number));
    return { ...progress, received, total: progress.total !== null && received > progress.total ? null : progress.total };
  }
  if (record.event === 'Finished') return { ...progress, finished: true };
  return progress;
}

export function percentOf(progress: DownloadProgress): number | null {
  if (progress.total === null) return null;
  return Math.min(99, Math.floor((progress.received * 100) / progress.total));
}
