// The edit one format makes on a text and a selection.
import { codeEdit } from './codeEdit';
import type { Format, FormatEdit } from './formats';
import { inlineEdit } from './inlineEdit';
import { quoteEdit } from './quoteEdit';

export function formatEdit(text: string, selectionStart: number, selectionEnd: number, format: Format): FormatEdit {
  const clamp = (at: number) => Math.max(0, Math.min(text.length, at));
  const start = clamp(Math.min(selectionStart, selectionEnd));
  const end = clamp(Math.max(selectionStart, selectionEnd));
  if (format.id === 'quote') return quoteEdit(text, start, end);
  if (format.id === 'code') return codeEdit(text, start, end);
  return inlineEdit(text, start, end, format);
}
