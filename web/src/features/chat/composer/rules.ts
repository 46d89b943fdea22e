// The composer's rules as plain functions: the counter, when a send may go, the completion
// trigger, the mentions a message carries and the placeholder.

export const COUNTER_MARGIN = 200;

export interface Counter {
  text: string;
  over: boolean;
}

/** The counter under the field, shown from limit − 199 characters on. */
export function counterOf(length: number, limit: number): Counter | null {
  if (length <= limit - COUNTER_MARGIN) return null;
  return length > limit ? { text: `лишних ${length - limit}`, over: true } : { text: `осталось ${limit - length}`, over: false };
}

export interface SendState {
  draft: string;
  staged: number;
  tiles: number;
  readOnly: boolean;
  timedOut: boolean;
  slowWait: boolean;
  limit: number;
}

export const overLimit = (state: Pick<SendState, 'draft' | 'limit'>): boolean => state.draft.length > state.limit;

/** Whether a send goes now: with files still uploading it queues, otherwise it needs something to send. */
export function maySend(state: SendState): boolean {
  if (state.readOnly || state.timedOut || state.slowWait || overLimit(state)) return false;
  if (state.tiles > 0) return true;
  return state.draft.trim() !== '' || state.staged > 0;
}

export const sendTip = (state: Pick<SendState, 'draft' | 'limit'>): string =>
  overLimit(state) ? `Слишком длинно: лишних ${state.draft.length - state.limit}` : 'Отправить';

export interface Completion {
  start: number;
  query: string;
  sigil: '@' | '#';
}

const AT_TRIGGER = /(?:^|[\s([{])@([^\s@]{0,32})$/u;
const HASH_TRIGGER = /(?:^|[\s([{])#([^\n#]{0,32})$/u;

/** The completion the text before the caret asks for, if any. */
export function completionAt(beforeCaret: string, channelsKnown: boolean): Completion | null {
  const at = AT_TRIGGER.exec(beforeCaret);
  if (at) return { start: beforeCaret.length - at[1].length - 1, query: at[1], sigil: '@' };
  const hash = channelsKnown ? HASH_TRIGGER.exec(beforeCaret) : null;
  if (hash) return { start: beforeCaret.length - hash[1].length - 1, query: hash[1], sigil: '#' };
  return null;
}

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** Picked people whose "@name" still stands in the text, then the reply's author when pinged. */
export function mentionsToSend(
  picked: readonly { id: string; name: string }[],
  text: string,
  selfId: string | null,
  reply: { authorId: string } | null,
  ping: boolean,
): string[] {
  const out: string[] = [];
  const add = (id: string) => {
    if (id !== selfId && !out.includes(id)) out.push(id);
  };
  for (const person of picked) if (new RegExp(`@${escape(person.name)}(?![\\p{L}\\p{N}_])`, 'u').test(text)) add(person.id);
  if (reply && ping) add(reply.authorId);
  return out;
}

export const slowSecondsLeft = (slowUntil: number | undefined, now: number): number =>
  slowUntil === undefined ? 0 : Math.max(0, Math.ceil((slowUntil - now) / 1000));

export interface PlaceholderState {
  timedOutUntil: string | null;
  readOnly: boolean;
  slowLeft: number;
  staged: boolean;
  narrow: boolean;
  thread: boolean;
  /** The conversation's or voice channel's name ("Написать Имя"), else null. */
  directName: string | null;
  channelName: string;
}

export function placeholderOf(state: PlaceholderState): string {
  if (state.timedOutUntil) return state.narrow ? `В тайм-ауте до ${state.timedOutUntil}` : `Вы в тайм-ауте — писать можно с ${state.timedOutUntil}`;
  if (state.readOnly) return state.narrow ? 'Только чтение' : 'В этом канале можно только читать';
  if (state.slowLeft > 0) return state.narrow ? `Подождите ${state.slowLeft} с` : `Медленный режим — ещё ${state.slowLeft} с`;
  if (state.staged) return state.narrow ? 'Подпись' : 'Подпись (необязательно)';
  if (state.narrow) return 'Сообщение';
  if (state.thread) return 'Написать в ветку';
  if (state.directName !== null) return `Написать ${state.directName}`;
  return `Написать в #${state.channelName}`;
}
