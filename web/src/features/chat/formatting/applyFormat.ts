// Puts a format's edit into a text field through the browser's insert-text command, so that one undo
// step takes it back; where that command does nothing, the value is replaced and an `input` sent.
import { editedText, type Format, type FormatEdit } from './formats';
import { formatEdit } from './formatEdit';

const valueSetter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')?.set;

function insertByCommand(text: string): boolean {
  try {
    return text === '' ? document.execCommand('delete') : document.execCommand('insertText', false, text);
  } catch {
    return false;
  }
}

export function applyEdit(field: HTMLTextAreaElement, edit: FormatEdit): void {
  const wanted = editedText(field.value, edit);
  field.focus();
  field.setSelectionRange(edit.from, edit.to);
  if (!insertByCommand(edit.вставка) || field.value !== wanted) {
    // The prototype's setter passes by the value React last saw, so React takes the input as a change.
    valueSetter?.call(field, wanted);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }
  field.setSelectionRange(edit.selStart, edit.selEnd);
}

export function applyFormat(field: HTMLTextAreaElement, format: Format): void {
  applyEdit(field, formatEdit(field.value, field.selectionStart, field.selectionEnd, format));
}
