// Wrapping ranges of shown characters in a marker so that the markup stays well nested: a range is
// cut into pieces that stay inside one quote or non-quote section, and spans of other formats that
// cross a piece's edge are closed before the new marker and opened again after it. A new marker
// meeting a span of its own kind end to end joins that span instead.
import { участки, type MarkupSpan } from '../../../store/chat';
import { atomsIn, sourceView, type SourceView } from './sourceView';

const INLINE = new Set(['жирный', 'курсив', 'подчёркнутый', 'зачёркнутый', 'спойлер']);
const UNITS = new Set(['экран', 'код', 'блок']);

/** Replaces `drop` characters at `at` (none when absent) with `text`. */
interface Insert {
  at: number;
  text: string;
  drop?: number;
}

/** The section index of every source position; quote markers belong to none. */
function sectionsOf(text: string): Int32Array {
  const of = new Int32Array(text.length).fill(-1);
  участки(text).forEach((section, index) => {
    if (!section.карта) of.fill(index);
    else for (const at of section.карта.slice(0, -1)) of[at] = index;
  });
  return of;
}

const body = (span: MarkupSpan): [number, number] => span.тело ?? [span.от + 1, span.до];
const closer = (view: SourceView, span: MarkupSpan): string => view.text.slice(body(span)[1], span.до);

/** The inserts that wrap one piece [first, last] of shown characters, or null when that would cut code. */
function wrapPiece(view: SourceView, first: number, last: number, marker: string, kind: string): Insert[] | null {
  let open = first;
  let close = last + 1;
  for (const unit of view.spans.filter((span) => UNITS.has(span.вид))) {
    const [from, to] = body(unit);
    if (first >= from && first < to) {
      if (atomsIn(view, from, first).length > 0) return null;
      open = Math.min(open, unit.от);
    }
    if (last >= from && last < to) {
      if (atomsIn(view, last + 1, to).length > 0) return null;
      close = Math.max(close, unit.до);
    }
  }
  const crossingStart: MarkupSpan[] = [];
  const crossingEnd: MarkupSpan[] = [];
  for (const span of view.spans.filter((item) => INLINE.has(item.вид))) {
    const atoms = atomsIn(view, ...body(span));
    if (atoms.length === 0) continue;
    const [spanFirst, spanLast] = [atoms[0], atoms[atoms.length - 1]];
    if (spanLast < first || spanFirst > last) continue;
    const outer = spanFirst <= first && spanLast >= last;
    const inner = spanFirst >= first && spanLast <= last;
    if (outer) continue;
    if (inner) {
      open = Math.min(open, span.от);
      close = Math.max(close, span.до);
    } else if (spanFirst < first) crossingStart.push(span);
    else crossingEnd.push(span);
  }
  const inserts: Insert[] = [];
  const ownBefore = view.spans.find((span) => span.вид === kind && span.до === open);
  const ownAfter = view.spans.find((span) => span.вид === kind && span.от === close);
  if (crossingStart.length === 0 && ownBefore) {
    const length = closer(view, ownBefore).length;
    inserts.push({ at: open - length, text: '', drop: length });
  } else if (crossingStart.length > 0) {
    // Closed right after the last shown character before the piece and the markers closing there.
    const before = view.visible.filter((at) => at < first && !/\s/u.test(view.text[at])).pop() as number;
    const shut = Math.max(before + 1, ...view.spans.filter((span) => span.до > before && span.до <= open).map((span) => span.до));
    if (shut > open) return null;
    inserts.push({ at: shut, text: crossingStart.map((span) => closer(view, span)).reverse().join('') });
    inserts.push({ at: open, text: marker + crossingStart.map((span) => span.знак).join('') });
  } else inserts.push({ at: open, text: marker });
  if (crossingEnd.length === 0 && ownAfter) inserts.push({ at: close, text: '', drop: ownAfter.знак.length });
  else if (crossingEnd.length > 0) {
    // Opened again right before the first shown character after the piece and the markers opening there.
    const after = view.visible.find((at) => at > last && !/\s/u.test(view.text[at])) as number;
    const reopen = Math.min(after, ...view.spans.filter((span) => span.от >= close && span.от < after).map((span) => span.от));
    inserts.push({ at: close, text: crossingEnd.map((span) => closer(view, span)).reverse().join('') + marker });
    inserts.push({ at: reopen, text: crossingEnd.map((span) => span.знак).join('') });
  } else inserts.push({ at: close, text: marker });
  return inserts;
}

/** The text with every range [from, to) wrapped in the marker, or null when a piece cannot be wrapped. */
export function wrapRanges(text: string, ranges: readonly [number, number][], marker: string, kind: string): string | null {
  const view = sourceView(text);
  const section = sectionsOf(text);
  const inserts: Insert[] = [];
  for (const [from, to] of ranges) {
    const atoms = atomsIn(view, from, to);
    let start = 0;
    for (let i = 1; i <= atoms.length; i += 1) {
      if (i < atoms.length && section[atoms[i]] === section[atoms[start]]) continue;
      const piece = wrapPiece(view, atoms[start], atoms[i - 1], marker, kind);
      if (!piece) return null;
      inserts.push(...piece);
      start = i;
    }
  }
  // Inserts at one place keep the order they were made in.
  const ordered = inserts.map((insert, order) => ({ ...insert, order })).sort((a, b) => a.at - b.at || a.order - b.order);
  let out = '';
  let at = 0;
  for (const insert of ordered) {
    out += text.slice(at, insert.at) + insert.text;
    at = insert.at + (insert.drop ?? 0);
  }
  return out + text.slice(at);
}
