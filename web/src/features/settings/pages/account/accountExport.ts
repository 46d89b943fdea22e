// The data export: the streamed body read whole and saved as one file; a page that closed or an
// account that changed meanwhile ends it without a word.
import { api } from '../../../../services/api/apiClient';
import { readBody, saveBlob } from '../../../chat';
import type { AccountResult } from './accountRequests';

// The export holds the account's whole history; it is still read whole before saving.
const EXPORT_LIMIT = 512 * 1024 * 1024;

export const exportFileName = (now: Date) => `quoval-data-${now.toISOString().slice(0, 10)}.ndjson`;

export async function exportAccountData({ signal, current }: { signal: AbortSignal; current?: () => boolean }): Promise<AccountResult<Record<string, never>>> {
  const live = () => !signal.aborted && (current?.() ?? true);
  const cancelled = { ok: false as const, fail: { error: 'cancelled', quiet: true }, unknown: false };
  let response: Response;
  try {
    response = await api('/api/me/export', { signal });
  } catch {
    return live() ? { ok: false, fail: { error: 'network' }, unknown: false } : cancelled;
  }
  if (!live()) {
    void response.body?.cancel().catch(() => undefined);
    return cancelled;
  }
  if (!response.ok) {
    const body = (await response.json().catch(() => null)) as Record<string, unknown> | null;
    const retryMs = body?.retryMs;
    return {
      ok: false,
      fail: { error: typeof body?.error === 'string' ? body.error : 'failed', ...(typeof retryMs === 'number' && Number.isFinite(retryMs) && retryMs > 0 ? { retryMs } : {}) },
      unknown: false,
    };
  }
  try {
    const bytes = await readBody(response, { maxBytes: EXPORT_LIMIT, signal });
    if (!live()) return cancelled;
    const saved = await saveBlob(new Blob([bytes as BlobPart], { type: 'application/x-ndjson' }), exportFileName(new Date()), live, response.url);
    if (!live()) return cancelled;
    return saved ? { ok: true, data: {} } : { ok: false, fail: { error: 'save-failed', quiet: true }, unknown: false };
  } catch {
    return live() ? { ok: false, fail: { error: 'network' }, unknown: false } : cancelled;
  }
}
