// Reports where a field's selection is while the field has the focus and something is selected,
// measured once per frame after the events that move it. A multi-line field also offers the formats
// in the text menu.
import { useEffect, useState, type RefObject } from 'react';
import { registerComposerField } from '../../menus';
import { comboText, combosOf } from '../../../window/shortcuts/combos';
import { shortcutById } from '../../../window/shortcuts/table';
import { applyFormat } from './applyFormat';
import { FORMATS } from './formats';
import { selectionPoint, type SelectionPoint } from './selectionPoint';

export interface SelectionPlace extends SelectionPoint {
  start: number;
  end: number;
  text: string;
}

const MOVES = ['select', 'keyup', 'mouseup', 'input', 'scroll'] as const;

const same = (a: SelectionPlace | null, b: SelectionPlace | null) =>
  a === b || (!!a && !!b && a.x === b.x && a.y === b.y && a.start === b.start && a.end === b.end && a.text === b.text);

function menuFormats(field: HTMLTextAreaElement) {
  return FORMATS.map((format) => {
    const entry = shortcutById(format.id);
    const combo = entry ? combosOf(entry)[0] : undefined;
    return { label: format.label.replace(/ \(.*\)$/, ''), keys: combo ? comboText(combo) : undefined, apply: () => applyFormat(field, format) };
  });
}

export function useSelectionPlace(field: RefObject<HTMLTextAreaElement | null>): SelectionPlace | null {
  const [place, setPlace] = useState<SelectionPlace | null>(null);
  useEffect(() => {
    const element = field.current;
    if (!element) return;
    let frame = 0;
    const show = (next: SelectionPlace | null) => setPlace((current) => (same(current, next) ? current : next));
    const evaluate = () => {
      frame = 0;
      const { selectionStart: start, selectionEnd: end, value: text } = element;
      show(document.activeElement === element && start !== end ? { ...selectionPoint(element), start, end, text } : null);
    };
    const schedule = () => {
      if (frame === 0) frame = requestAnimationFrame(evaluate);
    };
    const clear = () => {
      cancelAnimationFrame(frame);
      frame = 0;
      show(null);
    };
    for (const name of MOVES) element.addEventListener(name, schedule);
    element.addEventListener('blur', clear);
    const release = registerComposerField(element, { formatting: menuFormats(element) });
    return () => {
      cancelAnimationFrame(frame);
      for (const name of MOVES) element.removeEventListener(name, schedule);
      element.removeEventListener('blur', clear);
      release();
    };
  }, [field]);
  return place;
}
