// How the bot desk names statuses, decisions and option types, and the catalogue fact of a bot.
import type { AdminBot } from './botsWire';

export const STATUS_LABEL: Record<AdminBot['status'], string> = { active: 'Не заблокирован на площадке', banned: 'Заблокирован', deleted: 'Удалён' };
export const DECISION_LABEL = { ban: 'Блокировка', restore: 'Снятие блокировки', delete: 'Удаление' } as const;
export const CATALOG_LABEL = { blocked: 'Скрыт из каталога', restored: 'Возвращён в каталог', official: 'Отмечен «Официальным»', unofficial: 'Снята отметка «Официальный»' } as const;
export const OPTION_TYPE_LABEL = { string: 'текст', integer: 'целое число', boolean: 'да / нет', user: 'участник', channel: 'канал' } as const;

export const botDate = (iso: string): string => new Date(iso).toLocaleString('ru-RU');

export function catalogFact(bot: AdminBot): string {
  const where = bot.catalogBlockedAt
    ? `Скрыт модерацией · ${botDate(bot.catalogBlockedAt)}${bot.catalogBlockedReason ? ` · ${bot.catalogBlockedReason}` : ''}`
    : bot.listed
      ? 'Показан в каталоге'
      : bot.public
        ? 'Публичный, показ в каталоге выключен'
        : 'Личный — в каталог не попадает';
  return `${where}${bot.official ? ' · «Официальный»' : ''} · серверов: ${bot.installCount}`;
}
