// A service request with its own time limit; a late answer counts as none (status 0).
import { запрос, type RequestOutcome } from '../api/apiClient';
import { сложитьСигналы } from '../api/signals';

export function timedRequest(path: string, init: RequestInit, limitMs: number, signal?: AbortSignal): Promise<RequestOutcome> {
  const timer = new AbortController();
  const handle = setTimeout(() => timer.abort(), limitMs);
  return запрос(path, { ...init, signal: сложитьСигналы(signal, timer.signal) }).finally(() => clearTimeout(handle));
}

export const jsonBody = (method: string, body: unknown): RequestInit => ({
  method,
  body: JSON.stringify(body),
  headers: { 'content-type': 'application/json' },
});
