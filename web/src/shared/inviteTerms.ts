// Sentences about an invite link's terms: how long it lives, how many entries are left, and what the
// service cut from what a creator asked for.
import { склонение } from './text';

const MINUTE = 60_000;
const HOUR = 3_600_000;
const DAY = 86_400_000;

export interface InviteTerms {
  expiresAt: string | null;
  maxUses: number;
  uses: number;
  createdAt?: string;
}

export const MANAGERS_MAKE_UNLIMITED = 'Бессрочную ссылку и ссылку без предела входов делает тот, кто управляет сервером.';

const count = (n: number, forms: readonly [string, string, string]) => `${n} ${склонение(n, forms)}`;

export function durationWords(ms: number): string {
  if (ms < HOUR) return count(Math.max(1, Math.ceil(ms / MINUTE)), ['минуту', 'минуты', 'минут']);
  if (ms < 23.5 * HOUR) return count(Math.round(ms / HOUR), ['час', 'часа', 'часов']);
  if (ms < 36 * HOUR) return 'сутки';
  return count(Math.round(ms / DAY), ['день', 'дня', 'дней']);
}

const time = (text: string | null | undefined): number | null => {
  if (!text) return null;
  const ms = Date.parse(text);
  return Number.isFinite(ms) ? ms : null;
};

export function describeInviteTerms(terms: InviteTerms, now: number): string {
  const left = Math.max(0, terms.maxUses - terms.uses);
  const entries = `${terms.uses > 0 ? 'ещё ' : ''}${left} ${склонение(left, ['входа', 'входов', 'входов'])}`;
  const end = time(terms.expiresAt);
  if (end === null) {
    return terms.maxUses > 0 ? `Ваша ссылка-приглашение не истекает по времени, но перестанет действовать после ${entries}.` : 'Ваша ссылка-приглашение не истекает.';
  }
  if (end <= now) return 'Ваша ссылка-приглашение больше не действует.';
  const duration = durationWords(end - now);
  return terms.maxUses > 0
    ? `Ваша ссылка-приглашение перестанет действовать через ${duration} или после ${entries} — что наступит раньше.`
    : `Ваша ссылка-приглашение перестанет действовать через ${duration}.`;
}

export function defaultInviteTerms(isManager: boolean, now: number): InviteTerms {
  return isManager ? { expiresAt: new Date(now + 168 * HOUR).toISOString(), maxUses: 0, uses: 0 } : { expiresAt: new Date(now + 24 * HOUR).toISOString(), maxUses: 10, uses: 0 };
}

export function reducedTermsNotice(requested: { часов: number; входов: number }, granted: InviteTerms): string {
  const end = time(granted.expiresAt);
  const start = time(granted.createdAt);
  const lifetime = end === null ? Infinity : start === null ? null : end - start;
  const timeCut = (requested.часов === 0 && end !== null) || (lifetime !== null && requested.часов > 0 && lifetime < requested.часов * HOUR);
  const usesCut = (requested.входов === 0 && granted.maxUses > 0) || (granted.maxUses > 0 && granted.maxUses < requested.входов);
  if (!timeCut && !usesCut) return '';
  const parts: string[] = [];
  if (timeCut && lifetime !== null && lifetime > 0 && Number.isFinite(lifetime)) parts.push(`на ${durationWords(lifetime)}`);
  if (usesCut) parts.push(`на ${count(granted.maxUses, ['вход', 'входа', 'входов'])}`);
  const opening = parts.length > 0 ? `Ссылка создана ${parts.join(' и ')}` : 'Ссылка создана с другими условиями';
  return `${opening}. ${MANAGERS_MAKE_UNLIMITED}`;
}

export interface InviteRemaining {
  share: number;
  urgent: boolean;
  words: string;
}

export function inviteRemaining(terms: InviteTerms & { createdAt: string }, now: number): InviteRemaining {
  const end = time(terms.expiresAt);
  const start = time(terms.createdAt) ?? now;
  const timeLeft = end === null ? Infinity : end - now;
  const lifetime = end === null ? Infinity : end - start;
  const timeShare = end === null ? 1 : lifetime <= 0 ? 0 : Math.min(1, Math.max(0, timeLeft / lifetime));
  const useShare = terms.maxUses === 0 ? 1 : Math.max(0, 1 - terms.uses / terms.maxUses);
  const share = Math.min(timeShare, useShare);
  let words: string;
  if (useShare < timeShare) {
    const left = Math.max(0, terms.maxUses - terms.uses);
    words = склонение(left, ['one', 'few', 'many']) === 'one' ? `остался ${left} вход` : `осталось ${left} ${склонение(left, ['вход', 'входа', 'входов'])}`;
  } else if (end === null) words = 'не истекает';
  else if (timeLeft <= 0) words = 'истекло';
  else if (timeLeft < HOUR) words = `${Math.ceil(timeLeft / MINUTE)} мин`;
  else if (timeLeft < DAY) words = `${Math.ceil(timeLeft / HOUR)} ч`;
  else words = count(Math.ceil(timeLeft / DAY), ['день', 'дня', 'дней']);
  return { share, urgent: share <= 0.15, words };
}
