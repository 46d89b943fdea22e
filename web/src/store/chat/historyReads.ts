// One history request of a channel as an owned operation: a newer one of the same name cancels it,
// and it gives up after 20 s so that the list can offer a retry.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { readHistoryPage, type HistoryPage } from './historyPage';
import { ownPrivacyAction, type OwnedOperation } from '../core/ownedOperations';

export const HISTORY_LIMIT_MS = 20_000;

export type HistoryRead = { вид: 'ответ'; outcome: RequestOutcome; operation: OwnedOperation } | { вид: 'истекло' } | { вид: 'устарело' };

const LATE = Symbol('late');

export async function readHistory(name: string, path: string): Promise<HistoryRead> {
  const controller = new AbortController();
  const operation = ownPrivacyAction(() => controller.abort(), name);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<typeof LATE>((resolve) => (timer = setTimeout(() => resolve(LATE), HISTORY_LIMIT_MS)));
  const answer = await operation.wait(Promise.race([запрос(path, { signal: controller.signal }), late]));
  clearTimeout(timer);
  if (!answer.ok) return { вид: 'устарело' };
  if (answer.value === LATE) {
    operation.release();
    controller.abort();
    return { вид: 'истекло' };
  }
  return { вид: 'ответ', outcome: answer.value, operation };
}

export interface PageResult {
  added: number;
  full: boolean;
  ok: boolean;
  отказ?: RequestOutcome;
  истекло?: boolean;
}

const NOTHING: PageResult = { added: 0, full: false, ok: false };

/** An older or newer page, or the answer the list gets instead; `still` says the feed is as it was. */
export async function fetchHistoryPage(name: string, path: string, still: () => boolean): Promise<{ page: HistoryPage } | { итог: PageResult }> {
  const read = await readHistory(name, path);
  if (read.вид === 'истекло') return { итог: { ...NOTHING, истекло: true } };
  if (read.вид === 'устарело') return { итог: NOTHING };
  const { outcome, operation } = read;
  if (!outcome.ok) {
    operation.release();
    return { итог: { ...NOTHING, отказ: outcome } };
  }
  const page = readHistoryPage(await outcome.json());
  const current = operation.current() && still();
  operation.release();
  if (!current) return { итог: NOTHING };
  return page ? { page } : { итог: { ...NOTHING, отказ: outcome } };
}

const navigation = (channelId: string) => ['history-around', 'history-older', 'history-newer'].map((kind) => `${kind}:${channelId}`);

/** Starting an operation of a name cancels the running one; a no-op start is enough to cancel. */
export function cancelHistoryNavigationReads(channelId: string): void {
  for (const name of navigation(channelId)) ownPrivacyAction(undefined, name).release();
}
