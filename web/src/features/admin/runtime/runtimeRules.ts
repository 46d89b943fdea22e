// What a configuration draft changes, whether the values stand, and what the change will do.
import { isSwitch, type ConfigEntry, type RuntimeConfig } from './runtimeWire';

export interface ConfigChange {
  key: string;
  value: number | string;
}

/** Every entry whose draft text differs from its value; `invalid` when a number is not one the entry takes. */
export function configChanges(config: RuntimeConfig, draft: Record<string, string>): { changes: ConfigChange[]; invalid: boolean } {
  const changes: ConfigChange[] = [];
  let invalid = false;
  for (const entry of config.entries) {
    const text = draft[entry.key];
    if (text === undefined || text === String(entry.value)) continue;
    if (typeof entry.codeValue === 'string') {
      changes.push({ key: entry.key, value: text });
      continue;
    }
    const value = text.trim() === '' ? Number.NaN : Number(text);
    if (!Number.isFinite(value) || (entry.integer !== false && !Number.isInteger(value)) || (entry.min !== undefined && value < entry.min) || (entry.max !== undefined && value > entry.max)) invalid = true;
    changes.push({ key: entry.key, value });
  }
  return { changes, invalid };
}

export function valueText(entry: ConfigEntry, value: number | string): string {
  if (isSwitch(entry)) return value === 1 ? 'включено' : 'выключено';
  return `${value}${entry.unit ? ` ${entry.unit}` : ''}`;
}

export type ConfigKind = 'runtime' | 'capabilities';

/** The note under a review: for capabilities what a free grant means; for the runtime, checks of new actions and calls from their next start. */
export function consequenceNote(kind: ConfigKind, changes: readonly ConfigChange[]): string {
  if (kind === 'capabilities') return changes.length > 0 ? 'Бесплатный доступ вступит в силу для всех аккаунтов и останется бесплатным. Состояние реализации функции не меняется.' : '';
  const parts: string[] = [];
  if (changes.some((change) => !change.key.startsWith('voice.'))) parts.push('Изменятся проверки новых действий. Уже выданные нарушения и абсолютные сроки действующих штрафов не пересчитываются.');
  if (changes.some((change) => change.key.startsWith('voice.') && change.key !== 'voice.gatePass')) parts.push('Звонки: действует со следующего входа, идущие звонки не рвутся.');
  return parts.join(' ');
}
