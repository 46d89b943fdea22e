// A poll being written: its duration (a preset or the user's own number and unit), the note under
// the custom duration, when it may be published and what is sent.
export const QUESTION_MAX = 200;
export const ANSWER_MAX = 80;
export const CUSTOM_MAX_CHARS = 5;
export const MINUTES_MAX = 43_200;

export const PRESETS = [
  { label: 'Без срока', minutes: 0 },
  { label: '15 минут', minutes: 15 },
  { label: '1 час', minutes: 60 },
  { label: '1 день', minutes: 1440 },
  { label: '3 дня', minutes: 4320 },
  { label: 'Неделя', minutes: 10_080 },
] as const;

export const UNITS = [
  { label: 'минуты', factor: 1 },
  { label: 'часы', factor: 60 },
  { label: 'дни', factor: 1440 },
] as const;

export interface Answer {
  /** One leading emoji, or null. */
  emoji: string | null;
  text: string;
}

export interface PollDraft {
  question: string;
  answers: Answer[];
  multi: boolean;
  /** A preset's minutes, or "custom". */
  duration: number | 'custom';
  customText: string;
  customFactor: number;
}

export type CustomNote = 'долго' | 'коротко' | 'не число' | null;

/** What the custom field may hold: digits, "." and ",", at most five characters. */
export const customFieldText = (text: string): string => text.replace(/[^0-9.,]/g, '').slice(0, CUSTOM_MAX_CHARS);

/**
 * The custom duration in whole minutes, clamped to 1..43200, with the note that explains a clamp;
 * null minutes when the field is empty, not a number or not positive.
 */
export function customDuration(text: string, factor: number): { minutes: number | null; note: CustomNote } {
  const value = text.trim() === '' ? NaN : Number(text.replace(',', '.'));
  if (!Number.isFinite(value) || value <= 0) return { minutes: null, note: 'не число' };
  const minutes = Math.round(value * factor);
  if (minutes > MINUTES_MAX) return { minutes: MINUTES_MAX, note: 'долго' };
  if (minutes < 1) return { minutes: 1, note: 'коротко' };
  return { minutes, note: null };
}

export function draftMinutes(draft: PollDraft): number | null {
  return draft.duration === 'custom' ? customDuration(draft.customText, draft.customFactor).minutes : draft.duration;
}

const clock = (at: Date) => at.toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });
const dayStart = (at: Date) => new Date(at.getFullYear(), at.getMonth(), at.getDate()).getTime();

/** When a poll published now with these minutes closes, as the line under the custom duration says it. */
export function closingLine(minutes: number, now: Date): string {
  const at = new Date(now.getTime() + minutes * 60_000);
  const days = Math.round((dayStart(at) - dayStart(now)) / 86_400_000);
  if (days === 0) return `Закроется сегодня в ${clock(at)}`;
  if (days === 1) return `Закроется завтра в ${clock(at)}`;
  return `Закроется ${at.toLocaleDateString('ru-RU', { day: 'numeric', month: 'long' })} в ${clock(at)}`;
}

export function customLine(draft: PollDraft, now: Date): string {
  const { minutes, note } = customDuration(draft.customText, draft.customFactor);
  if (note === 'долго') return 'Дольше 30 суток опрос не живёт';
  if (note === 'коротко') return 'Меньше минуты не бывает';
  if (minutes === null) return 'Введите число';
  return closingLine(minutes, now);
}

/** An answer as its field holds it and as it is sent: the emoji, a space and the text. */
export const answerText = (answer: Answer): string => (answer.emoji ? `${answer.emoji} ${answer.text}` : answer.text);

/** How long the text beside an emoji may be. */
export const answerTextMax = (answer: Answer): number => ANSWER_MAX - (answer.emoji ? answer.emoji.length + 1 : 0);

const filledAnswers = (draft: PollDraft): string[] => draft.answers.map((answer) => answerText(answer).trim()).filter((text) => text !== '');

export function publishable(draft: PollDraft): boolean {
  return draft.question.trim() !== '' && filledAnswers(draft).length >= 2 && draftMinutes(draft) !== null;
}

export interface PollToSend {
  question: string;
  options: string[];
  multi: boolean;
  minutes: number;
}

export function pollToSend(draft: PollDraft): PollToSend | null {
  const minutes = draftMinutes(draft);
  if (!publishable(draft) || minutes === null) return null;
  return { question: draft.question.trim(), options: filledAnswers(draft), multi: draft.multi, minutes };
}

export const emptyDraft = (): PollDraft => ({
  question: '',
  answers: [
    { emoji: null, text: '' },
    { emoji: null, text: '' },
  ],
  multi: false,
  duration: 0,
  customText: '30',
  customFactor: 1,
});
