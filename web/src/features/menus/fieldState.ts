// What the text menu knows about the field it opened on.
import type { FieldState } from './textMenuItems';

const TEXT_TYPES = new Set(['text', 'search', 'url', 'tel', 'email', 'password', 'number']);
const WORD = /^[\p{L}\p{M}]+(?:['’-][\p{L}\p{M}]+)*$/u;

export function isTextField(element: Element | null): element is HTMLInputElement | HTMLTextAreaElement {
  return element instanceof HTMLTextAreaElement || (element instanceof HTMLInputElement && TEXT_TYPES.has(element.type));
}

function commandEnabled(command: string): boolean {
  try {
    return document.queryCommandEnabled(command);
  } catch {
    return true;
  }
}

export function readFieldState(field: HTMLInputElement | HTMLTextAreaElement): FieldState {
  let start: number;
  let end: number;
  try {
    start = field.selectionStart ?? 0;
    end = field.selectionEnd ?? 0;
  } catch {
    // Number fields have no selection; the whole value stands for it.
    start = 0;
    end = field.value.length;
  }
  const selected = field.value.slice(start, end);
  const word = selected.length >= 1 && selected.length <= 64 && WORD.test(selected) ? { текст: selected, начало: start, конец: end } : null;
  return {
    поле: field,
    начало: start,
    конец: end,
    есть: end > start,
    слово: word,
    отменить: commandEnabled('undo'),
    повторить: commandEnabled('redo'),
    толькоЧтение: field.readOnly,
    пароль: field instanceof HTMLInputElement && field.type === 'password',
    пусто: field.value === '',
  };
}
