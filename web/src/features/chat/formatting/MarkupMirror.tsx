// The layer behind a text field that draws its text with the markup: markers dimmed, styled text
// styled. It covers the field's text box exactly and follows its scrolling, so every glyph sits
// under the field's own (transparent) glyph and the caret. It comes after the field, so that the
// field is there when it mounts; the field stands above it.
import { useLayoutEffect, useRef, type RefObject } from 'react';
import { mirrorRuns } from './mirrorRuns';

function follow(mirror: HTMLDivElement, field: HTMLTextAreaElement): void {
  const style = mirror.style;
  style.left = `${field.offsetLeft + field.clientLeft}px`;
  style.top = `${field.offsetTop + field.clientTop}px`;
  // The client box leaves out a scroll bar, which narrows the field's lines.
  style.width = `${field.clientWidth}px`;
  style.height = `${field.clientHeight}px`;
  mirror.scrollTop = field.scrollTop;
}

export function MarkupMirror({ text, field }: { text: string; field: RefObject<HTMLTextAreaElement | null> }) {
  const mirror = useRef<HTMLDivElement>(null);
  // Reading the field's box forces a layout: only new text can move it (size changes are observed).
  useLayoutEffect(() => {
    const element = field.current;
    const layer = mirror.current;
    if (element && layer) follow(layer, element);
  }, [text, field]);
  useLayoutEffect(() => {
    const element = field.current;
    const layer = mirror.current;
    if (!element || !layer) return;
    const update = () => follow(layer, element);
    element.addEventListener('scroll', update);
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
    observer?.observe(element);
    return () => {
      element.removeEventListener('scroll', update);
      observer?.disconnect();
    };
  }, [field]);
  return (
    <div ref={mirror} className="markup-mirror" aria-hidden="true">
      {mirrorRuns(text).map((run, index) => (run.className ? <span key={index} className={run.className}>{run.text}</span> : run.text))}
      {/* A closing line break is drawn only when something follows it. */}
      {'\u200b'}
    </div>
  );
}
