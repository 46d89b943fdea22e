// What the limits draft asks for: the changes it makes to the values in force, whether they are
// all allowed, and which road they take to the service.
import { пределПравки } from '../../../shared/ceilings';
import type { CeilingChange, CeilingsConfig } from './limitsWire';

export const cellKey = (key: string, level: string): string => `${key}|${level}`;
const IMPACT_LEVELS = new Set(['все', 'подписка']);

/** Changes at "все" first; a set is invalid when any changed cell is blank, fractional, lower or above the edit limit. */
export function changesOf(config: CeilingsConfig, draft: Record<string, string>): { changes: CeilingChange[]; invalid: boolean } {
  const changes: CeilingChange[] = [];
  let invalid = false;
  for (const [key, levels] of Object.entries(config.потолки)) {
    for (const level of config.уровни[config.владельцы[key]]) {
      const text = draft[cellKey(key, level)];
      const current = levels[level];
      if (text === undefined || text === String(current)) continue;
      const value = Number(text);
      if (text.trim() === '' || !Number.isInteger(value) || value < current || value > пределПравки(key, config.вКоде[key][level])) invalid = true;
      else changes.push({ ключ: key, уровень: level, значение: value });
    }
  }
  return { changes: [...changes.filter((change) => change.уровень === 'все'), ...changes.filter((change) => change.уровень !== 'все')], invalid };
}

/** One or two changes of one person key at different levels among "все" and "подписка". */
export function takesImpactPath(changes: readonly CeilingChange[], config: CeilingsConfig): boolean {
  if (changes.length < 1 || changes.length > 2) return false;
  const key = changes[0].ключ;
  return (
    changes.every((change) => change.ключ === key && IMPACT_LEVELS.has(change.уровень)) &&
    new Set(changes.map((change) => change.уровень)).size === changes.length &&
    config.владельцы[key] === 'человек'
  );
}
