// How the users tab and the card word a person: the client tag, the facts, and why a call ended.
import type { UserRow } from '../consoleWire';

export function clientTag(clients: UserRow['clients']): string | null {
  const parts = [clients.app > 0 ? 'прил.' : null, clients.web > 0 ? 'сайт' : null].filter((part) => part !== null);
  return parts.length > 0 ? parts.join(' + ') : null;
}

const ACTOR_PHRASES: Record<string, string> = {
  button: 'вышел сам',
  notice: 'сбросил из уведомления',
  shell: 'снят приложением на телефоне',
  media: 'сбросил кнопкой гарнитуры',
  kick: 'снят с канала (модератор, тайм-аут)',
  lost: 'связь потеряна (по серверу)',
  removed: 'снят с комнаты звука',
  declined: 'собеседник отклонил',
  alone: 'остался один — снят сервером',
  guild: 'больше не на сервере',
  channel: 'канал стал недоступен',
  blocked: 'звонок закрыт блокировкой',
  full: 'узел звука переполнен',
  native: 'сбой родного голоса',
  switch: 'перешёл в другой звонок',
  device: 'продолжил на другом устройстве',
  failed: 'не удалось подключиться',
  account: 'выход из учётной записи',
};
const REASON_PHRASES: Record<string, string> = {
  leave: 'вышел (без отметки)',
  page: 'закрыл окно',
  drop: 'обрыв связи',
  dup: 'зашёл с другого устройства',
  other: 'снят сервером',
};

/** Why a call ended: the actor's phrase for a "leave" it names, else the reason's, else the value itself. */
export function callEndText(почему: string | null, кто: string | null): string {
  if (почему === 'leave' && кто !== null && Object.hasOwn(ACTOR_PHRASES, кто)) return ACTOR_PHRASES[кто];
  const reason = почему ?? 'other';
  return Object.hasOwn(REASON_PHRASES, reason) ? REASON_PHRASES[reason] : reason;
}

export const dateTimeText = (iso: string): string =>
  new Date(iso).toLocaleString('ru-RU', { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });

/** Whether a person is online, or when they last were. */
export const seenText = ({ online, lastSeenAt }: { online: boolean; lastSeenAt: string | null }): string =>
  online ? 'в сети' : lastSeenAt ? `был ${dateTimeText(lastSeenAt)}` : 'когда был — не записано';
