// The words and shares the standing panel shows: the title by level, time left and age of a
// violation, the ladder's costs and how far its rail is filled.
import { countWithWord } from '../../../../shared/text';
import type { StandingRecord } from './standingRecord';

const HOUR = 3_600_000;
const DAY = 24 * HOUR;

export type StandingTone = 'ok' | 'warn' | 'bad';

export const standingTone = (level: number): StandingTone => (level <= 100 ? 'ok' : level >= 400 ? 'bad' : 'warn');

const TITLES: Readonly<Record<number, readonly [string, string]>> = {
  100: ['У вашей учётной записи ', 'хорошая репутация'],
  200: ['Доступ к вашей учётной записи ', 'ограничен'],
  300: ['Доступ к вашей учётной записи ', 'сильно ограничен'],
  400: ['Ваша учётная запись ', 'под угрозой'],
  500: ['Действие вашей учётной записи ', 'приостановлено'],
};

/** The title's plain and stressed parts; a level without its own title shows its name alone. */
export const standingTitle = (level: number, levelName: string): readonly [string, string] => TITLES[level] ?? ['', levelName];

export function timeLeft(expiresAt: string, now: number): string {
  const left = Date.parse(expiresAt) - now;
  if (left <= 0) return 'истекло';
  const days = Math.ceil(left / DAY);
  if (days >= 2) return `ещё ${countWithWord(days, ['день', 'дня', 'дней'])}`;
  return `ещё ${countWithWord(Math.max(1, Math.ceil(left / HOUR)), ['час', 'часа', 'часов'])}`;
}

export function ageText(createdAt: string, now: number): string {
  const days = Math.floor((now - Date.parse(createdAt)) / DAY);
  if (days < 1) return 'сегодня';
  if (days === 1) return 'вчера';
  if (days < 30) return `${countWithWord(days, ['день', 'дня', 'дней'])} назад`;
  const months = Math.floor(days / 30);
  if (months < 12) return `${countWithWord(months, ['месяц', 'месяца', 'месяцев'])} назад`;
  return `${countWithWord(Math.floor(months / 12), ['год', 'года', 'лет'])} назад`;
}

export function elapsedShare(createdAt: string, expiresAt: string, now: number): number {
  const start = Date.parse(createdAt);
  const span = Date.parse(expiresAt) - start;
  if (!(span > 0)) return 1;
  return Math.min(1, Math.max(0, (now - start) / span));
}

export function stopCost(restrictions: readonly string[], index: number, current: number): string {
  if (restrictions.length > 0) return countWithWord(restrictions.length, ['запрет', 'запрета', 'запретов']);
  return index === current || index === 0 ? 'без ограничений' : '—';
}

/** The filled share of the ladder's rail, 0..1. */
export function railShare(record: Pick<StandingRecord, 'ladder' | 'level' | 'toNext'>): number {
  const n = record.ladder.length;
  if (n < 2) return 0;
  const found = record.ladder.findIndex((step) => step.level === record.level);
  const i = Math.max(0, found);
  const next = record.toNext;
  const p = next && next.of > 0 && i < n - 1 ? Math.min(0.92, Math.max(0, 1 - next.weight / next.of)) : 0;
  return Math.min(1, (i + p) / (n - 1));
}

export function nextStepText(toNext: NonNullable<StandingRecord['toNext']>): string {
  const closes = toNext.adds.length > 0 ? `. Закроется ещё: ${toNext.adds.join(', ')}` : '';
  const missing = toNext.weight === 1 ? 'одно лёгкое нарушение' : countWithWord(toNext.weight, ['балл', 'балла', 'баллов']);
  return `Дальше — «${toNext.name}»${closes}. Осталось: ${missing}.`;
}

export const APPEAL_STATE: Readonly<Record<string, string>> = {
  pending: 'Обжалование на разборе',
  upheld: 'Обжалование отклонено',
  overturned: 'Обжалование удовлетворено',
};
