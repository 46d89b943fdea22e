// Code: a block for lines, a span for a part of a line; applied again, either is taken off.
import { спаныИсходника } from '../../../store/chat';
import type { FormatEdit } from './formats';

const FENCED = /^```[^\n`]*\n([\s\S]*)\n```$/;

const emptySpan = (at: number): FormatEdit => ({ from: at, to: at, вставка: '``', selStart: at + 1, selEnd: at + 1 });

export function codeEdit(text: string, start: number, end: number): FormatEdit {
  if (start === end) return emptySpan(start);
  const selected = text.slice(start, end);
  if (selected.includes('\n')) {
    const block = FENCED.exec(selected);
    if (block) return { from: start, to: end, вставка: block[1], selStart: start, selEnd: start + block[1].length };
    return { from: start, to: end, вставка: `\`\`\`\n${selected}\n\`\`\``, selStart: start + 4, selEnd: start + 4 + selected.length };
  }
  const span = спаныИсходника(text).find(
    (item) => (item.вид === 'код' || item.вид === 'блок') && item.тело && ((item.тело[0] === start && item.тело[1] === end) || (item.от === start && item.до === end)),
  );
  if (span?.тело) {
    const content = text.slice(span.тело[0], span.тело[1]);
    return { from: span.от, to: span.до, вставка: content, selStart: span.от, selEnd: span.от + content.length };
  }
  const lead = selected.length - selected.trimStart().length;
  const content = selected.trim();
  if (content === '') return emptySpan(end);
  const longest = Math.max(0, ...(content.match(/`+/g) ?? []).map((run) => run.length));
  const fence = '`'.repeat(longest + 1);
  const open = fence + (content.startsWith('`') ? ' ' : '');
  const close = (content.endsWith('`') ? ' ' : '') + fence;
  const from = start + lead;
  return { from, to: from + content.length, вставка: open + content + close, selStart: from + open.length, selEnd: from + open.length + content.length };
}
