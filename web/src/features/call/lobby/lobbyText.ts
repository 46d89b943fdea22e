// What a voice channel's lobby says: why the last call there ended, who sits in it, the join
// button, and the chat button's label.
const END_TEXTS: Readonly<Record<string, string>> = {
  'другое-устройство': 'Разговор продолжен на другом устройстве — отсюда можно забрать его обратно.',
  'тайм-аут': 'Вам выдали тайм-аут — звонок завершён.',
  'закрыли': 'Доступ к каналу закрыт — изменились ваши роли или правила канала.',
  'отключили': 'Вас отключили от голосового канала.',
  'связь': 'Связь с голосовым сервером прервалась.',
  'нет-сети': 'Нет сети — звонок вернётся сам, как только она появится.',
  'одни': 'Вы долго были в канале одни — звонок завершён.',
};

/** The end reason's line; a time-out that has run out says the way back is open. */
export function endReasonText(reason: string | null, timedOutNow: boolean): string | null {
  if (reason === null || !Object.hasOwn(END_TEXTS, reason)) return null;
  if (reason === 'тайм-аут' && !timedOutNow) return 'Тайм-аут снят — можно вернуться в канал.';
  return END_TEXTS[reason];
}

/** The line under the title, from the first two names. */
export function whoIsHere(names: readonly string[]): string {
  if (names.length === 0) return 'Сейчас в голосовом канале никого нет';
  if (names.length === 1) return `${names[0]} — сейчас в канале`;
  if (names.length === 2) return `${names[0]} и ${names[1]} — сейчас в канале`;
  return `${names[0]}, ${names[1]} и ещё ${names.length - 2} — сейчас в канале`;
}

export const FACES_SHOWN = 6;

export interface JoinWords {
  joining: boolean;
  reason: string | null;
  /** The user is already among the channel's people (from another device). */
  inside: boolean;
}

export function joinButtonText({ joining, reason, inside }: JoinWords): string {
  if (joining) return 'Подключение…';
  if (reason === 'связь' || reason === 'нет-сети') return 'Подключиться снова';
  if (inside || reason === 'другое-устройство') return 'Перенести звонок сюда';
  return 'Присоединиться к голосовому каналу';
}

export interface ChatButtonWords {
  label: string;
  tip: string;
  /** The dot while closed with something unread; "упоминание" when mentioned. */
  dot: null | 'непрочитано' | 'упоминание';
}

export function chatButtonWords(open: boolean, unread: number, mentioned: boolean): ChatButtonWords {
  if (open) return { label: 'Скрыть чат', tip: 'Скрыть чат', dot: null };
  const dot = mentioned ? 'упоминание' : unread > 0 ? 'непрочитано' : null;
  const label = mentioned ? 'Открыть чат — вас упомянули' : unread > 0 ? `Открыть чат — непрочитанных: ${unread}` : 'Открыть чат';
  return { label, tip: 'Открыть чат', dot };
}
