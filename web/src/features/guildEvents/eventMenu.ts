// The event menu's items ("Ещё") for who is looking, and the question asked before a cancel.
import type { GuildEvent } from '../../store/guilds';

export type MenuItem =
  | 'Скачать файл календаря (.ics)'
  | 'Google Календарь'
  | 'Начать событие'
  | 'Изменить событие'
  | 'Завершить событие'
  | 'Отменить это событие'
  | 'Отменить серию'
  | 'Отменить событие'
  | 'Копировать ссылку'
  | 'Пожаловаться на событие';

export function menuItems(event: GuildEvent, manages: boolean, isCreator: boolean): MenuItem[] {
  const active = event.status === 'active';
  const repeating = event.recurrence !== null && event.recurrence !== undefined;
  const items: MenuItem[] = ['Скачать файл календаря (.ics)', 'Google Календарь'];
  if (manages && !active) items.push('Начать событие', 'Изменить событие', ...(repeating ? (['Отменить это событие', 'Отменить серию'] as const) : (['Отменить событие'] as const)));
  if (manages && active) items.push('Завершить событие');
  items.push('Копировать ссылку');
  if (!isCreator) items.push('Пожаловаться на событие');
  return items;
}

/** The danger question before a cancel: one occurrence, a whole series or a single event. */
export function cancelQuestion(event: GuildEvent, scope: 'series' | 'occurrence'): { заголовок: string; текст: string } {
  if (scope === 'occurrence') return { заголовок: 'Отменить это событие?', текст: 'Отменится только ближайшее событие, следующие в серии останутся.' };
  const repeating = event.recurrence !== null && event.recurrence !== undefined;
  return { заголовок: repeating ? 'Отменить серию?' : 'Отменить событие?', текст: `«${event.name}» пропадёт из списка у всех. Это действие нельзя отменить.` };
}
