// How the user card's "Лимиты" strip words a person's own numbers: the value in force, what a typed
// value still lacks, the service's refusals and answers, and one entry of the change history.
import { z } from 'zod';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстКодаОтказа, текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { почемуНельзяЛичное } from '../../../shared/ceilings';

export const personalRowSchema = z.object({
  ключ: z.string(),
  ступень: z.number(),
  итог: z.number(),
  верх: z.number(),
  личное: z.object({ значение: z.number(), кто: z.string(), ктоИмя: z.string().optional(), когда: z.string(), причина: z.string() }).optional(),
  нельзя: z.string().optional(),
});
export type PersonalRow = z.infer<typeof personalRowSchema>;
export const personalRowsSchema = z.object({ строки: z.array(personalRowSchema) });
export const personalAnswerSchema = z.object({ было: z.number().nullable(), стало: z.number().nullable() });

type Outcome = Pick<RequestOutcome, 'status' | 'отказ' | 'ждатьМс' | 'почему'>;
const gone = (outcome: Outcome) => outcome.status === 404 && outcome.отказ?.error === 'gone';
export const capitalised = (text: string): string => text.charAt(0).toLocaleUpperCase('ru-RU') + text.slice(1);

export function valueText(row: PersonalRow): string {
  if (!row.личное) return `${row.ступень} по ступени`;
  return `${row.личное.значение} лично · ступень ${row.ступень} · ${row.личное.значение < row.ступень ? 'вниз' : 'вверх'}`;
}

export function loadFailureText(outcome: Outcome): string {
  if (gone(outcome)) return 'Такого человека нет.';
  if (outcome.status === 404) return 'Права оператора сняты или сеанс закончился — лимиты не показаны.';
  return текстНеЗагрузилось(outcome);
}

/** Why "Поставить" cannot be pressed yet: the typed value's refusal, or a missing reason. */
export function typedRefusal(key: string, typed: string, reason: string): string | null {
  if (typed.trim() === '') return null;
  const why = почемуНельзяЛичное(key, Number(typed));
  if (why !== null) return why;
  return reason.trim().length < 2 ? 'Напишите причину' : null;
}

export function saveFailureText(outcome: Outcome): string {
  if (gone(outcome)) return 'Такого человека больше нет — аккаунт стёрт.';
  if (outcome.status === 404) return 'Права оператора сняты или сеанс закончился — ничего не изменилось.';
  const message = outcome.отказ?.message;
  if (typeof message === 'string' && message.trim() !== '') return message;
  const coded = текстКодаОтказа(outcome.отказ);
  if (coded !== null) return coded;
  if (outcome.status === 0 || outcome.status === 429 || outcome.status >= 500) return `${текстНеЗагрузилось(outcome)} Лимит не изменён.`;
  return 'Не получилось. Проверьте число и причину.';
}

const orLadder = (value: number | null) => (value === null ? 'по ступени' : String(value));

/** The line after a saved change; null answer means the body could not be read. */
export function savedText(key: string, answer: z.infer<typeof personalAnswerSchema> | null): string {
  if (answer === null) return 'Лимит сохранён, но ответ сервера не разобрался — числа ниже перечитаны.';
  const name = capitalised(key);
  if (answer.было === answer.стало) return `${name}: так уже стоит — менять нечего.`;
  if (answer.стало === null) return `${name}: личное число снято, действует ступень.`;
  return `${name}: ${orLadder(answer.было)} → ${answer.стало}.`;
}

export function historyText(metadata: Record<string, unknown>): string {
  const value = (item: unknown) => (typeof item === 'number' ? item : null);
  return `${String(metadata.ключ)}: ${orLadder(value(metadata.было))} → ${orLadder(value(metadata.стало))} — «${String(metadata.причина ?? '')}»`;
}
