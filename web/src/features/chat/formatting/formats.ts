// The formats of the toolbar, in its order, and the shape of one formatting edit.
import { СТИЛЬ_ВИДА } from '../../../store/chat';

export type InlineKind = keyof typeof СТИЛЬ_ВИДА;
export type FormatId = 'bold' | 'italic' | 'underline' | 'strike' | 'code' | 'spoiler' | 'quote';

export interface Format {
  id: FormatId;
  /** The tooltip and the button's name. */
  label: string;
  /** Inline formats only. */
  вид?: InlineKind;
  marker?: string;
}

export const FORMATS: readonly Format[] = [
  { id: 'bold', вид: 'жирный', marker: '**', label: 'Жирный (Ctrl+B)' },
  { id: 'italic', вид: 'курсив', marker: '*', label: 'Курсив (Ctrl+I)' },
  { id: 'underline', вид: 'подчёркнутый', marker: '__', label: 'Подчёркнутый' },
  { id: 'strike', вид: 'зачёркнутый', marker: '~~', label: 'Зачёркнутый' },
  { id: 'code', label: 'Код' },
  { id: 'spoiler', вид: 'спойлер', marker: '||', label: 'Спойлер' },
  { id: 'quote', label: 'Цитата' },
];

export const formatById = (id: FormatId): Format => FORMATS.find((format) => format.id === id) as Format;

/** The text replacing [from, to), and the selection after it. */
export interface FormatEdit {
  from: number;
  to: number;
  вставка: string;
  selStart: number;
  selEnd: number;
}

/** The text after an edit. */
export const editedText = (text: string, edit: FormatEdit): string => text.slice(0, edit.from) + edit.вставка + text.slice(edit.to);

/** The smallest edit turning one text into another, with the selection given in the new text. */
export function editBetween(before: string, after: string, selStart: number, selEnd: number): FormatEdit {
  let prefix = 0;
  const shorter = Math.min(before.length, after.length);
  while (prefix < shorter && before[prefix] === after[prefix]) prefix += 1;
  let suffix = 0;
  while (suffix < shorter - prefix && before[before.length - 1 - suffix] === after[after.length - 1 - suffix]) suffix += 1;
  return { from: prefix, to: before.length - suffix, вставка: after.slice(prefix, after.length - suffix), selStart, selEnd };
}
