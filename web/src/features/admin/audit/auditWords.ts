// How the journal words an operator's action, its target and its details.
import type { AuditEntry } from '../consoleWire';

const ACTIONS: Record<string, string> = {
  'admin.mfa.verify': 'Подтверждение входа в панель',
  'admin.mfa.enroll': 'Подключение второго фактора оператора',
  'admin.mfa.recovery': 'Обновление кодов восстановления оператора',
  'user.ban': 'Блокировка пользователя',
  'user.unban': 'Снятие блокировки',
  'user.admin.grant': 'Выдача прав администратора',
  'user.admin.revoke': 'Отзыв прав администратора',
  'user.disconnect': 'Отключение пользователя',
  'user.reset_link': 'Ссылка сброса пароля',
  'user.ceiling': 'Изменение личного лимита',
  'guild.delete': 'Удаление сервера',
  'message.delete': 'Удаление сообщения',
  'report.delete': 'Удаление сообщения по жалобе',
  'report.resolve': 'Жалоба обработана',
  'report.dismiss': 'Жалоба отклонена',
  'support.reply': 'Ответ в поддержку',
  'support.status': 'Смена статуса обращения',
  'broadcast.send': 'Отправка объявления',
  'user.subscription.grant': 'Выдача подписки',
  'user.subscription.revoke': 'Снятие подписки',
  'guild.boost.grant': 'Выдача бустов',
  'guild.boost.grant.refused': 'Отказ в бустах: сервер оператора',
  'guild.boost.revoke': 'Гашение буста',
  'guild.boost.revoke.batch': 'Откат выдачи бустов',
};
const TARGETS: Record<string, string> = { user: 'пользователь', guild: 'сервер', message: 'сообщение', report: 'жалоба', support: 'обращение' };

const known = (table: Record<string, string>, key: string): string => (Object.hasOwn(table, key) ? table[key] : key);
export const actionLabel = (action: string): string => known(ACTIONS, action);
export const targetLabel = (type: string): string => known(TARGETS, type);

const ladderValue = (value: unknown): string => (value === null || value === undefined ? 'по ступени' : String(value));

export function metadataPhrase(entry: Pick<AuditEntry, 'action' | 'metadata'>): string | null {
  const meta = entry.metadata;
  if (entry.action === 'user.ceiling' && typeof meta.ключ === 'string') {
    const reason = typeof meta.причина === 'string' && meta.причина !== '' ? ` — «${meta.причина}»` : '';
    return `${meta.ключ}: ${ladderValue(meta.было)} → ${ladderValue(meta.стало)}${reason}`;
  }
  if (typeof meta.members === 'number') return `Участников: ${meta.members}`;
  if (typeof meta.recipients === 'number') return `Получателей: ${meta.recipients}`;
  if (meta.status === 'open') return 'Статус: открыто';
  if (meta.status === 'closed') return 'Статус: закрыто';
  return null;
}
