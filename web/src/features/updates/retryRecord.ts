// When the next background download may start after failures: 1, 5, 15 and then every 60 minutes,
// kept for the session and only for the same version.
export const RETRY_KEY = 'desktop-update-retry';
export const RETRY_DELAYS_MS = [60_000, 300_000, 900_000, 3_600_000] as const;
const ATTEMPTS_CAP = 4;

export interface RetryRecord {
  version: string;
  attempts: number;
  retryAt: number;
}

const whole = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;

export function readRetry(storage: Storage, version: string): RetryRecord | null {
  try {
    const value = JSON.parse(storage.getItem(RETRY_KEY) ?? 'null') as Partial<RetryRecord> | null;
    if (!value || value.version !== version || !whole(value.attempts) || !whole(value.retryAt)) return null;
    return { version, attempts: value.attempts, retryAt: value.retryAt };
  } catch {
    return null;
  }
}

export function writeRetry(storage: Storage, record: RetryRecord | null): void {
  try {
    if (record) storage.setItem(RETRY_KEY, JSON.stringify(record));
    else storage.removeItem(RETRY_KEY);
  } catch {
    // Without storage the schedule lasts for this page only.
  }
}

/** The record after one more failure at `now`; a retry still pending stays as it is. */
export function afterFailure(record: RetryRecord | null, version: string, now: number): RetryRecord {
  if (record && record.retryAt > now) return record;
  const attempts = record?.attempts ?? 0;
  return { version, attempts: Math.min(ATTEMPTS_CAP, attempts + 1), retryAt: now + RETRY_DELAYS_MS[Math.min(attempts, 3)] };
}
