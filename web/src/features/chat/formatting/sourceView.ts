// A text as the parser sees it: a style byte per character, the markup spans, and which characters
// are shown (the rest are markers).
import { спаныИсходника, стилиИсходника, СТИЛЬ, type MarkupSpan } from '../../../store/chat';

export interface SourceView {
  text: string;
  styles: Uint8Array;
  spans: MarkupSpan[];
  /** Source positions of the shown characters, in order. */
  visible: number[];
}

export function sourceView(text: string): SourceView {
  const styles = стилиИсходника(text);
  const visible: number[] = [];
  for (let i = 0; i < text.length; i += 1) if (!(styles[i] & СТИЛЬ.ЗНАК)) visible.push(i);
  return { text, styles, spans: спаныИсходника(text), visible };
}

export const isBlank = (char: string): boolean => /\s/u.test(char);

/** Shown characters that are not white space: the ones whose style counts. */
export const isAtom = (view: SourceView, at: number): boolean => !(view.styles[at] & СТИЛЬ.ЗНАК) && !isBlank(view.text[at]);

/** The shown non-blank characters in [from, to). */
export function atomsIn(view: SourceView, from: number, to: number): number[] {
  const out: number[] = [];
  for (let i = Math.max(0, from); i < Math.min(to, view.text.length); i += 1) if (isAtom(view, i)) out.push(i);
  return out;
}
