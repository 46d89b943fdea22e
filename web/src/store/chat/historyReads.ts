// One history request of a channel as an owned operation: a newer one of the same name cancels it,
// and it gives up after 20 s so that the list can offer a retry.
import { запрос, type RequestOutcome } from '../../api/apiClient';
import { прочитатьСтраницу, type Страница } from './historyPage';
import { ownPrivacyAction, type OwnedOperation } from '../core/ownedOperations';

export const HISTORY_LIMIT_MS = 20_000;

export type ЧтениеИстории = { вид: 'ответ'; outcome: RequestOutcome; operation: OwnedOperation } | { вид: 'истекло' } | { вид: 'устарело' };

const LATE = Symbol('late');

export async function прочитатьИсторию(name: string, path: string): Promise<ЧтениеИстории> {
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

export interface ИтогСтраницы {
  added: number;
  full: boolean;
  ok: boolean;
  отказ?: RequestOutcome;
  истекло?: boolean;
}

const NOTHING: ИтогСтраницы = { added: 0, full: false, ok: false };

/** An older or newer page, or the answer the list gets instead; `still` says the feed is as it was. */
export async function страницаИстории(name: string, path: string, still: () => boolean): Promise<{ page: Страница } | { итог: ИтогСтраницы }> {
  const read = await прочитатьИсторию(name, path);
  if (read.вид === 'истекло') return { итог: { ...NOTHING, истекло: true } };
  if (read.вид === 'устарело') return { итог: NOTHING };
  const { outcome, operation } = read;
  if (!outcome.ok) {
    operation.release();
    return { итог: { ...NOTHING, отказ: outcome } };
  }
  const page = прочитатьСтраницу(await outcome.json());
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
