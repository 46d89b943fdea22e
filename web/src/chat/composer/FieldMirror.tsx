// The layer behind a text field that shows its markup live: markers dimmed, styled text styled.
// It has the field's metrics and follows its scrolling.
import { useLayoutEffect, useRef, type RefObject } from 'react';
import { стилиИсходника, СТИЛЬ } from '../../store/chat';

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

/** Runs of characters with the same style byte and the classes of their bits. */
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

export function FieldMirror({ text, field }: { text: string; field: RefObject<HTMLTextAreaElement | null> }) {
  const mirror = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = field.current;
    if (!element) return;
    const follow = () => {
      if (mirror.current) mirror.current.scrollTop = element.scrollTop;
    };
    follow();
    element.addEventListener('scroll', follow);
    return () => element.removeEventListener('scroll', follow);
  }, [field, text]);
  return (
    <div ref={mirror} className="field-mirror" aria-hidden="true">
      {mirrorRuns(text).map((run, index) => (run.className ? <span key={index} className={run.className}>{run.text}</span> : run.text))}
      {/* A closing line break is drawn only when something follows it. */}
      {'\u200b'}
    </div>
  );
}
