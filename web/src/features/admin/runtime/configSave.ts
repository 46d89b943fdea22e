// Saving the configuration against the revision it was read at: a confirmed answer must hold
// every change; a lost answer or a 5xx leaves the outcome unknown.
import { запрос } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import type { ConfigChange } from './runtimeRules';
import { runtimeConfigSchema, type RuntimeConfig } from './runtimeWire';

export type SaveOutcome = { вид: 'сохранено'; config: RuntimeConfig } | { вид: 'конфликт'; text: string } | { вид: 'отказ'; text: string } | { вид: 'неизвестно' };

export async function saveConfig(kind: 'runtime' | 'capabilities', revision: string, reason: string, changes: readonly ConfigChange[]): Promise<SaveOutcome> {
  const outcome = await запрос(`/api/admin/configuration/${kind}`, { method: 'PUT', body: JSON.stringify({ revision, reason, changes }) }, { retry: false });
  if (outcome.status === 0 || outcome.status >= 500) return { вид: 'неизвестно' };
  if (!outcome.ok) {
    const message = typeof outcome.отказ?.message === 'string' ? outcome.отказ.message : текстНеЗагрузилось(outcome);
    return outcome.status === 409 ? { вид: 'конфликт', text: message } : { вид: 'отказ', text: message };
  }
  const parsed = runtimeConfigSchema.safeParse(await outcome.json());
  if (!parsed.success || !changes.every((change) => parsed.data.entries.find((entry) => entry.key === change.key)?.value === change.value)) return { вид: 'неизвестно' };
  return { вид: 'сохранено', config: parsed.data };
}
