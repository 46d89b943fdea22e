// Quoting whole lines: every line of the selection gets "> ", or loses it when all are quoted.
import type { FormatEdit } from './formats';

const quoted = (line: string): boolean => line.startsWith('> ') || line === '>';

export function quoteEdit(text: string, start: number, end: number): FormatEdit {
  // A selection ending just after a line break ends on the line before it.
  const last = end > start && text[end - 1] === '\n' ? end - 1 : end;
  const from = text.lastIndexOf('\n', start - 1) + 1;
  const lineEnd = text.indexOf('\n', last);
  const to = lineEnd < 0 ? text.length : lineEnd;
  const lines = text.slice(from, to).split('\n');
  const вставка = lines.every(quoted) ? lines.map((line) => line.slice(Math.min(2, line.length))).join('\n') : lines.map((line) => `> ${line}`).join('\n');
  return { from, to, вставка, selStart: from, selEnd: from + вставка.length };
}
