// The text a refused thread request leaves in `threadError`.
import type { RequestOutcome } from '../../services/api/apiClient';
import { текстКодаОтказа, текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { sendRefusalText } from '../chat';
import { inOneWrite } from '../core/useApp';
import { открытьЗнакомство } from '../view';
import { setThreads } from './setThreads';

const SEND_REFUSALS = new Set(['standing', 'unverified', 'rules']);

/** `goneReason` names what vanished when a creation answers "thread-not-found". */
export function threadRefusalText(outcome: RequestOutcome, goneReason?: string): string {
  const refusal = outcome.отказ ?? {};
  if (typeof refusal.error === 'string' && SEND_REFUSALS.has(refusal.error)) return sendRefusalText(refusal);
  if (outcome.status === 404 && refusal.error === 'thread-not-found' && goneReason) return текстКодаОтказа({ error: goneReason }) ?? текстНеЗагрузилось(outcome);
  return текстНеЗагрузилось(outcome);
}

/** Sets `threadError`; a rules refusal also opens the guild's rules. */
export function refuseThread(outcome: RequestOutcome, goneReason?: string, guildId?: string): void {
  const refusal = outcome.отказ;
  const rulesOf = refusal?.error === 'rules' ? (typeof refusal.guildId === 'string' ? refusal.guildId : guildId) : undefined;
  inOneWrite(() => {
    setThreads({ threadError: threadRefusalText(outcome, goneReason) });
    if (rulesOf) открытьЗнакомство(rulesOf);
  });
}

/** The text of an answer that came but could not be read. */
export const threadUnreadableText = (): string => текстНеЗагрузилось({ status: 200, отказ: null, ждатьМс: 0 });
