// The badges a person holds and may be given: at most three, one end date for all of them.
import { ЗВАНИЯ } from '../../../shared/wire/people';

export const BADGE_LIMIT = 3;
export const BADGE_DURATIONS = [
  ['бессрочно', 0],
  ['неделя (7 дн.)', 7],
  ['месяц (30 дн.)', 30],
  ['три месяца (90 дн.)', 90],
  ['год (365 дн.)', 365],
] as const;
const DAY_MS = 86_400_000;

export type BadgeEntry = (typeof ЗВАНИЯ)[number];

/** The badges held: none once their end has passed. */
export function heldBadges(badge: string | null, badgeUntil: string | null, now: number): string[] {
  if (!badge || (badgeUntil !== null && Date.parse(badgeUntil) <= now)) return [];
  return badge.split(',').map((key) => key.trim()).filter(Boolean);
}

export const badgesExpired = (badge: string | null, badgeUntil: string | null, now: number): boolean => !!badge && badgeUntil !== null && Date.parse(badgeUntil) <= now;

/** What may be given: a guild's own kind for a guild, every other badge not held for a person. */
export const offeredBadges = (held: readonly string[], forGuild: boolean): BadgeEntry[] =>
  ЗВАНИЯ.filter((entry) => (forGuild ? entry.кому === 'сервер' : entry.кому !== 'сервер') && !held.includes(entry.ключ));

export const badgeLabel = (entry: BadgeEntry): string => (entry.ряд === 'подлинность' ? `${entry.имя} — подлинность` : entry.имя);

export const preselectedBadge = (offered: readonly BadgeEntry[], forGuild: boolean): string =>
  (offered.find((entry) => entry.ключ === (forGuild ? 'официальный' : 'подтверждён')) ?? offered[0])?.ключ ?? '';

/** The end all of a person's badges share after a grant: unlimited when either end is, else the later one. */
export function commonEnd(held: readonly string[], badgeUntil: string | null, days: number, now: number): number | null {
  if (days === 0 || (held.length > 0 && badgeUntil === null)) return null;
  const granted = now + days * DAY_MS;
  return held.length > 0 && badgeUntil !== null ? Math.max(Date.parse(badgeUntil), granted) : granted;
}

const FAILURES: Record<string, string> = {
  'unknown-badge': 'Такого звания нет — или оно не для человека, а для сервера.',
  'too-many': 'У человека уже 3 звания — снимите одно, чтобы поставить другое.',
  'protected admin': 'Снять звание у оператора может только оператор из окружения сервера.',
  'peer admin': 'Снять звание у оператора может только оператор из окружения сервера.',
  'cannot badge yourself': 'Себе звание не выдают: попросите оператора из окружения сервера.',
};

export function badgeFailure(status: number, error: string | undefined): string {
  if (status === 0) return 'Сеть недоступна.';
  if (error !== undefined && Object.hasOwn(FAILURES, error)) return FAILURES[error];
  if (status === 404) return 'Такого человека нет.';
  return 'Не получилось. Проверьте причину и звание.';
}
