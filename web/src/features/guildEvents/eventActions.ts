// What the card and its menu do: interest, start, end, cancel (asked first), the calendar file, the
// Google Calendar link and the event's address.
import { ConfirmDialog } from '../../kit/confirm';
import { notice } from '../../kit/notice';
import { openExternal } from '../../services/desktop/desktopActions';
import { googleCalendarLink, календарь, ссылкаНаСобытие, сменитьСостояние, отметитьИнтерес, type GuildEvent } from '../../store/guilds';
import { saveBlob } from '../chat';
import { writeClipboard } from '../menus';
import { cancelQuestion } from './eventMenu';

export const PLACE = 'Мероприятия';
export const CALENDAR_FAILED = 'Не удалось собрать файл календаря.';
export const LINK_COPIED = 'Ссылка на событие скопирована';

export type StateChange = 'active' | 'completed' | 'canceled';

export async function setInterest(event: GuildEvent, on: boolean): Promise<void> {
  const outcome = await отметитьИнтерес(event.guildId, event.id, on);
  if (!outcome.ok) notice(outcome.текст, PLACE, 'отказ');
}

/** Moves the event on; a cancel asks first. True when the service took the change. */
export async function changeState(event: GuildEvent, to: StateChange, scope: 'series' | 'occurrence' = 'series'): Promise<boolean> {
  if (to === 'canceled') {
    const question = cancelQuestion(event, scope);
    const sure = await ConfirmDialog({ title: question.заголовок, message: question.текст, confirmLabel: 'Отменить событие', cancelLabel: 'Не отменять', danger: true });
    if (!sure) return false;
  }
  const outcome = await сменитьСостояние(event.guildId, event.id, to, scope);
  if (!outcome.ok) notice(outcome.текст, PLACE, 'отказ');
  return outcome.ok;
}

export async function downloadCalendar(event: GuildEvent, current: () => boolean): Promise<void> {
  let file: ReturnType<typeof календарь>;
  try {
    file = календарь(event);
  } catch {
    notice(CALENDAR_FAILED, PLACE, 'отказ');
    return;
  }
  await saveBlob(file.данные, file.имя, current, ссылкаНаСобытие(event));
}

export const openInGoogle = (event: GuildEvent): void => openExternal(googleCalendarLink(event));

export async function copyLink(event: GuildEvent): Promise<void> {
  const copied = await writeClipboard(ссылкаНаСобытие(event), 'Ссылка на событие');
  if (copied) notice(LINK_COPIED, PLACE, 'успех');
}
