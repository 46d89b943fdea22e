// Toggling bold, italic, underline, strike-through or spoiler over a selection by inserting or
// removing markers, so that only the style of the selected characters changes. Each way of doing it
// is parsed again and taken only when the shown text stayed the same and the styles came out right.
import { СТИЛЬ, СТИЛЬ_ВИДА, стилиИсходника, type MarkupSpan } from '../../../store/chat';
import { activeFormats } from './activeFormats';
import { editBetween, type Format, type FormatEdit, type InlineKind } from './formats';
import { atomsIn, isBlank, sourceView, type SourceView } from './sourceView';
import { wrapRanges } from './wrapRanges';

type Range = [number, number];

const isCode = (span: MarkupSpan) => span.вид === 'код' || span.вид === 'блок';

/** Moves an end that falls inside a code span or block out to that span's edge. */
function widenOverCode(spans: MarkupSpan[], [from, to]: Range): Range {
  for (const span of spans.filter(isCode)) {
    if (from > span.от && from < span.до) from = span.от;
    if (to > span.от && to < span.до) to = span.до;
  }
  return [from, to];
}

/** The text without the markers of the given spans, and where an old position lands in it. */
function withoutSpans(text: string, spans: MarkupSpan[]): { text: string; map: (at: number) => number } {
  const gone = new Uint8Array(text.length);
  for (const span of spans) {
    const [start, end] = span.тело as Range;
    gone.fill(1, span.от, start);
    gone.fill(1, end, span.до);
  }
  const shift = new Int32Array(text.length + 1);
  let out = '';
  for (let i = 0; i < text.length; i += 1) {
    shift[i + 1] = shift[i] + gone[i];
    if (!gone[i]) out += text[i];
  }
  return { text: out, map: (at) => at - shift[at] };
}

/** Whether a new text shows the same characters with the bit added (or taken away) exactly inside the range. */
function accepted(before: SourceView, after: string, [from, to]: Range, bit: number, adding: boolean): boolean {
  const styles = стилиИсходника(after);
  let k = 0;
  for (let i = 0; i < after.length; i += 1) {
    if (styles[i] & СТИЛЬ.ЗНАК) continue;
    const at = before.visible[k];
    if (at === undefined || before.text[at] !== after[i]) return false;
    k += 1;
    if (isBlank(after[i])) continue;
    const old = before.styles[at];
    const wanted = at >= from && at < to ? (adding ? old | bit : old & ~bit) : old;
    if (styles[i] !== wanted) return false;
  }
  return k === before.visible.length;
}

/** From the range's first to its last shown character in the new text, widened over spans of other kinds that hold exactly that. */
function selectionAfter(before: SourceView, after: string, [from, to]: Range, kind: InlineKind): Range {
  const view = sourceView(after);
  const shown = before.visible.map((at, k) => [at, k]).filter(([at]) => at >= from && at < to);
  let start = view.visible[shown[0][1]];
  let end = view.visible[shown[shown.length - 1][1]] + 1;
  for (let widened = true; widened; ) {
    widened = false;
    for (const span of view.spans) {
      if (span.вид === kind || !span.тело || span.тело[0] !== start || span.тело[1] !== end) continue;
      [start, end] = [span.от, span.до];
      widened = true;
    }
  }
  return [start, end];
}

function plainWrap(text: string, start: number, end: number, marker: string): FormatEdit {
  const selected = text.slice(start, end);
  const rest = selected.trim();
  if (rest === '') return { from: end, to: end, вставка: marker + marker, selStart: end + marker.length, selEnd: end + marker.length };
  const from = start + selected.length - selected.trimStart().length;
  return { from, to: from + rest.length, вставка: marker + rest + marker, selStart: from + marker.length, selEnd: from + marker.length + rest.length };
}

/** When no way passed the check: markers right around or at the ends of the selection, else a plain wrap. */
function fallback(text: string, start: number, end: number, marker: string, active: boolean): FormatEdit {
  const m = marker.length;
  if (active && text.slice(start - m, start) === marker && text.slice(end, end + m) === marker) {
    return { from: start - m, to: end + m, вставка: text.slice(start, end), selStart: start - m, selEnd: end - m };
  }
  if (end - start >= 2 * m && text.slice(start, start + m) === marker && text.slice(end - m, end) === marker) {
    return { from: start, to: end, вставка: text.slice(start + m, end - m), selStart: start, selEnd: end - 2 * m };
  }
  return plainWrap(text, start, end, marker);
}

export function inlineEdit(text: string, start: number, end: number, format: Format): FormatEdit {
  const marker = format.marker as string;
  const kind = format.вид as InlineKind;
  const bit = СТИЛЬ_ВИДА[kind];
  if (start === end) return { from: start, to: start, вставка: marker + marker, selStart: start + marker.length, selEnd: start + marker.length };
  const view = sourceView(text);
  const atoms = atomsIn(view, start, end);
  if (atoms.length === 0) return plainWrap(text, start, end, marker);
  const active = activeFormats(text, start, end).has(format.id);
  // Code is never cut, also when taking a format off: a code span's style is all or nothing.
  const range = widenOverCode(view.spans, [atoms[0], atoms[atoms.length - 1] + 1]);
  const own = view.spans.filter((span) => span.вид === kind && span.тело && span.тело[0] < range[1] && span.тело[1] > range[0]);
  const removed = withoutSpans(text, own);

  const candidates: { text: () => string | null; range: Range }[] = [];
  if (active) {
    const outside = own.flatMap((span): Range[] => {
      const [bodyStart, bodyEnd] = span.тело as Range;
      const parts: Range[] = [];
      if (bodyStart < range[0]) parts.push([bodyStart, range[0]]);
      if (bodyEnd > range[1]) parts.push([range[1], bodyEnd]);
      return parts;
    });
    candidates.push({ text: () => wrapRanges(removed.text, outside.map(([from, to]) => [removed.map(from), removed.map(to)]), marker, kind), range });
  } else {
    const wide: Range = [Math.min(range[0], ...own.map((span) => span.от)), Math.max(range[1], ...own.map((span) => span.до))];
    candidates.push({ text: () => wrapRanges(removed.text, [[removed.map(wide[0]), removed.map(wide[1])]], marker, kind), range: wide });
    candidates.push({ text: () => text.slice(0, range[0]) + marker + text.slice(range[0], range[1]) + marker + text.slice(range[1]), range });
  }
  for (const candidate of candidates) {
    const after = candidate.text();
    if (after === null || !accepted(view, after, candidate.range, bit, !active)) continue;
    const [selStart, selEnd] = selectionAfter(view, after, candidate.range, kind);
    return editBetween(text, after, selStart, selEnd);
  }
  return fallback(text, start, end, marker, active);
}
