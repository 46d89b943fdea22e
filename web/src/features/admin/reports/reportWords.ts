// How a report reads in the queue: its reason and target, the text of a reported message, and
// the line of a decided one.
import type { Report } from '../consoleWire';

const REASONS: Record<string, string> = {
  spam: 'Спам или реклама',
  harassment: 'Оскорбления или травля',
  hate: 'Разжигание ненависти',
  sexual: 'Сексуальный контент',
  violence: 'Угрозы или насилие',
  illegal: 'Незаконный контент',
  other: 'Другая причина',
};
const TARGETS: Record<string, string> = { message: 'Сообщение', user: 'Профиль', guild: 'Сервер', event: 'Событие' };

export const reasonLabel = (reason: string): string => (Object.hasOwn(REASONS, reason) ? REASONS[reason] : REASONS.other);
export const targetLabel = (targetType: string): string => (Object.hasOwn(TARGETS, targetType) ? TARGETS[targetType] : targetType);

/** The reported message's words, or why there are none; nothing for a report on anything else. */
export function messageText(report: Pick<Report, 'targetType' | 'messageContent' | 'attachments'>): string | null {
  if (report.messageContent) return report.messageContent;
  if (report.targetType !== 'message') return null;
  return report.messageContent !== null && report.attachments.length > 0 ? 'Вложения без текста' : 'Текст сообщения недоступен';
}

export function decidedLine(report: Pick<Report, 'status' | 'targetType' | 'reviewerName'>): string {
  const what = report.status === 'dismissed' ? 'Жалоба отклонена' : report.targetType === 'message' ? 'Сообщение удалено' : 'Жалоба обработана';
  return report.reviewerName ? `${what} · ${report.reviewerName}` : what;
}
