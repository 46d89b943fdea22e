// The source text cut into runs of one style byte each, with the classes the mirror draws them with.
import { стилиИсходника, СТИЛЬ } from '../../../store/chat';

const CLASSES: [number, string][] = [
  [СТИЛЬ.BOLD, 'fmt-bold'],
  [СТИЛЬ.ITALIC, 'fmt-italic'],
  [СТИЛЬ.UNDERLINE, 'fmt-under'],
  [СТИЛЬ.STRIKE, 'fmt-strike'],
  [СТИЛЬ.КОД, 'fmt-code'],
  [СТИЛЬ.SPOILER, 'fmt-spoiler'],
  [СТИЛЬ.ЦИТАТА, 'fmt-quote'],
];

export interface MirrorRun {
  text: string;
  className: string | null;
}

export function mirrorRuns(text: string): MirrorRun[] {
  const styles = стилиИсходника(text);
  const runs: MirrorRun[] = [];
  let from = 0;
  for (let i = 1; i <= text.length; i += 1) {
    if (i < text.length && styles[i] === styles[from]) continue;
    const style = styles[from];
    const className = style & СТИЛЬ.ЗНАК ? 'fmt-mark' : CLASSES.filter(([bit]) => style & bit).map(([, name]) => name).join(' ') || null;
    runs.push({ text: text.slice(from, i), className });
    from = i;
  }
  return runs;
}
