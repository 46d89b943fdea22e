// How a bot card's sections name delivery states and outcomes, role updates, filter refusals and
// the actions of the activity journal, and how a rights mask reads.
import { PERM_GROUPS } from '../../../shared/permissionCatalogue';
import { permNames } from '../../../shared/permissionBits';
import type { Delivery, Installation, PolicyRefusal, RoleOperation } from './botSectionsWire';

export const DELIVERY_STATE_LABEL: Record<Delivery['state'], string> = {
  pending: 'В очереди',
  sending: 'Отправляется',
  retry: 'Старая очередь без повтора',
  acknowledged: 'Получатель подтвердил HTTP-запрос',
  refused: 'Отказ',
  cancelled: 'Отменено',
  unknown: 'Результат неизвестен',
};

const OUTCOME_LABEL: Record<string, string> = {
  acknowledged: 'Получатель подтвердил приём события',
  refused: 'Получатель вернул отказ',
  retryable: 'Ответ получателя не подтвердил исход; повторная отправка отключена',
  unknown: 'Исход исходного запроса неизвестен',
  endpoint_rotated: 'Адрес или ключ получателя заменён',
  endpoint_disabled: 'Получатель отключён',
  authorization_expired: 'Доступ или срок исходного запроса больше не действует',
  expired_before_attempt: 'Срок события истёк до первой попытки',
  original_attempt_unknown: 'Исходная попытка осталась без подтверждённого результата',
};

/** The last outcome of a delivery with its code as it came. */
export const deliveryOutcome = (code: string): string => `${Object.hasOwn(OUTCOME_LABEL, code) ? OUTCOME_LABEL[code] : 'Причина результата неизвестна'} · ${code}`;

export const PROJECTION_LABEL: Record<RoleOperation['projectionState'], string> = {
  pending: 'Ожидает обновления',
  sending: 'Обновление вызвано',
  requested: 'Обновление запрошено',
  unknown: 'Результат неизвестен',
  not_required: 'Изменение не требовалось',
};

export const REFUSAL_LABEL: Record<PolicyRefusal['reason'], string> = { automod: 'Фильтр слов', 'mention-limit': 'Лимит упоминаний', standing: 'Ограничения аккаунта' };

const ACTION_LABEL: Record<string, string> = {
  'application.created': 'Создано приложение',
  'application.updated': 'Изменено описание',
  'token.rotated': 'Заменён токен',
  'token.revoked': 'Отозван токен',
  'installation.created': 'Установлен на сервер',
  'installation.updated': 'Изменены выданные права',
  'installation.removed': 'Удалён с сервера',
  'message.send': 'Отправлено сообщение',
  'message.replayed': 'Возвращён результат прежней отправки',
  'message.policy_refused': 'Фильтр отклонил попытку сообщения',
  'interaction.reply': 'Ответ на взаимодействие',
  'interaction.invoked': 'Пользователь вызвал команду или элемент',
  'commands.replaced': 'Изменены команды',
  'events.deliver': 'Проверено действие с вебхуком',
  'endpoint.rotated': 'Изменён адрес или ключ вебхука',
  'endpoint.disabled': 'Отключён вебхук',
  'delivery.acknowledged': 'Событие подтверждено получателем',
  'delivery.refused': 'Получатель отказал',
  'delivery.unknown': 'Результат доставки неизвестен',
  'delivery.retryable': 'Неизвестный результат, повтор отключён',
  'moderation.inspected': 'Оператор открыл карточку',
  'moderation.messages_viewed': 'Оператор просмотрел сообщения',
  'moderation.ban': 'Оператор заблокировал бота',
  'moderation.restore': 'Оператор снял блокировку',
  'moderation.delete': 'Оператор удалил бота',
  'application.settings': 'Изменены настройки бота',
  'events.saved': 'Сохранён адрес событий',
  'events.rotated': 'Заменён секрет подписи событий',
  'events.cleared': 'События отключены',
  'events.tested': 'Отправлен пробный вызов',
  'catalog.blocked': 'Оператор скрыл бота из каталога',
  'catalog.restored': 'Оператор вернул бота в каталог',
  'catalog.official': 'Оператор отметил бота «Официальным»',
  'catalog.unofficial': 'Оператор снял отметку «Официальный»',
  'incoming.created': 'Создан вебхук канала',
  'incoming.rotated': 'Перевыпущен ключ вебхука',
  'incoming.revoked': 'Отозван ключ вебхука',
  'role.assign': 'Запрос на выдачу роли',
  'role.remove': 'Запрос на снятие роли',
  'role.projection_requested': 'Запрошено обновление прав после роли',
  'role.projection_unknown': 'Результат обновления прав неизвестен',
};

export const actionLabel = (action: string): string => (Object.hasOwn(ACTION_LABEL, action) ? ACTION_LABEL[action] : action);

/** The labels of every permission item whose bit the mask holds, in the catalogue's order. */
export function rightsLabels(mask: number): string[] {
  const held = new Set(permNames(mask));
  return PERM_GROUPS.flatMap((group) => group.items).filter((item) => held.has(item.key)).map((item) => item.label);
}

export const agreed = (yes: boolean): string => (yes ? 'согласовано' : 'не согласовано');

export const guildOf = (install: Installation): string => install.guildName ?? install.guildId;
