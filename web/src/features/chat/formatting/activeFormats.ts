// Which formats a selection already has: those every shown non-blank character in it carries.
import { СТИЛЬ, СТИЛЬ_ВИДА } from '../../../store/chat';
import { FORMATS, type FormatId } from './formats';
import { atomsIn, sourceView } from './sourceView';

const NONE: ReadonlySet<FormatId> = new Set();
let last: { text: string; start: number; end: number; active: ReadonlySet<FormatId> } | null = null;

function bitOf(id: FormatId): number {
  if (id === 'code') return СТИЛЬ.КОД;
  if (id === 'quote') return СТИЛЬ.ЦИТАТА;
  const kind = FORMATS.find((format) => format.id === id)?.вид;
  return kind ? СТИЛЬ_ВИДА[kind] : 0;
}

export function activeFormats(text: string, start: number, end: number): ReadonlySet<FormatId> {
  if (start === end) return NONE;
  if (last && last.text === text && last.start === start && last.end === end) return last.active;
  const view = sourceView(text);
  const atoms = atomsIn(view, start, end);
  let common = 255;
  for (const at of atoms) common &= view.styles[at];
  const active = atoms.length === 0 ? NONE : new Set(FORMATS.filter((format) => common & bitOf(format.id)).map((format) => format.id));
  last = { text, start, end, active };
  return active;
}
