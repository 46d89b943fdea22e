// One request under its own time limit, also ended by the caller's signal.
import { запрос, type RequestOutcome } from './apiClient';
import { сложитьСигналы } from './signals';

export async function requestWithin(path: string, init: RequestInit, limitMs: number, signal?: AbortSignal): Promise<RequestOutcome> {
  const timer = new AbortController();
  const handle = setTimeout(() => timer.abort(new DOMException('timed out', 'TimeoutError')), limitMs);
  try {
    return await запрос(path, { ...init, signal: сложитьСигналы(signal, timer.signal) });
  } finally {
    clearTimeout(handle);
  }
}
