// What a report is about and why, the address and body it is sent with, and the words of a refusal.
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстОтказаПоЧастоте } from '../../../services/refusals/refusalTexts';

export type ReportKind = 'message' | 'user' | 'guild' | 'event';

export interface ReportTarget {
  type: ReportKind;
  id: string;
  label: string;
  preview?: string;
  guildId?: string;
}

export const REASONS: readonly { value: string; label: string }[] = [
  { value: 'spam', label: 'Спам или реклама' },
  { value: 'harassment', label: 'Оскорбления или травля' },
  { value: 'hate', label: 'Разжигание ненависти' },
  { value: 'sexual', label: 'Сексуальный контент' },
  { value: 'violence', label: 'Угрозы или насилие' },
  { value: 'illegal', label: 'Незаконный контент' },
  { value: 'other', label: 'Другая причина' },
];

export const TITLES: Record<ReportKind, string> = {
  message: 'Пожаловаться на сообщение',
  user: 'Пожаловаться на профиль пользователя',
  guild: 'Пожаловаться на сервер',
  event: 'Пожаловаться на событие',
};

export const COMMENT_MAX = 500;

/** The request of a report; a comment of nothing but spaces sends no `details`. */
export function reportRequest(target: ReportTarget, reason: string, comment: string): { path: string; body: Record<string, unknown> } {
  const details = comment.trim();
  const extra = details ? { details } : {};
  if (target.type === 'message') return { path: `/api/messages/${encodeURIComponent(target.id)}/reports`, body: { reason, ...extra } };
  if (target.type === 'event') return { path: `/api/guilds/${encodeURIComponent(target.guildId ?? '')}/events/${encodeURIComponent(target.id)}/report`, body: { reason, ...extra } };
  return { path: '/api/reports', body: { targetType: target.type, targetId: target.id, reason, ...extra } };
}

export function reportFailureText(outcome: RequestOutcome): string {
  const error = outcome.отказ?.error;
  if (outcome.status === 0) return 'Нет связи с сервером. Попробуйте ещё раз.';
  if (outcome.status === 409) return 'Ваша прошлая жалоба на это ещё не разобрана — она уже в очереди.';
  if (outcome.status === 429) return error === 'too many pending reports' ? 'У вас уже 25 неразобранных жалоб. Дождитесь ответа по прежним — новые пока не принимаем.' : текстОтказаПоЧастоте(outcome.отказ);
  if (outcome.status === 404) return 'Этого уже нет — жаловаться не на что.';
  if (error === 'cannot report yourself') return 'На себя жаловаться нельзя.';
  if (error === 'cannot report your own guild') return 'Это ваш сервер — жалоба на него ничего не даст.';
  if (error === 'invalid') return 'Запрос не удалось разобрать — обновите страницу и попробуйте снова.';
  return 'Не удалось отправить жалобу. Попробуйте ещё раз.';
}
