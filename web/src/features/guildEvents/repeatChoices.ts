// The wizard's repeat choices for a start. An edited event's own rule that the standard choices do
// not hold (every day, a weekend set, weekdays from a weekend start) stays on offer as it is, so an
// edit that does not touch the repeat keeps it.
import { вариантыПовтора, ключПовтора, повторСовпадаетСНачалом, подписьПовтора } from '../../store/guilds';
import type { Recurrence } from '../../shared/wire/guildEventSchedule';

export type RepeatCode = 'none' | 'w1' | 'w2' | 'm' | 'y' | 'wd' | 'stored';
export interface RepeatChoice {
  код: RepeatCode;
  подпись: string;
  rule: Recurrence | null;
}

export const STORED_RULE_MARK = 'как сейчас';

function codeOf(rule: Recurrence | null): RepeatCode {
  if (!rule) return 'none';
  if (rule.frequency === 'weekly') return rule.interval === 2 ? 'w2' : 'w1';
  if (rule.frequency === 'monthly') return 'm';
  if (rule.frequency === 'yearly') return 'y';
  return 'wd';
}

/** The choices for a start in a zone; `stored` is the edited event's rule, whose end day every choice keeps. */
export function repeatChoices(start: number, zone: string, stored: Recurrence | null): RepeatChoice[] {
  const choices: RepeatChoice[] = вариантыПовтора(start, zone, stored?.until ?? null).map(({ подпись, rule }) => ({ код: codeOf(rule), подпись, rule }));
  if (stored && !choices.some((choice) => ключПовтора(choice.rule) === ключПовтора(stored)) && повторСовпадаетСНачалом(stored, new Date(start).toISOString(), zone)) {
    choices.push({ код: 'stored', подпись: `${подписьПовтора(stored)} (${STORED_RULE_MARK})`, rule: stored });
  }
  return choices;
}

/** The code an edited event's rule opens with. */
export function repeatCode(stored: Recurrence | null, choices: readonly RepeatChoice[]): RepeatCode {
  if (!stored) return 'none';
  return choices.find((choice) => choice.rule !== null && ключПовтора(choice.rule) === ключПовтора(stored))?.код ?? 'none';
}

/** The rule saved for a code: a code no longer among the choices saves no rule. */
export const repeatRule = (code: RepeatCode, choices: readonly RepeatChoice[]): Recurrence | null => choices.find((choice) => choice.код === code)?.rule ?? null;
